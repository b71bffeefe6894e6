// Runs driver.ts against a judge-v3 checkout: esbuild bundles the driver with
// judge-v3's own sources into a scratch directory, with the sandbox, Redis,
// RabbitMQ and posix modules swapped for the stubs here, and node runs the
// bundle there with judge-v3's directories under that scratch directory.
//   node tests/live/syzoj/run.mjs JUDGE_V3_CHECKOUT NODE_MODULES
import { spawnSync } from 'child_process';
import fs from 'fs';
import os from 'os';
import path from 'path';
import { createRequire } from 'module';
import { fileURLToPath } from 'url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [judgeV3, modules] = process.argv.slice(2).map((p) => path.resolve(p));
if (!judgeV3 || !modules) {
    console.error('usage: node run.mjs JUDGE_V3_CHECKOUT NODE_MODULES');
    process.exit(2);
}
const esbuild = createRequire(path.join(modules, 'x.js'))('esbuild');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'syzoj-live-'));
const inJudge = (importer) => importer.startsWith(path.join(judgeV3, 'src') + path.sep);
const stubs = {
    name: 'judge-v3-stubs',
    setup(build) {
        build.onResolve({ filter: /^judge-v3\// }, (a) => ({ path: path.join(judgeV3, `${a.path.slice('judge-v3/'.length)}.ts`) }));
        build.onResolve({ filter: /^simple-sandbox(\/lib\/index)?$/ }, () => ({ path: path.join(here, 'stub-sandbox.ts') }));
        build.onResolve({ filter: /^syspipe$/ }, () => ({ path: path.join(here, 'stub-syspipe.ts') }));
        build.onResolve({ filter: /^posix$/ }, () => ({ path: path.join(here, 'stub-posix.ts') }));
        build.onResolve({ filter: /^\.\.?\/redis$/ }, (a) => (inJudge(a.importer) ? { path: path.join(here, 'stub-redis.ts') } : undefined));
        build.onResolve({ filter: /^\.\.\/rmq$/ }, (a) => (inJudge(a.importer) ? { path: path.join(here, 'stub-rmq.ts') } : undefined));
    },
};
await esbuild.build({
    entryPoints: [path.join(here, 'driver.ts')],
    bundle: true,
    platform: 'node',
    target: 'node20',
    format: 'cjs',
    outfile: path.join(work, 'driver.cjs'),
    nodePaths: [modules],
    plugins: [stubs],
    logLevel: 'error',
    sourcemap: 'inline',
});
for (const d of ['testdata', 'working', 'binary']) fs.mkdirSync(path.join(work, d));
const cases = path.join(work, 'cases');
if (spawnSync('sh', [path.join(here, '../cases.sh'), cases], { stdio: 'inherit' }).status !== 0) process.exit(1);
const r = spawnSync(process.execPath, ['--enable-source-maps', path.join(work, 'driver.cjs')], {
    stdio: ['ignore', 'pipe', 'inherit'],
    maxBuffer: 1 << 28,
    cwd: work,
    env: {
        SINGLE_DIR: path.resolve(here, '../../../build/single'),
        ...process.env,
        NODE_PATH: modules,
        CASES: cases,
        SYZOJ_JUDGE_TESTDATA_PATH: path.join(work, 'testdata'),
        SYZOJ_JUDGE_WORKING_DIRECTORY: path.join(work, 'working'),
        SYZOJ_JUDGE_BINARY_DIRECTORY: path.join(work, 'binary'),
        // judge-v3 compiles with -mx32 unless told not to; this machine has no x32 libraries.
        SYZOJ_JUDGE_DO_NOT_USE_X32_ABI: 'true',
    },
});
// judge-v3's own log lines go to stdout too; the table is what was recorded.
const out = String(r.stdout || '');
process.stdout.write(process.env.VERBOSE ? out : out.split('\n').filter((l) => l.startsWith('|')).map((l) => `${l}\n`).join(''));
fs.rmSync(work, { recursive: true, force: true });
process.exit(r.status ?? 1);
