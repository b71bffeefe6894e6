// posix.getpwnam, which the runner uses to hand directories to the sandbox
// user: here every directory stays this user's.
export function getpwnam() { return { uid: process.getuid!(), gid: process.getgid!() }; }
