// The driver: Kilonova's own choice of the checker among a problem's
// attachments, and its batch evaluation of one test on a checker source,
// with only the sandbox stood in for.
//
// What runs is Kilonova's: ProblemSettings (sudoapi/attachment.go) on a
// few uploads; the C++17 language (eval/language, which
// langmgr.go picks for a .cpp checker) gives the compile and run commands;
// tasks.ExecuteBatch runs the contestant's program and answers a missing
// output; then, as handleBatchSubTest (eval/grader/grader.go) does when
// ExecuteBatch left no comment, the standard checker task
// (eval/checkers/custom_standard.go, with initRequest from custom.go) runs
// the checker and tasks.ParseStandardManagerOutput reads its result. The
// sandbox (eval.BoxScheduler) runs each command here, in a fresh directory
// that stands for /box, with the files, redirections and saved files that
// the request names.
//
//	driver CHECKER.cpp CASES
//
// CASES: the folder that ../cases.sh writes, whose cases are the tests.
package main

import (
	"bytes"
	"context"
	"errors"
	"fmt"
	"io/fs"
	"os"
	"os/exec"
	"path/filepath"
	"sort"
	"strconv"
	"strings"
	"time"

	"github.com/KiloProjects/kilonova"
	"github.com/KiloProjects/kilonova/domain/datastore"
	"github.com/KiloProjects/kilonova/eval"
	"github.com/KiloProjects/kilonova/eval/checkers"
	"github.com/KiloProjects/kilonova/eval/language"
	"github.com/KiloProjects/kilonova/eval/tasks"
	"github.com/KiloProjects/kilonova/sudoapi"
	"log/slog"
)

// store: Kilonova's buckets, one directory each.
type store struct{ root string }

func (s store) path(b datastore.BucketType, name string) string {
	return filepath.Join(s.root, string(b), name)
}

func (s store) put(b datastore.BucketType, name string, data []byte, mode os.FileMode) {
	if err := os.MkdirAll(filepath.Join(s.root, string(b)), 0o755); err != nil {
		panic(err)
	}
	if err := os.WriteFile(s.path(b, name), data, mode); err != nil {
		panic(err)
	}
}

// localBox is the stubbed sandbox.
type localBox struct{ store store }

func (l localBox) RunBox2(ctx context.Context, req *eval.Box2Request, _ int64) (*eval.Box2Response, error) {
	dir, err := os.MkdirTemp("", "kn-box-")
	if err != nil {
		return nil, err
	}
	defer os.RemoveAll(dir)
	inBox := func(p string) string {
		if strings.HasPrefix(p, "/box/") {
			return filepath.Join(dir, strings.TrimPrefix(p, "/box/"))
		}
		return p
	}
	for p, f := range req.InputBucketFiles {
		data, err := os.ReadFile(l.store.path(f.Bucket, f.Filename))
		if err != nil {
			return nil, fmt.Errorf("bucket file %s/%s: %w", f.Bucket, f.Filename, err)
		}
		if err := os.WriteFile(inBox(p), data, f.Mode); err != nil {
			return nil, err
		}
		os.Chmod(inBox(p), f.Mode)
	}
	for p, f := range req.InputByteFiles {
		if err := os.WriteFile(inBox(p), f.Data, f.Mode); err != nil {
			return nil, err
		}
	}
	args := make([]string, len(req.Command))
	for i, a := range req.Command {
		args[i] = inBox(a)
	}
	cmd := exec.CommandContext(ctx, args[0], args[1:]...)
	cmd.Dir = dir
	conf := req.RunConfig
	open := func(p string, write bool) *os.File {
		if p == "" {
			p = "/dev/null"
		}
		var f *os.File
		var err error
		if write {
			f, err = os.Create(inBox(p))
		} else {
			f, err = os.Open(inBox(p))
		}
		if err != nil {
			panic(err)
		}
		return f
	}
	stdin, stdout := open(conf.InputPath, false), open(conf.OutputPath, true)
	defer stdin.Close()
	defer stdout.Close()
	cmd.Stdin, cmd.Stdout = stdin, stdout
	if conf.StderrToStdout {
		cmd.Stderr = stdout
	} else {
		stderr := open(conf.StderrPath, true)
		defer stderr.Close()
		cmd.Stderr = stderr
	}
	stats := &eval.RunStats{Memory: 1024, Time: 0.01}
	if err := cmd.Run(); err != nil {
		if exitErr, ok := err.(*exec.ExitError); ok {
			stats.ExitCode = exitErr.ExitCode()
			stats.Status = "RE"
			stats.Message = fmt.Sprintf("Exited with error status %d", stats.ExitCode)
		} else {
			return nil, err
		}
	}
	resp := &eval.Box2Response{Stats: stats, ByteFiles: map[string][]byte{}}
	for _, p := range req.OutputByteFiles {
		if data, err := os.ReadFile(inBox(p)); err == nil {
			resp.ByteFiles[p] = data
		}
	}
	for p, f := range req.OutputBucketFiles {
		data, err := os.ReadFile(inBox(p))
		if err != nil {
			continue
		}
		l.store.put(f.Bucket, f.Filename, data, f.Mode)
		resp.BucketFiles = append(resp.BucketFiles, p)
	}
	return resp, nil
}

