#!/bin/bash
# Hydro's ProblemModel.import, its judge's case reader and its kattis
# checker call on the Hydro zip. Usage: run.sh HYDRO_CHECKOUT [BUILD_DIR [PACKAGE.zip]]:
# with a PACKAGE.zip, only the import and the case reader run on it.
set -euo pipefail
hydro=$(realpath "$1")
source "$(dirname "$0")/../import_common.sh"
echo "scratch: $scratch"
(cd "$scratch" && npm init -y >/dev/null &&
    npm install --no-audit --no-fund --silent @zip.js/zip.js fs-extra js-yaml lodash reggol shell-quote typescript@5)
export NODE_PATH=$scratch/node_modules
node -e '
const ts = require("typescript"), fs = require("fs"), path = require("path");
const [src, out] = process.argv.slice(1);
const files = [["packages/hydrooj/src/model/problem.ts", "hydrooj/model/problem.js"],
    ["framework/utils/lib/utils.ts", "utils/utils.js"], ["framework/utils/lib/common.ts", "utils/common.js"]];
for (const f of fs.readdirSync(path.join(src, "packages/common")).filter((f) => f.endsWith(".ts")))
    files.push(["packages/common/" + f, "common/" + f.replace(/\.ts$/, ".js")]);
for (const f of ["cases", "checkers", "utils", "error", "testlib"])
    files.push([`packages/hydrojudge/src/${f}.ts`, `hydrojudge/${f}.js`]);
for (const [from, to] of files) {
    const js = ts.transpileModule(fs.readFileSync(path.join(src, from), "utf8"), { compilerOptions: {
        module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2022, esModuleInterop: true } }).outputText;
    fs.mkdirSync(path.dirname(path.join(out, to)), { recursive: true });
    fs.writeFileSync(path.join(out, to), js);
}' "$hydro" "$scratch/js"
if [[ -n "${3:-}" ]]; then
    mkdir "$scratch/store"
    node "$here/driver.js" "$scratch/js" "$(realpath "$3")" "$scratch/store" -
    exit
fi
"$build/export" --to hydro --output "$scratch/quillbridge.zip" "$set"
# The checker as the judge compiles a .cpp: its "cc" language
# (packages/hydrooj/setting.yaml), -std=c++14 unless HYDRO_STD says otherwise.
std=${HYDRO_STD:--std=c++14}
unzip -p "$scratch/quillbridge.zip" testdata/checker-kattis.cpp > "$scratch/foo.cc"
echo "compile: g++ -Wall $std -o foo foo.cc -lm"
(cd "$scratch" && g++ -Wall $std -o foo foo.cc -lm)
mkdir "$scratch/store"
"$here/../cases.sh" "$scratch/cases"
node "$here/driver.js" "$scratch/js" "$scratch/quillbridge.zip" "$scratch/store" "$scratch/foo" "$scratch/cases"
compare "$scratch/store/problem/system/1/testdata" .in .out crlf empty-count nested/group/t2 nested/group/t10
