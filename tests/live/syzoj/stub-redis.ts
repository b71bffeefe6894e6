// One in-memory store for the daemon's and the runner's Redis (compiled
// binaries and their metadata, compile locks), as the shared Redis is.
const store = new Map<string, Buffer>();
export async function put(name: string, content: Buffer) { store.set(name, content); }
export async function get(name: string) { return store.get(name) ?? null; }
export async function checkBinaryExistance(name: string) { return store.has(`${name}-meta`); }
export async function getCompileLock() { return async () => { }; }
