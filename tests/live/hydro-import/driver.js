// Hydro's own code on the problem zip: ProblemModel.import
// (packages/hydrooj/src/model/problem.ts) takes the zip as the web's
// import does; then the judge's case reader (packages/hydrojudge/src/
// cases.ts, readCases) reads the stored testdata and config.yaml, and its
// kattis checker call (packages/hydrojudge/src/checkers.ts) grades each
// case with the answer, with a wrong output and with its input broken, the
// last two those of the cases under CASES (tests/live/cases.sh).
//
// Stubbed: the database (document, domain, system settings: an in-memory
// store), storage (files under STORE), the event bus, records and
// solutions, the judge's configuration, and the sandbox (runQueued runs
// the command in a fresh folder with its copyIn files, standard input and
// copyOut files, as go-judge would).
//
//     node driver.js JS_DIR ZIP STORE CHECKER_BINARY CASES
//
// With CHECKER_BINARY "-", only the import and readCases run, and the
// stored test data and the cases are printed.
'use strict';
const Module = require('module');
const path = require('path');
const fs = require('fs');
const os = require('os');
const child = require('child_process');
// Hydro's own reader is readCases too.
const live = require('../cases.js');

const [js, zip, store, checkerBinary, casesDir] = process.argv.slice(2);
const docs = {};
global.Hydro = { model: {} }; // where each model registers itself
class HydroError extends Error { constructor(...a) { super(a.filter((x) => typeof x === 'string').join(' ')); } }
const chain = (rows) => {
    const c = { sort: () => c, limit: () => c, project: () => c, withReadPreference: () => c, toArray: async () => rows };
    return c;
};
const document = {
    TYPE_PROBLEM: 10,
    getMulti: () => chain(Object.values(docs)),
    get: async (d, t, id) => docs[id] || null,
    add: async (d, content, owner, type, docId, p1, p2, args) => { docs[docId] = { docId, content, owner, ...args }; return docId; },
    set: async (d, t, id, $set) => Object.assign(docs[id], $set),
    getSub: async (d, t, id, key, name) => [docs[id], (docs[id][key] || []).find((i) => i._id === name) || null],
    setSub: async (d, t, id, key, name, payload) => Object.assign(docs[id][key].find((i) => i._id === name), payload),
    push: async (d, t, id, key, value) => { (docs[id][key] ||= []).push(value); },
};
const storage = {
    async put(name, f) {
        const to = path.join(store, name);
        fs.mkdirSync(path.dirname(to), { recursive: true });
        if (typeof f === 'string') fs.copyFileSync(f, to); else fs.writeFileSync(to, f);
    },
    async getMeta(name) { const s = fs.statSync(path.join(store, name)); return { size: s.size, lastModified: s.mtime, etag: 'x' }; },
};
// Hydro's defaults for these settings (packages/hydrooj/src/model/setting.ts).
const system = { get: (k) => ({ 'limit.problem_files': 1000, 'limit.problem_files_size': 256 * 1024 * 1024 }[k]) };
const judgeConfig = { testcases_max: 100, total_time_limit: 60, memoryMax: '1g', processLimit: 32 };

function runQueued(execute, o) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hydro-sandbox-'));
    for (const [name, f] of Object.entries(o.copyIn)) {
        fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
        if (f.src) fs.copyFileSync(f.src, path.join(dir, name)); else fs.writeFileSync(path.join(dir, name), f.content);
    }
    const [exe, ...args] = execute.split(' ');
    const r = child.spawnSync(exe, args, { cwd: dir, input: fs.readFileSync(o.stdin.src) });
    const files = {};
    for (const want of o.copyOut || []) {
        const name = want.replace(/\?$/, '');
        if (fs.existsSync(path.join(dir, name))) files[name] = fs.readFileSync(path.join(dir, name), 'utf8');
    }
    return Promise.resolve({ status: 'Accepted', code: r.status, files, fileIds: {}, stdout: r.stdout.toString(), stderr: r.stderr.toString() });
}