func (l localBox) RunMultibox2(context.Context, *eval.Multibox2Request, int64, int64) (*eval.Box2Response, []*eval.RunStats, error) {
	return nil, nil, fmt.Errorf("not used")
}

func (l localBox) Close(context.Context) error { return nil }

// The language manager: langmgr.go's rule for ".cpp" (cpp17 when it is
// there), over Kilonova's own languages.
type languages struct{}

func (languages) Language(name string) language.GraderLang { return language.Langs[name].GraderLang() }
func (languages) Languages() map[string]language.GraderLang {
	out := map[string]language.GraderLang{}
	for k, v := range language.Langs {
		out[k] = v.GraderLang()
	}
	return out
}
func (l languages) LanguageFromFilename(filename string) language.GraderLang {
	if filepath.Ext(filename) == ".cpp" {
		return l.Language("cpp17")
	}
	return nil
}
func (languages) LanguageVersions(context.Context) map[string]string { return nil }

type testCase struct {
	id     string // the case's folder, less its number
	name   string
	in, ok []byte // ok nil: the test has no .out in the store
	out    []byte // nil: the program writes no file
}

// readCases reads the cases that ../cases.sh writes into dir: one folder
// per case, N-ID, in the order of N, with "name", "in", "ans" and "out",
// a missing file being the case.
func readCases(dir string) ([]testCase, error) {
	entries, err := os.ReadDir(dir)
	if err != nil {
		return nil, err
	}
	type folder struct {
		n        int
		name, id string
	}
	var folders []folder
	for _, e := range entries {
		number, id, _ := strings.Cut(e.Name(), "-")
		if n, err := strconv.Atoi(number); err == nil && n > 0 {
			folders = append(folders, folder{n, e.Name(), id})
		}
	}
	if len(folders) == 0 {
		return nil, fmt.Errorf("%s: no cases (write them with tests/live/cases.sh DIR)", dir)
	}
	sort.Slice(folders, func(i, j int) bool { return folders[i].n < folders[j].n })
	var cases []testCase
	for _, f := range folders {
		read := func(name string) ([]byte, error) {
			data, err := os.ReadFile(filepath.Join(dir, f.name, name))
			if errors.Is(err, fs.ErrNotExist) {
				return nil, nil
			}
			return data, err
		}
		c := testCase{id: f.id}
		var label []byte
		for _, file := range []struct {
			name string
			to   *[]byte
		}{{"name", &label}, {"in", &c.in}, {"ans", &c.ok}, {"out", &c.out}} {
			if *file.to, err = read(file.name); err != nil {
				return nil, err
			}
		}
		if label == nil {
			return nil, fmt.Errorf("%s/%s: no name", dir, f.name)
		}
		c.name = string(label)
		cases = append(cases, c)
	}
	return cases, nil
}

func findCase(cases []testCase, id string) testCase {
	for _, c := range cases {
		if c.id == id {
			return c
		}
	}
	panic("no case " + id + " (tests/live/cases.sh writes its folder)")
}

func main() {
	if len(os.Args) != 3 {
		fmt.Fprintln(os.Stderr, "usage: driver CHECKER.cpp CASES")
		os.Exit(2)
	}
	root, err := os.MkdirTemp("", "kn-store-")
	if err != nil {
		panic(err)
	}
	status := run(root)
	os.RemoveAll(root)
	os.Exit(status)
}

