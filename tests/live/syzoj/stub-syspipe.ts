// syspipe (a native module) makes the pipes of interaction problems, which
// the driver does not judge.
export function pipe(): never { throw new Error('syspipe is not stubbed: interaction problems are not driven'); }
