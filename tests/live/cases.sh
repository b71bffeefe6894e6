#!/bin/sh
# cases.sh DIR: writes the cases every driver under tests/live runs, the one
# list of them, one folder each, named N-NAME and taken in the order of N:
# "name" (the row's label), "in" (the test's input), "ans" (the reference)
# and "out" (what the contestant's program writes); a missing file is the
# case. A driver adds a row of its own only for what its grader alone does.
set -eu
d=$1
mkdir -p "$d"
in='5 3\nquill ink bridge river stone\n1 3\n2 5\n4 4\n'
ans='quill ink bridge\nink bridge river stone\nriver\n'
long=$(printf '%0100d' 0)
n=0
mk() { # FOLDER LABEL IN ANS OUT ("-" for no file)
	n=$((n + 1))
	mkdir -p "$d/$n-$1"
	printf '%s' "$2" >"$d/$n-$1/name"
	[ "$3" = - ] || printf "$3" >"$d/$n-$1/in"
	[ "$4" = - ] || printf "$4" >"$d/$n-$1/ans"
	[ "$5" = - ] || printf "$5" >"$d/$n-$1/out"
}
mk accepted "accepted" "$in" "$ans" "$ans"
mk wrong-line "wrong line" "$in" "$ans" 'quill ink bridge\nink  bridge river stone\nriver\n'
mk short-output "short output" "$in" "$ans" 'quill ink bridge\nink bridge river stone\n'
mk long-line "over-long line" "$in" "$ans" "quill ink bridge\nink bridge river stone\n$long\n"
mk crlf-output "CR LF output" "$in" "$ans" 'quill ink bridge\r\nink bridge river stone\r\nriver\r\n'
mk missing-output "missing output" "$in" "$ans" -
mk broken-input "broken input" 'five 3\nquill ink bridge river stone\n1 3\n2 5\n4 4\n' "$ans" "$ans"
mk missing-reference "missing reference" "$in" - "$ans"
