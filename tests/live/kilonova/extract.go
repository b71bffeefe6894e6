//go:build ignore

// extract copies named top-level declarations, verbatim, out of one of the
// grader's Go files into a file of their own, with the imports they use:
// the rest of that file (which Go 1.19 cannot build, or which needs the
// whole server) is left out.
//
//	go run extract.go SOURCE.go OUT.go NAME...
package main

import (
	"bytes"
	"fmt"
	"go/ast"
	"go/parser"
	"go/token"
	"os"
	"strconv"
	"strings"
)

func main() {
	if len(os.Args) < 4 {
		fmt.Fprintln(os.Stderr, "usage: go run extract.go SOURCE.go OUT.go NAME...")
		os.Exit(2)
	}
	src, err := os.ReadFile(os.Args[1])
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	fset := token.NewFileSet()
	file, err := parser.ParseFile(fset, os.Args[1], src, parser.ParseComments)
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	wanted := map[string]bool{}
	for _, n := range os.Args[3:] {
		wanted[n] = true
	}
	var body bytes.Buffer
	used := map[string]bool{}
	for _, decl := range file.Decls {
		keep := false
		switch d := decl.(type) {
		case *ast.FuncDecl:
			name := d.Name.Name
			if d.Recv != nil && len(d.Recv.List) == 1 {
				t := d.Recv.List[0].Type
				if s, ok := t.(*ast.StarExpr); ok {
					t = s.X
				}
				if id, ok := t.(*ast.Ident); ok {
					name = id.Name + "." + name
				}
			}
			keep = wanted[name]
		case *ast.GenDecl:
			for _, spec := range d.Specs {
				switch s := spec.(type) {
				case *ast.TypeSpec:
					keep = keep || wanted[s.Name.Name]
				case *ast.ValueSpec:
					for _, n := range s.Names {
						keep = keep || wanted[n.Name]
					}
				}
			}
		}
		if !keep {
			continue
		}
		start := decl.Pos()
		if d, ok := decl.(*ast.FuncDecl); ok && d.Doc != nil {
			start = d.Doc.Pos()
		}
		body.Write(src[fset.Position(start).Offset:fset.Position(decl.End()).Offset])
		body.WriteString("\n\n")
		ast.Inspect(decl, func(n ast.Node) bool {
			if sel, ok := n.(*ast.SelectorExpr); ok {
				if id, ok := sel.X.(*ast.Ident); ok {
					used[id.Name] = true
				}
			}
			return true
		})
	}
	var out bytes.Buffer
	fmt.Fprintf(&out, "// Extracted from %s: %s.\n\npackage %s\n\nimport (\n", os.Args[1], strings.Join(os.Args[3:], ", "), file.Name.Name)
	for _, imp := range file.Imports {
		path, _ := strconv.Unquote(imp.Path.Value)
		name := path[strings.LastIndex(path, "/")+1:]
		if imp.Name != nil {
			name = imp.Name.Name
		}
		if used[name] {
			fmt.Fprintf(&out, "\t%s\n", imp.Path.Value)
		}
	}
	out.WriteString(")\n\n")
	out.Write(body.Bytes())
	if err := os.WriteFile(os.Args[2], out.Bytes(), 0o644); err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
}
