// Stands in for simple-sandbox's startSandbox (judge-v3 imports it from
// 'simple-sandbox' and 'simple-sandbox/lib/index'): the command runs as a
// plain child process, with the sandbox's mounts (/sandbox/1, /sandbox/2,
// /tmp) mapped back to the directories judge-v3 mounted there. The rootfs's
// tools are this machine's: g++-8 is SYZOJ_GXX (default g++), and
// compile-script copies the source into the output directory and runs its
// command there, as the rootfs's script does. Result as simple-sandbox gives
// it: an exited process is status OK with its exit code, a signalled one is
// RuntimeError. No isolation: run only trusted programs.
import { spawnSync } from 'child_process';
import fs from 'fs';
import path from 'path';
import { SandboxStatus } from 'simple-sandbox/lib/interfaces';

const tools: Record<string, string> = { '/usr/bin/g++-8': process.env.SYZOJ_GXX || 'g++' };

export async function startSandbox(p: any) {
    const mounts = [...(p.mounts || [])].sort((a: any, b: any) => b.dst.length - a.dst.length);
    const host = (q: string) => {
        for (const m of mounts) if (q === m.dst || q.startsWith(`${m.dst}/`)) return m.src + q.slice(m.dst.length);
        return q;
    };
    const cwd = host(p.workingDirectory);
    const file = (f: any, flags: string) => (typeof f === 'string' ? fs.openSync(path.resolve(cwd, host(f)), flags) : f == null ? 'ignore' : f);
    const stdio: any[] = [file(p.stdin, 'r'), file(p.stdout, 'w'), file(p.stderr, 'w')];
    const env = Object.fromEntries((p.environments || []).map((kv: string) => [kv.slice(0, kv.indexOf('=')), kv.slice(kv.indexOf('=') + 1)]));
    let exe = tools[p.executable] || host(p.executable);
    let args = (p.parameters || []).slice(1).map(host);
    if (p.executable === '/usr/bin/compile-script') {
        const [src, out, cmd] = args;
        fs.copyFileSync(src, path.join(out, path.basename(src)));
        exe = '/bin/sh';
        args = ['-c', cmd];
    }
    const started = process.hrtime.bigint();
    const r = spawnSync(exe, args, { cwd, env, stdio, timeout: p.time * 3 });
    const time = Number(process.hrtime.bigint() - started);
    for (const f of stdio) if (typeof f === 'number') fs.closeSync(f);
    if (r.error) console.error(`stub-sandbox: ${exe}: ${r.error}`);
    const result = r.error
        ? { status: SandboxStatus.Unknown, code: -1, time, memory: 0 }
        : r.signal
            ? { status: SandboxStatus.RuntimeError, code: require('os').constants.signals[r.signal], time, memory: 0 }
            : { status: SandboxStatus.OK, code: r.status, time, memory: 0 };
    return { waitForStop: async () => result, stop() { } };
}
