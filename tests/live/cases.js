// The cases that tests/live/cases.sh writes, read by the drivers in
// JavaScript and TypeScript: one folder per case, N-NAME, in the order of N,
// holding "name" (the row's label) and "in", "ans" and "out" as Buffers, any
// of which may be missing (that is the case: the field is then undefined).
// CommonJS, so that node requires it and esbuild bundles it alike.
'use strict';
const fs = require('fs');
const path = require('path');

function readCases(dir) {
    const folders = fs.readdirSync(dir).filter((f) => /^[1-9]/.test(f)).sort((a, b) => parseInt(a, 10) - parseInt(b, 10));
    if (!folders.length) throw new Error(`${dir}: no cases (write them with tests/live/cases.sh DIR)`);
    return folders.map((folder) => {
        const file = (name) => (fs.existsSync(path.join(dir, folder, name)) ? fs.readFileSync(path.join(dir, folder, name)) : undefined);
        const name = file('name');
        if (name === undefined) throw new Error(`${dir}/${folder}: no name`);
        return { folder, id: folder.replace(/^\d+-/, ''), name: name.toString(), input: file('in'), answer: file('ans'), output: file('out') };
    });
}

// The case whose folder is N-ID: what a driver that grades a grader's own
// tests takes its wrong output or broken input from.
function findCase(cases, id) {
    const c = cases.find((k) => k.id === id);
    if (!c) throw new Error(`no case ${id} (tests/live/cases.sh writes its folder)`);
    return c;
}

module.exports = { readCases, findCase };
