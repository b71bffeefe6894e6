// judge-v3's own code on the SYZOJ test data zip, unpacked into DATA/NAME:
// src/daemon/testData.ts (readRulesFile) reads data.yml; the special judge
// is compiled with its language's own command (src/languages/cpp17.ts) and
// run through src/runner/judge.ts (runSpj) once per case and output, with
// the files in the places judgeStandard puts them. The wrong output and the
// broken input are those of the cases under CASES (tests/live/cases.sh).
//
// Stubbed: the configuration (the data folder, the working folder, the
// special judge's limits), the sandbox (runProgram runs the language's
// run() command as a plain child process with its redirections, and says
// OK when it exits 0 -- simple-sandbox reports any exit as OK, the status
// is only about limits and signals), and logging.
//
//     node driver.js JS_DIR DATA NAME WORK CASES
//
// With WORK "-", only readRulesFile runs, and its cases are printed.
'use strict';
const Module = require('module');
const path = require('path');
const fs = require('fs');
const child = require('child_process');
const { readCases, findCase } = require('../cases.js');

const [jsDir, dataDir, dataName, work, casesDir] = process.argv.slice(2);
const SandboxStatus = { Unknown: 0, OK: 1, TimeLimitExceeded: 2, MemoryLimitExceeded: 3, RuntimeError: 4, Cancelled: 5, OutputLimitExceeded: 6 };
Object.keys(SandboxStatus).forEach((k) => { SandboxStatus[SandboxStatus[k]] = k; });
const config = {
    testDataDirectory: dataDir, workingDirectory: work, spjTimeLimit: 1001, spjMemoryLimit: 256,
    stderrDisplayLimit: 5120, outputLimit: 104857600,
};
const stubs = {
    config: { globalConfig: config },
    winston: { debug() {}, info() {}, verbose() {}, warn: console.warn, error: console.error },
    syspipe: {}, randomstring: { generate: () => 'x' }, 'crypto-js/sha256': () => '',
    'simple-sandbox/lib/interfaces': { SandboxStatus },
    executable: {}, // fetchBinary is not called: runSpj is given the binary's folder
    run: {
        async runProgram(language, binDir, dataDirectory, time, memory, stdinFile, stdoutFile, stderrFile) {
            const cfg = language.run(binDir, dataDirectory, time, memory, stdinFile, stdoutFile, stderrFile);
            const open = (f, flags) => (f == null ? 'ignore' : fs.openSync(path.join(dataDirectory, f), flags));
            const r = child.spawnSync(cfg.executable, cfg.parameters, {
                cwd: cfg.workingDirectory, stdio: [open(cfg.stdin, 'r'), open(cfg.stdout, 'w'), open(cfg.stderr, 'w')],
            });
            // simple-sandbox: a program that exits (any code) within its limits is OK.
            const status = r.signal ? SandboxStatus.RuntimeError : SandboxStatus.OK;
            return [Promise.resolve({ outputLimitExceeded: false, result: { status, code: r.status } }), () => {}];
        },
        runDiff() { throw new Error('no diff: the problem has a special judge'); },
    },
    runnerUtils: {
        async createOrEmptyDir(d) { fs.rmSync(d, { recursive: true, force: true }); fs.mkdirSync(d, { recursive: true }); },
        async tryEmptyDir() {}, // kept, so that the driver shows what the judge left
    },
};
const load = Module._load;
Module._load = function (request, parent, isMain) {
    const from = parent && parent.filename ? path.relative(jsDir, parent.filename) : '';
    if (request === './config') return stubs.config;
    if (request === './run' || request === './executable') return stubs[request.slice(2)];
    if (request === './utils' && from.startsWith('runner')) return stubs.runnerUtils;
    if (request in stubs) return stubs[request];
    return load.apply(this, arguments);
};

(async () => {
    const { readRulesFile } = require(path.join(jsDir, 'daemon/testData.js'));
    const testData = await readRulesFile(dataName);
    if (!testData) { console.log('readRulesFile: no test data (null)'); return; }
    const cases = [].concat(...testData.subtasks.map((s) => s.cases));
    console.log(`readRulesFile: ${testData.subtasks.length} subtask(s), scores ${testData.subtasks.map((s) => s.score)}, ` +
        `${cases.length} cases: ${cases.map((c) => `${c.name} (${c.input}, ${c.output})`).join(', ')}`);
    if (work === '-') return; // the reader alone
    console.log(`special judge: language ${testData.spj.language.name}, ${testData.spj.sourceCode.length} characters of source`);

    const lang = testData.spj.language;
    const bin = path.join(work, 'spj-bin');
    fs.mkdirSync(bin, { recursive: true });
    fs.writeFileSync(path.join(bin, lang.sourceFileName), testData.spj.sourceCode);
    const c = lang.compile(path.join(bin, lang.sourceFileName), bin, true);
    // The grader's own command; g++-8 is what its sandbox image has, the
    // g++ here stands in for it.
    const exe = process.env.SYZOJ_CXX || (fs.existsSync(c.executable) ? c.executable : 'g++');
    console.log(`compile: ${exe} ${c.parameters.slice(1).join(' ')}`);
    const made = child.spawnSync(exe, c.parameters.slice(1), { cwd: bin, stdio: 'inherit' });
    if (made.status !== 0) { console.log('the special judge did not compile'); process.exit(1); }

    const { runSpj } = require(path.join(jsDir, 'runner/judge.js'));
    const spjDir = path.join(work, 'data-spj');
    const Result = require(path.join(jsDir, 'interfaces.js')).TestcaseResultType;
    // The wrong output and the broken input are the shared cases'.
    const shared = readCases(casesDir);
    const wrong = findCase(shared, 'wrong-line'), broken = findCase(shared, 'broken-input');
    for (const tc of cases) {
        const answer = fs.readFileSync(path.join(dataDir, dataName, tc.output));
        const outputs = [['the answer', answer, null], ['a wrong output', wrong.output, null],
            ['the answer, input broken', answer, broken.input]];
        for (const [what, output, brokenInput] of outputs) {
            // judgeStandard: user_out, then answer, input and code in data-spj.
            await stubs.runnerUtils.createOrEmptyDir(spjDir);
            fs.writeFileSync(path.join(spjDir, 'user_out'), output);
            fs.copyFileSync(path.join(dataDir, dataName, tc.output), path.join(spjDir, 'answer'));
            fs.copyFileSync(path.join(dataDir, dataName, tc.input), path.join(spjDir, 'input'));
            if (brokenInput) fs.writeFileSync(path.join(spjDir, 'input'), brokenInput);
            fs.writeFileSync(path.join(spjDir, 'code'), 'int main() {}\n');
            const r = await runSpj(bin, lang);
            console.log(`case ${tc.name}, ${what}: ${Result[r.status]}, score ${r.score}, message ${JSON.stringify(r.message)}`);
        }
    }
})().catch((e) => { console.error(e); process.exit(1); });
