#!/bin/sh
# cases.sh DIR: writes the eight cases every driver here runs, one folder each
# with "in" (the test's input), "ans" (the reference) and "out" (the
# contestant's output); a missing file is the case.
set -eu
d=$1
mkdir -p "$d"
in='5 3\nquill ink bridge river stone\n1 3\n2 5\n4 4\n'
ans='quill ink bridge\nink bridge river stone\nriver\n'
long=$(printf '%0100d' 0)
mk() { # NAME IN ANS OUT ("-" for no file)
	mkdir -p "$d/$1"
	[ "$2" = - ] || printf "$2" >"$d/$1/in"
	[ "$3" = - ] || printf "$3" >"$d/$1/ans"
	[ "$4" = - ] || printf "$4" >"$d/$1/out"
}
mk 1-accepted "$in" "$ans" "$ans"
mk 2-wrong-line "$in" "$ans" 'quill ink bridge\nink  bridge river stone\nriver\n'
mk 3-short-output "$in" "$ans" 'quill ink bridge\nink bridge river stone\n'
mk 4-long-line "$in" "$ans" "quill ink bridge\nink bridge river stone\n$long\n"
mk 5-crlf-output "$in" "$ans" 'quill ink bridge\r\nink bridge river stone\r\nriver\r\n'
mk 6-missing-output "$in" "$ans" -
mk 7-broken-input 'five 3\nquill ink bridge river stone\n1 3\n2 5\n4 4\n' "$ans" "$ans"
mk 8-missing-reference "$in" - "$ans"
