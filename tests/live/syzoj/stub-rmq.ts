// The daemon's RabbitMQ client: a task goes straight to the runner's own
// handlers (runner/index.ts's dispatch) and its reply comes back through
// msgpack, as over the queue; a runner error rejects with its text.
import msgpack = require('msgpack-lite');
import { RPCTaskType } from 'judge-v3/src/interfaces';
import { compile } from 'judge-v3/src/runner/compile';
import { judgeStandard } from 'judge-v3/src/runner/judge';

export async function connect() { }
export async function disconnect() { }
export async function runTask(task: any, _priority: number, started?: () => void) {
    const t = msgpack.decode(msgpack.encode(task));
    if (started) started();
    try {
        const r = t.type === RPCTaskType.Compile ? await compile(t.task) : await judgeStandard(t.task);
        return msgpack.decode(msgpack.encode(r));
    } catch (e) {
        throw new Error(String(e));
    }
}
