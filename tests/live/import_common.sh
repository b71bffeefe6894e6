# Sourced by the import drivers' run.sh, with the grader's checkout as $1
# and the build as $2: where things are, and the check that what a grader
# stored is the source's bytes, test by test.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
top=$(cd "$here/../../.." && pwd)
build=$(realpath "${2:-$top/build}")
scratch=$(mktemp -d)
set=$top/tests/fixtures/export/set
compare() { # stored_dir in_ext ans_ext test_dir...
    local dir=$1 ie=$2 ae=$3 n=0; shift 3
    for t in "$@"; do
        n=$((n + 1)); nn=$(printf %02d $n)
        if cmp -s "$dir/$nn$ie" "$set/$t/quillbridge.in" && cmp -s "$dir/$nn$ae" "$set/$t/quillbridge.ok"; then
            echo "stored $nn: the bytes of $t"
        else
            echo "stored $nn: NOT the bytes of $t"; exit 1
        fi
    done
}
