// Judges one submission per row and checker_type through Hydro's own judge
// task (hydrojudge/src/task.ts: config.yaml reading, checker compile, the
// contestant's run, checkers.ts and testlib.ts), and prints what the judge
// reported back to the server: the record's status and score, each case's
// status, score and message, and the judge's messages and compiler text.
// Only the go-judge client is replaced (sandbox-client.ts); the session here
// is the server's side of the socket: languages, files, the reporter.
import fs from 'fs';
import path from 'path';
import { parseLang, STATUS_TEXTS } from '@hydrooj/common';
import { yaml } from '@hydrooj/utils';
import { JudgeTask } from 'hydrojudge/src/task';
import { readCases, findCase } from '../cases.js';

const src = process.env.HYDRO_SRC!;
const single = process.env.SINGLE_DIR!;
const modes = (process.env.MODES || 'default,kattis,testlib,hustoj,lemon,syzoj').split(',');
// The server's language table: hydrooj's default (packages/hydrooj/setting.yaml),
// or the vj4 host's, which reads hydrojudge/langs.yaml.
const serverLangs = yaml.load(fs.readFileSync(path.join(src, 'packages/hydrooj/setting.yaml'), 'utf-8')) as any;
const langs = parseLang(yaml.dump(serverLangs.langs.default));
if (process.env.LANGS === 'vj4') {
    const vj4 = parseLang(fs.readFileSync(path.join(src, 'packages/hydrojudge/langs.yaml'), 'utf-8'));
    langs.cc = vj4.cc;
}
// Proving a run where the single files do not compile at the server's
// standard yet: the same command with another -std.
if (process.env.CC_STD) langs.cc.compile = langs.cc.compile.replace(/-std=c\+\+\d+/, `-std=${process.env.CC_STD}`);

const adapter: Record<string, string> = {
    kattis: 'checker-kattis.cpp',
    testlib: 'checker-testlib.cpp',
    hustoj: 'checker-hustoj.cpp',
    lemon: 'checker-lemon.cpp',
    syzoj: 'checker-syzoj.cpp',
};

interface Row { name: string; input?: Buffer; answer?: Buffer; output?: Buffer; fileMode?: boolean }
// The shared cases (a missing output is a program that prints nothing),
// then what Hydro alone does: with filename:, a program that writes nothing
// leaves no file.
const cases = readCases(process.env.CASES!);
const rows: Row[] = [
    ...cases,
    { ...findCase(cases, 'missing-output'), name: 'missing output (filename: quillbridge)', fileMode: true },
];

const work = process.env.WORK!;
const text = (m: any) => (m == null ? '' : typeof m === 'string' ? m : m.params?.length
    ? m.message.replace(/\{(\d+)\}/g, (_: string, i: string) => String(m.params[+i])) : m.message);
const cell = (s: string) => JSON.stringify(s).slice(1, -1).replace(/\|/g, '\\|');

async function judge(mode: string, row: Row, idx: number) {
    const source = `${mode}-${idx}`;
    const data = path.join(work, 'data', source);
    fs.mkdirSync(data, { recursive: true });
    const config: any = { checker_type: mode, cases: [{ input: '1.in', output: '1.out' }] };
    if (adapter[mode]) {
        // CHECKER_LANG=cc.cc17o2 writes the {file, lang} form, which the
        // Config page writes when a language is chosen.
        // CHECKER_SUFFIX=.cc.cc17o2 names the file checker-kattis.cc.cc17o2, whose extensions pick the language.
        const name = process.env.CHECKER_SUFFIX ? adapter[mode].replace(/\.cpp$/, process.env.CHECKER_SUFFIX) : adapter[mode];
        config.checker = process.env.CHECKER_LANG ? { file: name, lang: process.env.CHECKER_LANG } : name;
        fs.copyFileSync(path.join(single, adapter[mode]), path.join(data, name));
    }
    if (row.fileMode) config.filename = 'quillbridge';
    fs.writeFileSync(path.join(data, 'config.yaml'), yaml.dump(config));
    if (row.input !== undefined) fs.writeFileSync(path.join(data, '1.in'), row.input);
    if (row.answer !== undefined) fs.writeFileSync(path.join(data, '1.out'), row.answer);
    const files = fs.readdirSync(data).map((name) => ({
        _id: name, name, size: fs.statSync(path.join(data, name)).size, etag: name, lastModified: new Date(0),
    }));
    const out = row.output === undefined ? ':' : `printf %s '${row.output.toString('base64')}' | base64 -d`;
    const code = `${out}${row.fileMode && row.output !== undefined ? ' > quillbridge.out' : ''}\n`;
    const log: string[] = [];
    const cases: any[] = [];
    let end: any = {};
    const session: any = {
        config: { detail: 'full', host: 'local' },
        getLang(name: string, doThrow = true) {
            if (langs[name]) return langs[name];
            if (name === 'cpp' && langs.cc) return langs.cc;
            if (doThrow) throw new Error(`Unsupported language ${name}`);
            return null;
        },
        async fetchFile(_ns: string, want: Record<string, string>) {
            for (const [name, dest] of Object.entries(want)) fs.copyFileSync(path.join(data, name), dest);
            return null;
        },
        async postFile() { },
        getReporter() {
            return {
                next(d: any) {
                    if (d.case) cases.push(d.case);
                    if (d.message) log.push(text(d.message));
                    if (d.compilerText) log.push(`compilerText: ${d.compilerText.split('\n').find((l: string) => /error/.test(l)) || d.compilerText.slice(0, 200)}`);
                },
                end(d: any) { end = d; },
            };
        },
    };
    const task = new JudgeTask(session, {
        rid: source, lang: 'bash', code, data: files, source, meta: { problemOwner: 0 }, config: {},
        domainId: 'system', uid: 1, type: 'judge', trusted: false, priority: 0,
    } as any);
    await task.handle();
    const c = cases[0];
    return `| ${mode} | ${row.name} | ${STATUS_TEXTS[end.status]} ${end.score ?? ''} | ${c ? `${STATUS_TEXTS[c.status]} ${c.score}` : '(no case)'} | ${cell(c ? text(c.message) : '')} | ${cell(log.join(' / '))} |`;
}

async function main() {
    console.log(`cc: ${langs.cc.compile}`);
    console.log('| checker_type | row | record | case | case message (shown to the contestant) | judge messages |');
    console.log('|---|---|---|---|---|---|');
    for (const mode of modes) {
        const lines = await Promise.all(rows.map((row, i) => judge(mode, row, i)));
        for (const l of lines) console.log(l);
    }
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
