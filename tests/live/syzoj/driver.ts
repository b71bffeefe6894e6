// Judges one submission per row through judge-v3's own code: the daemon's
// test data reader (daemon/testData.ts: data.yml, or spj_LANGUAGE.EXT and
// N.in with N.out or N.ans), its judger (daemon/judge), the runner's compile
// and judgeStandard (runner/compile.ts, runner/judge.ts: the special judge's
// run and the reading of its score), and prints the result the daemon would
// send to SYZOJ. Stubbed: the sandbox (stub-sandbox.ts), Redis, RabbitMQ and
// posix (stub-redis.ts, stub-rmq.ts, stub-posix.ts).
import fs from 'fs';
import path from 'path';
import { judge } from 'judge-v3/src/daemon/judge/index';
import { ProblemType } from 'judge-v3/src/daemon/interfaces';
import { TaskStatus, TestcaseResultType } from 'judge-v3/src/interfaces';
import { readCases, findCase } from '../cases.js';

const data = process.env.SYZOJ_JUDGE_TESTDATA_PATH!;
const single = process.env.SINGLE_DIR!;
const spjName = process.env.SPJ_NAME || 'spj_cpp17.cpp';

interface Row { name: string; input?: Buffer; answer?: Buffer; output?: Buffer; fileMode?: boolean; dataYml?: boolean }
// The shared cases (a missing output is a program that prints nothing),
// then what judge-v3 alone does: file IO, where a program that writes
// nothing leaves no file, and data.yml in place of the file names.
const cases = readCases(process.env.CASES!);
const rows: Row[] = [
    ...cases,
    { ...findCase(cases, 'missing-output'), name: 'missing output (file IO quillbridge.out)', fileMode: true },
    { ...findCase(cases, 'accepted'), name: 'accepted (data.yml)', dataYml: true },
    { ...findCase(cases, 'missing-reference'), name: 'missing reference (data.yml)', dataYml: true },
];

const cell = (s: any) => (s == null ? '' : JSON.stringify(String(s)).slice(1, -1).replace(/\|/g, '\\|'));

async function one(row: Row, i: number) {
    const name = `p${i}`;
    const dir = path.join(data, name);
    fs.mkdirSync(dir, { recursive: true });
    if (row.input !== undefined) fs.writeFileSync(path.join(dir, '1.in'), row.input);
    if (row.answer !== undefined) fs.writeFileSync(path.join(dir, '1.out'), row.answer);
    if (row.dataYml) {
        fs.copyFileSync(path.join(single, 'checker-syzoj.cpp'), path.join(dir, 'checker-syzoj.cpp'));
        fs.writeFileSync(path.join(dir, 'data.yml'), [
            'subtasks:', '  - score: 100', '    type: sum', '    cases: [1]',
            'inputFile: "#.in"', 'outputFile: "#.out"',
            'specialJudge: {language: cpp17, fileName: checker-syzoj.cpp}', '',
        ].join('\n'));
    } else fs.copyFileSync(path.join(single, 'checker-syzoj.cpp'), path.join(dir, spjName));
    const out = row.output === undefined ? '' : `sys.stdout.buffer.write(base64.b64decode('${row.output.toString('base64')}'))`;
    const code = row.fileMode
        ? 'pass\n'
        : `import sys, base64\n${out}\n`;
    const result: any = await judge({
        taskId: name, testData: name, type: ProblemType.Standard, priority: 1,
        param: {
            language: 'python3', code, timeLimit: 5000, memoryLimit: 256,
            ...(row.fileMode ? { fileIOInput: 'quillbridge.in', fileIOOutput: 'quillbridge.out' } : {}),
        },
    } as any, null, async () => { }, async () => { });
    if (result.error != null || !result.judge) {
        const why = result.systemMessage || result.compile?.message || '';
        return `| ${row.name} | (no case) | | | ${cell(why.split('\n').find((l: string) => /error/i.test(l)) || why)} |`;
    }
    const c = result.judge.subtasks[0].cases[0];
    const r = c.result || {};
    const verdict = c.status === TaskStatus.Done ? TestcaseResultType[r.type] : `${TaskStatus[c.status]}`;
    return `| ${row.name} | ${verdict} | ${r.scoringRate ?? ''} | ${cell(r.spjMessage)} | ${cell(c.errorMessage || r.systemMessage || '')} |`;
}

async function main() {
    console.log(`| row | testcase result | scoringRate | spjMessage (shown) | error / systemMessage |`);
    console.log('|---|---|---|---|---|');
    for (let i = 0; i < rows.length; i++) console.log(await one(rows[i], i));
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