const map = {
    mongodb: { ObjectId: class {} }, '../context': {}, '../lib/testdataConfig': { parseConfig: async (c) => c },
    '../service/bus': { parallel: async () => {}, emit: async () => {} }, '../service/db': {},
    '../utils': { buildProjection: (p) => p }, './builtin': { PERM: {}, STATUS: {} },
    './document': document, './domain': { __esModule: true, default: { get: async (id) => ({ _id: id, namespaces: {} }) } },
    './record': { __esModule: true, default: { add: async () => {} } }, './solution': { __esModule: true, default: { add: async () => {} } },
    './storage': { __esModule: true, default: storage }, './system': { __esModule: true, default: system },
    './config': { getConfig: (k) => judgeConfig[k] }, './sandbox': { runQueued },
};
const errors = new Proxy({}, { get: () => HydroError });
const load = Module._load;
Module._load = function (request, parent) {
    const from = parent && parent.filename ? path.relative(js, parent.filename) : '';
    if (/^@hydrooj\/utils\/lib\/common(\.ts)?$/.test(request)) return load.call(this, path.join(js, 'utils/common.js'), parent);
    if (request === '@hydrooj/utils/lib/utils') return load.call(this, path.join(js, 'utils/utils.js'), parent);
    if (request === '@hydrooj/utils') {
        return { ...load.call(this, path.join(js, 'utils/utils.js'), parent),
            ...load.call(this, path.join(js, 'utils/common.js'), parent), fs: require('fs-extra'), yaml: require('js-yaml') };
    }
    if (request === '@hydrooj/common') return load.call(this, path.join(js, 'common/index.js'), parent);
    if (request === '@hydrooj/common/cases') return load.call(this, path.join(js, 'common/cases.js'), parent);
    if (request === '../error' && from.startsWith('hydrooj')) return errors;
    if (request === './utils' && from.startsWith('hydrojudge')) return load.apply(this, arguments);
    if (request in map) return map[request];
    return load.apply(this, arguments);
};

(async () => {
    const ProblemModel = require(path.join(js, 'hydrooj/model/problem.js')).default;
    const messages = [];
    await ProblemModel.import('system', zip, { progress: (m) => messages.push(m) });
    console.log(`import: ${messages.join('; ')}`);
    const [doc] = Object.values(docs);
    if (!doc) process.exit(1);
    console.log(`problem ${doc.docId}: title ${JSON.stringify(doc.title)}, testdata ${doc.data.map((d) => d.name).join(' ')}`);
    const folder = path.join(store, `problem/system/${doc.docId}/testdata`);

    const readCases = require(path.join(js, 'hydrojudge/cases.js')).default;
    const config = await readCases(folder, {}, { next: () => {}, key: null, isSelfSubmission: false, trusted: false, lang: 'cc' });
    const cases = [].concat(...config.subtasks.map((s) => s.cases));
    if (checkerBinary === '-') {
        console.log(`readCases: ${cases.length} cases: ${cases.map((c) => `${path.basename(c.input)}/${path.basename(c.output)}`).join(', ')}`);
        return;
    }
    console.log(`readCases: type ${config.type}, checker_type ${config.checker_type}, checker ${path.basename(config.checker.file)} (lang ${config.checker.lang}), ` +
        `${cases.length} cases: ${cases.map((c) => `${path.basename(c.input)}/${path.basename(c.output)} (${c.time} ms, ${c.memory} MiB)`).join(', ')}`);

    const checkers = require(path.join(js, 'hydrojudge/checkers.js')).default;
    const { STATUS_TEXTS } = require(path.join(js, 'common/index.js'));
    // The wrong output and, for a judge fault, the broken input are the
    // shared cases'.
    const shared = live.readCases(casesDir);
    const wrong = path.join(store, 'wrong.out');
    fs.writeFileSync(wrong, live.findCase(shared, 'wrong-line').output);
    const broken = path.join(store, 'broken.in');
    fs.writeFileSync(broken, live.findCase(shared, 'broken-input').input);
    for (const c of cases) {
        for (const [what, out, inp] of [['the answer', c.output, c.input], ['a wrong output', wrong, c.input],
            ['the answer, input broken', c.output, broken]]) {
            const r = await checkers[config.checker_type]({
                execute: checkerBinary, copyIn: {}, input: { src: inp },
                output: { src: c.output }, user_stdout: { src: out }, user_stderr: { content: '' },
                score: 100, detail: 'full', env: {},
            });
            console.log(`case ${path.basename(c.input)}, ${what}: ${STATUS_TEXTS[r.status]}, score ${r.score}, message ${JSON.stringify(r.message)}`);
        }
    }
})().catch((e) => { console.error(e); process.exit(1); });