func run(root string) int {
	defer func() {
		if r := recover(); r != nil {
			fmt.Fprintln(os.Stderr, "driver:", r)
			os.RemoveAll(root)
			os.Exit(1)
		}
	}()
	ctx := context.Background()
	st := store{root}
	box := localBox{st}
	langs := languages{}
	cpp := langs.LanguageFromFilename("checker.cpp")
	pb := &kilonova.Problem{ID: 1}

	// Which attachment is the checker (sudoapi's ProblemSettings): by name
	// and flags, as the upload page leaves them.
	fmt.Println("attachments -> checker (ProblemSettings)")
	for _, atts := range [][]*kilonova.Attachment{
		{{Name: "checker.cpp", Exec: true, Private: true, Size: 1}},
		{{Name: "checker.cpp", Exec: false, Private: true, Size: 1}},
		{{Name: "checker-kilonova.cpp", Exec: true, Private: true, Size: 1}},
		{{Name: "checker-cms.cpp", Exec: true, Private: true, Size: 1}},
	} {
		api := &sudoapi.BaseAPI{Attachments: atts}
		settings, err := api.ProblemSettings(ctx, &kilonova.Problem{ID: 1, TaskType: kilonova.TaskTypeBatch})
		if err != nil {
			panic(err)
		}
		checker := settings.CheckerName
		if checker == "" {
			checker = "none"
		}
		fmt.Printf("  %s exec=%v: checker %s, legacy %v, grader files %v\n", atts[0].Name, atts[0].Exec, checker,
			settings.LegacyChecker, settings.GraderFiles)
	}
	fmt.Println()

	// The checker, compiled as custom.go's Prepare compiles it.
	source, err := os.ReadFile(os.Args[1])
	if err != nil {
		panic(err)
	}
	compile := &eval.Box2Request{
		InputByteFiles:  map[string]*eval.ByteFile{cpp.SourceName("checker.cpp"): {Data: source, Mode: 0o666}},
		Command:         cpp.CompileCommand([]string{cpp.SourceName("checker.cpp")}),
		RunConfig:       &eval.RunConfig{StderrToStdout: true, OutputPath: "/box/compilation.out"},
		OutputByteFiles: []string{"/box/compilation.out"},
		OutputBucketFiles: map[string]*eval.BucketFile{
			cpp.CompiledName("checker.cpp"): {Bucket: datastore.BucketTypeCheckers, Filename: "1.bin", Mode: 0o777},
		},
	}
	fmt.Printf("compile: %s\n", strings.Join(compile.Command, " "))
	resp, err := box.RunBox2(ctx, compile, 0)
	if err != nil || resp.Stats.ExitCode != 0 || len(resp.BucketFiles) != 1 {
		fmt.Printf("compilation failed: %v\n", err)
		if resp != nil {
			fmt.Printf("%s", resp.ByteFiles["/box/compilation.out"])
		}
		return 1
	}
	fmt.Printf("run:     %s /box/correct.in /box/correct.out /box/program.out > /box/verdict.out 2> /box/verdict.err\n\n",
		strings.Join(cpp.RunCommand([]string{cpp.ExecuteName("checker.cpp")}, 0), " "))

	cases, err := readCases(os.Args[2])
	if err != nil {
		panic(err)
	}
	// Kilonova's own rows: it answers a missing file itself, so an empty one
	// is where the checker speaks; and its diff -qBbEa fallback ignores the
	// blanks that the checker does not.
	accepted, missing := findCase(cases, "accepted"), findCase(cases, "missing-output")
	cases = append(cases,
		testCase{name: "empty output", in: missing.in, ok: missing.ok, out: []byte{}},
		testCase{name: "trailing blanks", in: accepted.in, ok: accepted.ok,
			out: bytes.Replace(accepted.out, []byte("\n"), []byte(" \n"), 1)})
	fmt.Printf("%-18s | %-7s | %s\n", "test", "percent", "verdict shown to the contestant")
	for i, c := range cases {
		testID, subtestID := 10+i, 100+i
		st.put(datastore.BucketTypeTests, fmt.Sprintf("%d.in", testID), c.in, 0o644)
		if c.ok != nil {
			st.put(datastore.BucketTypeTests, fmt.Sprintf("%d.out", testID), c.ok, 0o644)
		}
		// The contestant's program, already compiled: it writes its output
		// to quillbridge.out (console_input=false), or no file at all.
		program := "#!/bin/sh\n"
		if c.out != nil {
			written := filepath.Join(root, fmt.Sprintf("written-%d", i))
			if err := os.WriteFile(written, c.out, 0o644); err != nil {
				panic(err)
			}
			program += fmt.Sprintf("cat '%s' > quillbridge.out\n", written)
		}
		st.put(datastore.BucketTypeCompiles, fmt.Sprintf("%d.bin", subtestID), []byte(program), 0o777)
		exec := &tasks.BatchRequest{
			ExecFile:     &eval.BucketFile{Bucket: datastore.BucketTypeCompiles, Filename: fmt.Sprintf("%d.bin", subtestID), Mode: 0o777},
			OutputFile:   &eval.BucketFile{Bucket: datastore.BucketTypeSubtests, Filename: fmt.Sprint(subtestID), Mode: 0o644},
			InputName:    "quillbridge.in",
			OutputName:   "quillbridge.out",
			MemoryLimit:  65536,
			TimeLimit:    1,
			Lang:         cpp,
			InputFile:    &eval.BucketFile{Bucket: datastore.BucketTypeTests, Filename: fmt.Sprintf("%d.in", testID), Mode: 0o666},
			CodeFilename: "main.cpp",
		}
		batch, err := tasks.ExecuteBatch(ctx, box, 0, exec, slog.Default())
		if err != nil {
			panic(err)
		}
		comments, percent := batch.Comments, "0"
		if comments == "" {
			checker := checkers.NewStandardCustomChecker(box, langs, nil, slog.Default(), pb, "checker.cpp", source,
				[]byte("int main() {}\n"), time.Time{})
			text, score := checker.RunChecker(ctx, subtestID, testID)
			comments, percent = text, score.String()
		}
		fmt.Printf("%-18s | %-7s | %q\n", c.name, percent, comments)
	}
	return 0
}
