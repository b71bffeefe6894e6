#!/bin/bash
# judge-v3's data.yml reader and special-judge call on the SYZOJ zip.
# Usage: run.sh JUDGE_V3_CHECKOUT [BUILD_DIR [DATA_FOLDER]]: with a
# DATA_FOLDER (test data as SYZOJ unpacks it), only readRulesFile runs on it.
set -euo pipefail
judge=$(realpath "$1")
source "$(dirname "$0")/../import_common.sh"
echo "scratch: $scratch"
# judge-v3's own dependencies that the read and the call need, and
# TypeScript to turn its sources into JavaScript (one file at a time: the
# sandbox's typings are not needed for that).
(cd "$scratch" && npm init -y >/dev/null && npm install --no-audit --no-fund --silent js-yaml@3 fs-extra@3 typescript@5)
export NODE_PATH=$scratch/node_modules
node -e '
const ts = require("typescript"), fs = require("fs"), path = require("path");
const [src, out] = process.argv.slice(1);
for (const f of ["daemon/testData.ts", "daemon/interfaces.ts", "interfaces.ts", "utils.ts", "runner/judge.ts", "runner/signals.ts"]
        .concat(fs.readdirSync(path.join(src, "languages")).map((l) => "languages/" + l))) {
    let js = ts.transpileModule(fs.readFileSync(path.join(src, f), "utf8"),
        { compilerOptions: { module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2017 } }).outputText;
    // runSpj is not exported: the driver calls it as judgeStandard does.
    if (f === "runner/judge.ts") js += "\nexports.runSpj = runSpj;\n";
    fs.mkdirSync(path.dirname(path.join(out, f)), { recursive: true });
    fs.writeFileSync(path.join(out, f.replace(/\.ts$/, ".js")), js);
}' "$judge/src" "$scratch/js"
if [[ -n "${3:-}" ]]; then
    node "$here/driver.js" "$scratch/js" "$(dirname "$(realpath "$3")")" "$(basename "$3")" -
    exit
fi
"$build/export" --to syzoj --output "$scratch/quillbridge.zip" "$top/tests/fixtures/export/set"
mkdir -p "$scratch/data/quillbridge" "$scratch/work"
# SYZOJ's web (models/problem.ts, updateTestdata) unpacks an uploaded zip
# into the problem's test data folder with Info-ZIP's unzip -j -o -d; it
# takes a problem as having a special judge when a file there is named
# spj_* (hasSpecialJudge).
unzip -q -j -o -d "$scratch/data/quillbridge" "$scratch/quillbridge.zip"
ls "$scratch/data/quillbridge" | tr '\n' ' '; echo
echo "hasSpecialJudge: $(ls "$scratch/data/quillbridge" | grep -q '^spj_' && echo true || echo false)"
compare "$scratch/data/quillbridge" .in .ans crlf empty-count nested/group/t2 nested/group/t10
"$here/../cases.sh" "$scratch/cases"
node "$here/driver.js" "$scratch/js" "$scratch/data" quillbridge "$scratch/work" "$scratch/cases"
