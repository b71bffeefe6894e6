#!/bin/bash
# HUSTOJ's FPS import and its judge client's special-judge call on the
# FPS file export writes. Usage: run.sh HUSTOJ_CHECKOUT [BUILD_DIR]
set -euo pipefail
hustoj=$(realpath "$1")
source "$(dirname "$0")/../import_common.sh"
echo "scratch: $scratch"

# The web side, with the database stubbed (db_stub.inc.php).
mkdir -p "$scratch/web/admin" "$scratch/home/data"
cp "$hustoj/trunk/web/admin/problem_import_xml.php" "$scratch/web/admin/"
cp -r "$hustoj/trunk/web/include" "$hustoj/trunk/web/lang" "$scratch/web/"
cp "$here/db_stub.inc.php" "$scratch/web/include/db_info.inc.php"

# The fixture set, and a test whose answer has XML's special characters
# and a lone CR (which FPS carries as &#13;).
set=$scratch/set
cp -r "$top/tests/fixtures/export/set" "$set"
mkdir "$set/xml-text"
printf '3 2\n' > "$set/xml-text/quillbridge.in"
printf 'a<&>]]>\r"b\nc\n' > "$set/xml-text/quillbridge.ok"
echo "== the CR LF test, written with each CR as &#13; (HUSTOJ stores its CR LF as LF):"
"$build/export" --to hustoj --output "$scratch/crlf.xml" "$set/crlf" 2>&1 | tail -1
echo "== the package:"
"$build/export" --to hustoj --output "$scratch/quillbridge.xml" \
    "$set/empty-count" "$set/nested/group/t2" "$set/nested/group/t10" "$set/xml-text"
echo "== import (php $(php -r 'echo PHP_VERSION;')):"
(cd "$scratch/web" && OJ_DATA="$scratch/home/data" php admin/problem_import_xml.php "$scratch/quillbridge.xml" 2>&1) \
    | grep -v "^SQL: INSERT INTO \`privilege\`" | sed 's/<br>/\n/g'
echo
pid_dir=$(ls -d "$scratch/home/data"/*/ | head -1)
pid=$(basename "$pid_dir")
echo "== stored in data/$pid:"
(cd "$pid_dir" && ls -l --time-style=+ | tail -n +2 && sha256sum *.in *.out spj.cc)
compare "$pid_dir" .in .out empty-count nested/group/t2 nested/group/t10 xml-text
echo "== spj.cc is the shipped checker: $(cmp -s "$pid_dir/spj.cc" "$build/single/checker-hustoj.cpp" && echo yes || echo NO)"

# As the import tells: g++ -o spj spj.cc (the judge client's own command,
# in http mode, is the same; a g++ without -std= takes its default).
std=${HUSTOJ_SPJ_STD:-}
echo "== g++ $std -o spj spj.cc ($(g++ -dumpfullversion))"
g++ $std -o "$pid_dir/spj" "$pid_dir/spj.cc"

# special_judge() cut out of the judge client's source.
awk '/^const char \*getFileNameFromPath\(const char \*path\)/,/^}/' \
    "$hustoj/trunk/core/judge_client/judge_client.cc" > "$scratch/extracted.inc"
awk '/^int special_judge\(char \*oj_home/,/^}/' \
    "$hustoj/trunk/core/judge_client/judge_client.cc" >> "$scratch/extracted.inc"
grep -q "int special_judge" "$scratch/extracted.inc"
g++ -w -I"$scratch" -o "$scratch/spj_call" "$here/spj_call.cpp"

work=$scratch/run
mkdir "$work"
# The wrong output and the broken input are the shared cases'.
"$here/../cases.sh" "$scratch/cases"
for in in $(cd "$pid_dir" && ls *.in | sort); do
    name=${in%.in}
    cp "$pid_dir/$name.out" "$work/user.out"
    echo "== $name, accepted output:"
    (cd "$work" && rm -f diff.out && "$scratch/spj_call" "$scratch/home" "$pid" "$pid_dir/$name.in" \
        "$pid_dir/$name.out" "$work/user.out" | grep -v "^(not run)"; echo "diff.out: $(tr '\n' ' ' < diff.out)")
    cp "$scratch"/cases/*-wrong-line/out "$work/user.out"
    echo "== $name, wrong output:"
    (cd "$work" && rm -f diff.out && "$scratch/spj_call" "$scratch/home" "$pid" "$pid_dir/$name.in" \
        "$pid_dir/$name.out" "$work/user.out" | grep -v "^(not run)"; echo "diff.out: $(tr '\n' ' ' < diff.out)")
    cp "$scratch"/cases/*-broken-input/in "$work/broken.in"
    cp "$pid_dir/$name.out" "$work/user.out"
    echo "== $name, accepted output, input broken:"
    (cd "$work" && rm -f diff.out && "$scratch/spj_call" "$scratch/home" "$pid" "$work/broken.in" \
        "$pid_dir/$name.out" "$work/user.out" | grep -v "^(not run)"; echo "diff.out: $(tr '\n' ' ' < diff.out)")
done
