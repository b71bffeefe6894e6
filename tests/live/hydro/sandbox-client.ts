// Stands in for Hydro's go-judge client (hydrojudge/src/sandbox/client.ts):
// the one layer the driver replaces. Each command runs as a plain child
// process in a fresh directory that plays the sandbox's /w, so that the
// judge's own request building (sandbox.ts) and result reading (checkers.ts,
// testlib.ts) run unchanged. No isolation: run only trusted checkers.
import { spawnSync } from 'child_process';
import fs from 'fs';
import os from 'os';
import path from 'path';

const store = new Map<string, string>();
const storeDir = fs.mkdtempSync(path.join(os.tmpdir(), 'hydro-files-'));
let nextId = 0;

// go-judge sees /w as the working directory; the judge names files there by
// absolute path (testlib mode passes /w/in, the default lang runs /w/foo).
const inBox = (dir: string, p: string) => (p === '/w' ? dir : p.startsWith('/w/') ? path.join(dir, p.slice(3)) : p);

function materialise(file: any, dest: string) {
    fs.mkdirSync(path.dirname(dest), { recursive: true });
    if ('content' in file) fs.writeFileSync(dest, file.content);
    else if ('src' in file) fs.copyFileSync(file.src, dest);
    else if ('fileId' in file) fs.copyFileSync(store.get(file.fileId)!, dest);
    else throw new Error(`unknown copyIn ${JSON.stringify(file)}`);
}

function cache(from: string) {
    const id = `f${nextId++}`;
    const to = path.join(storeDir, id);
    fs.copyFileSync(from, to);
    store.set(id, to);
    return id;
}

function runOne(cmd: any) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hydro-w-'));
    try {
        for (const [name, file] of Object.entries(cmd.copyIn || {})) materialise(file, path.join(dir, name));
    } catch (e) {
        // go-judge answers a copyIn it cannot read with File Error, not a thrown call
        fs.rmSync(dir, { recursive: true, force: true });
        return { status: 'File Error', exitStatus: 0, error: String(e), time: 0, memory: 0, files: {}, fileIds: {} };
    }
    let input: Buffer = Buffer.alloc(0);
    const stdin = cmd.files?.[0];
    if (stdin) {
        const tmp = path.join(dir, '.stdin');
        materialise(stdin, tmp);
        input = fs.readFileSync(tmp);
        fs.unlinkSync(tmp);
    }
    const env: Record<string, string> = {};
    for (const kv of cmd.env || []) {
        const i = kv.indexOf('=');
        if (i > 0) env[kv.slice(0, i)] = kv.slice(i + 1).replace(/\\=/g, '=');
    }
    const args = (cmd.args as string[]).map((a) => inBox(dir, a));
    const started = process.hrtime.bigint();
    const r = spawnSync(args[0], args.slice(1), {
        cwd: dir, env, input, maxBuffer: 1 << 30, timeout: Math.ceil((cmd.clockLimit || 60e9) / 1e6),
    });
    const time = Number(process.hrtime.bigint() - started);
    // What the process printed names its files as it saw them, under /w.
    const seen = (b: Buffer | null) => Buffer.from((b || Buffer.alloc(0)).toString('latin1').split(dir).join('/w'), 'latin1');
    const out = { stdout: seen(r.stdout), stderr: seen(r.stderr) };
    fs.writeFileSync(path.join(dir, 'stdout'), out.stdout);
    fs.writeFileSync(path.join(dir, 'stderr'), out.stderr);
    let status = r.error ? 'Internal Error' : r.signal ? 'Signalled' : r.status === 0 ? 'Accepted' : 'Nonzero Exit Status';
    let error: string | undefined = r.error ? String(r.error) : undefined;
    const files: Record<string, string> = {};
    const fileIds: Record<string, string> = {};
    const cached = new Set((cmd.copyOutCached || []).map((n: string) => n.replace(/\?$/, '')));
    if (!cached.has('stdout')) files.stdout = out.stdout.toString();
    if (!cached.has('stderr')) files.stderr = out.stderr.toString();
    const collect = (names: string[], keep: (name: string, p: string) => void) => {
        for (const raw of names || []) {
            const optional = raw.endsWith('?');
            const name = optional ? raw.slice(0, -1) : raw;
            const p = path.join(dir, name);
            if (fs.existsSync(p) && fs.statSync(p).isFile()) keep(name, p);
            else if (!optional) {
                status = 'File Error';
                error = `${name}: no such file`;
            }
        }
    };
    collect((cmd.copyOut || []).filter((n: string) => n !== 'stdout' && n !== 'stderr'), (n, p) => { files[n] = fs.readFileSync(p, 'utf-8'); });
    collect(cmd.copyOutCached || [], (n, p) => { fileIds[n] = cache(p); });
    fs.rmSync(dir, { recursive: true, force: true });
    return {
        status, exitStatus: r.signal ? os.constants.signals[r.signal] : (r.status ?? 0),
        error, time, runTime: time, memory: 0, files, fileIds,
    };
}

const client = {
    async run(req: any) { return req.cmd.map(runOne); },
    async getFile(fileId: string, dest?: string) {
        if (dest) { fs.copyFileSync(store.get(fileId)!, dest); return null as any; }
        return fs.readFileSync(store.get(fileId)!);
    },
    async deleteFile(fileId: string) {
        const p = store.get(fileId);
        if (p) fs.rmSync(p, { force: true });
        store.delete(fileId);
    },
    async listFiles() { return Object.fromEntries(store); },
    async version() { return { buildVersion: 'v1.8.0-local', goVersion: '', platform: '', os: '', copyOutOptional: true }; },
    async config() { return { runnerConfig: {}, fixSymlinkEscape: true }; },
    stream() { throw new Error('streams are not stubbed'); },
};

export default client;
