// Runs driver.ts against a Hydro checkout: esbuild bundles the driver with the
// judge's own sources into a scratch directory, with the go-judge client
// swapped for sandbox-client.ts, and node runs the bundle there.
//   node tests/live/hydro/run.mjs HYDRO_CHECKOUT NODE_MODULES
import { spawnSync } from 'child_process';
import fs from 'fs';
import os from 'os';
import path from 'path';
import { createRequire } from 'module';
import { fileURLToPath } from 'url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [hydro, modules] = process.argv.slice(2).map((p) => path.resolve(p));
if (!hydro || !modules) {
    console.error('usage: node run.mjs HYDRO_CHECKOUT NODE_MODULES');
    process.exit(2);
}
const esbuild = createRequire(path.join(modules, 'x.js'))('esbuild');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'hydro-live-'));
// The workspace packages resolve by name, as in Hydro's own tree; findFileSync
// looks for @hydrooj/hydrojudge/vendor/testlib/testlib.h from the bundle.
fs.mkdirSync(path.join(work, 'node_modules/@hydrooj'), { recursive: true });
for (const [name, dir] of [['hydrojudge', 'packages/hydrojudge'], ['common', 'packages/common'], ['utils', 'framework/utils']]) {
    fs.symlinkSync(path.join(hydro, dir), path.join(work, 'node_modules/@hydrooj', name));
}
const stub = {
    name: 'go-judge-stub',
    setup(build) {
        build.onResolve({ filter: /^hydrojudge\// }, (a) => ({ path: path.join(hydro, 'packages', `${a.path}.ts`) }));
        build.onResolve({ filter: /^\.\/sandbox\/client$/ }, (a) => (a.importer.endsWith(path.join('hydrojudge', 'src', 'sandbox.ts'))
            ? { path: path.join(here, 'sandbox-client.ts') } : undefined));
    },
};
await esbuild.build({
    entryPoints: [path.join(here, 'driver.ts')],
    bundle: true,
    platform: 'node',
    target: 'node20',
    format: 'cjs',
    outfile: path.join(work, 'driver.cjs'),
    nodePaths: [path.join(work, 'node_modules'), modules],
    external: ['bson', 'moment', 'moment-timezone', '@opentelemetry/*'].filter((m) => !fs.existsSync(path.join(modules, m.replace('/*', '')))),
    plugins: [stub],
    logLevel: 'warning',
    sourcemap: 'inline',
});
const cases = path.join(work, 'cases');
if (spawnSync('sh', [path.join(here, '../cases.sh'), cases], { stdio: 'inherit' }).status !== 0) process.exit(1);
fs.writeFileSync(path.join(work, 'judge.yaml'), `cache_dir: ${work}/cache\ntmp_dir: ${work}/tmp\n`);
const r = spawnSync(process.execPath, ['--enable-source-maps', path.join(work, 'driver.cjs')], {
    stdio: ['ignore', 'pipe', 'inherit'],
    maxBuffer: 1 << 28,
    cwd: work,
    env: { SINGLE_DIR: path.resolve(here, '../../../build/single'), ...process.env, HYDRO_SRC: hydro, WORK: work, CONFIG_FILE: path.join(work, 'judge.yaml'), NODE_PATH: modules, CASES: cases },
});
// The judge's own log lines go to stdout too; the table is what was recorded.
const out = String(r.stdout || '');
process.stdout.write(process.env.VERBOSE ? out : out.split('\n').filter((l) => /^(\||cc:)/.test(l)).map((l) => `${l}\n`).join(''));
fs.rmSync(work, { recursive: true, force: true });
process.exit(r.status ?? 1);
