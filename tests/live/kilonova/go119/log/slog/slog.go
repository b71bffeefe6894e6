// Package slog: Go 1.21's log/slog as far as the grader's files call it,
// writing each record to standard error, so that they build with Go 1.19.
package slog

import (
	"context"
	"fmt"
	"os"
	"time"
)

type Attr struct {
	Key   string
	Value any
}

func Any(k string, v any) Attr                { return Attr{k, v} }
func Int(k string, v int) Attr                { return Attr{k, v} }
func String(k, v string) Attr                 { return Attr{k, v} }
func Duration(k string, v time.Duration) Attr { return Attr{k, v} }
func Int64(k string, v int64) Attr            { return Attr{k, v} }

type Logger struct{}

func Default() *Logger { return &Logger{} }

func (l *Logger) log(level, msg string, args ...any) {
	fmt.Fprintf(os.Stderr, "kilonova %s: %s %v\n", level, msg, args)
}
func (l *Logger) InfoContext(_ context.Context, msg string, args ...any) { l.log("info", msg, args...) }
func (l *Logger) WarnContext(_ context.Context, msg string, args ...any) { l.log("warn", msg, args...) }
func (l *Logger) ErrorContext(_ context.Context, msg string, args ...any) {
	l.log("error", msg, args...)
}
func (l *Logger) DebugContext(_ context.Context, msg string, args ...any) {}

func InfoContext(ctx context.Context, msg string, args ...any) {
	Default().InfoContext(ctx, msg, args...)
}
func WarnContext(ctx context.Context, msg string, args ...any) {
	Default().WarnContext(ctx, msg, args...)
}
func ErrorContext(ctx context.Context, msg string, args ...any) {
	Default().ErrorContext(ctx, msg, args...)
}
func DebugContext(ctx context.Context, msg string, args ...any) {}
