#!/bin/sh
# Builds the driver against Kilonova's own files and runs it on a checker
# source:  tests/live/kilonova/run.sh KILONOVA_CHECKOUT CHECKER.cpp
#
# Kilonova needs Go 1.26, Debian has 1.19, and no module proxy is reached:
# the driver builds in GOPATH mode from a temporary tree holding Kilonova's
# files as they are (whole files, or whole declarations cut out of a file
# by extract.go), the small shims in go119/ for what newer Go adds, and
# Debian's shopspring/decimal.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 KILONOVA_CHECKOUT CHECKER.cpp" >&2; exit 2; }
kn=$(cd "$1" && pwd)
checker=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
src=$tree/src
k=$src/github.com/KiloProjects/kilonova
mkdir -p "$k/eval/tasks" "$k/eval/checkers" "$k/eval/language" "$k/domain/datastore" "$k/sudoapi" \
  "$src/github.com/shopspring" "$tree/driver"
cp -r "$here/go119/." "$src/"
ln -s /usr/share/gocode/src/github.com/shopspring/decimal "$src/github.com/shopspring/decimal"

# Whole files.
cp "$kn/eval/eval.go" "$kn/eval/box2.go" "$kn/eval/box3.go" "$k/eval/"
cp "$kn/eval/tasks/execute.go" "$k/eval/tasks/"
cp "$kn/eval/checkers/checkers.go" "$kn/eval/checkers/custom_standard.go" "$kn/eval/checkers/custom_legacy.go" \
   "$k/eval/checkers/"
cp "$kn/eval/language/language.go" "$kn/eval/language/legacy.go" "$kn/eval/language/adapter.go" \
   "$kn/eval/language/java.go" "$kn/eval/language/ai.go" "$k/eval/language/"

# Declarations cut out of files that need the whole server or Go 1.26.
GO111MODULE=off go build -o "$tree/extract" "$here/extract.go"
x() { "$tree/extract" "$@"; }
x "$kn/eval/checkers/custom.go" "$k/eval/checkers/custom.go" checkerMemoryLimit checkerPrepareMu \
  customCheckerInput customChecker customChecker.Language customChecker.CodeFilename \
  customChecker.RunChecker customChecker.Cleanup \
  NewStandardCustomChecker initRequest
x "$kn/eval/checkers/diff.go" "$k/eval/checkers/messages.go" ErrOut
x "$kn/domain/datastore/manager.go" "$k/domain/datastore/types.go" BucketType BucketTypeNone
x "$kn/problem.go" "$k/problem.go" TaskType TaskTypeBatch Attachment ProblemEvalSettings
# Which attachment is the checker: ProblemSettings, and the language rules
# it calls.
x "$kn/sudoapi/attachment.go" "$k/sudoapi/attachment.go" BaseAPI.ProblemSettings
x "$kn/sudoapi/grading.go" "$k/sudoapi/grading.go" BaseAPI.LanguageFromFilename BaseAPI.EnabledLanguages \
  BaseAPI.AnyLanguage

# What those declarations name from the server, and Go 1.21's max.
cat > "$k/domain/datastore/manager.go" <<'GO'
package datastore

// Manager stands for the server's store; the checker task never calls it.
type Manager struct{}
GO
cat > "$k/kilonova.go" <<'GO'
package kilonova

// Problem: the fields the checker task and ProblemSettings read.
type Problem struct {
	ID       int
	TaskType TaskType
}
GO
cat > "$k/sudoapi/base.go" <<'GO'
package sudoapi

import (
	"context"

	"github.com/KiloProjects/kilonova"
	"github.com/KiloProjects/kilonova/eval"
)

// BaseAPI: the server's API, with the problem's attachments in place of
// its database (ProblemAttachments reads them from there).
type BaseAPI struct {
	Attachments []*kilonova.Attachment
	langMgr     eval.LanguageManager
}

func (s *BaseAPI) ProblemAttachments(context.Context, int) ([]*kilonova.Attachment, error) {
	return s.Attachments, nil
}
GO
cat > "$k/eval/checkers/prepare.go" <<'GO'
package checkers

import "context"

// Prepare compiles through tasks.CompileTask, which needs the server's
// store: the driver compiles the checker itself, with the same language's
// CompileCommand, into the checkers bucket that initRequest reads.
func (c *customChecker) Prepare(context.Context) (string, error) { return "", nil }
GO
cat > "$k/eval/tasks/go119.go" <<'GO'
package tasks

// Go 1.21's built-in max, for the two types execute.go gives it.
func max[T int | float64](a, b T) T {
	if a > b {
		return a
	}
	return b
}
GO
cp "$here/main.go" "$tree/driver/"
cd "$tree/driver"
GO111MODULE=off GOPATH=$tree GOFLAGS= go build -o "$tree/kilonova-driver" .
"$here/../cases.sh" "$tree/cases"
"$tree/kilonova-driver" "$checker" "$tree/cases"
