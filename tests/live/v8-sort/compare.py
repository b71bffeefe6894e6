#!/usr/bin/env python3
"""The Hydro reader's port of V8's Array.prototype.sort against Node's own,
on random arrays sorted by Hydro's case comparator (a.id - b.id) with NaN
ids among numbers: prints how many orders differ, exit 1 if any.

    compare.py [SEED] [ARRAYS]
"""

import json
import math
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from quillbridge_tests.hydro import v8_sort  # noqa: E402

NODE = """
const fs = require('fs');
const arrays = JSON.parse(fs.readFileSync(process.argv[1]));
const orders = arrays.map((ids) => ids.map((v, i) => ({ id: v === null ? NaN : v, i }))
  .sort((a, b) => a.id - b.id).map((x) => x.i));
process.stdout.write(JSON.stringify(orders));
"""


def arrays(seed, count):
    rng = random.Random(seed)
    for _ in range(count):
        n = rng.choice([rng.randint(0, 70), rng.randint(60, 300), rng.randint(1000, 1500)])
        shape = rng.random()
        ids = []
        for i in range(n):
            if rng.random() < 0.3:
                ids.append(None)  # NaN: +"in", the id Hydro gives a name like a.in3
            elif shape < 0.3:
                ids.append(rng.randint(0, 5))  # many equal ids
            elif shape < 0.6:
                ids.append(i + rng.randint(-3, 3))  # nearly sorted: long runs, galloping
            else:
                ids.append(rng.randint(0, 10**6))
        yield ids


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    given = list(arrays(seed, count))
    with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
        json.dump(given, f)
        f.flush()
        start = time.perf_counter()
        node = json.loads(subprocess.run(["node", "-e", NODE, f.name], capture_output=True, check=True).stdout)
        node_s = time.perf_counter() - start
    start = time.perf_counter()
    ours = [[i for _, i in v8_sort([(math.nan if v is None else v, i) for i, v in enumerate(ids)],
                                   lambda x, y: x[0] - y[0])] for ids in given]
    ours_s = time.perf_counter() - start
    differ = [len(ids) for ids, a, b in zip(given, ours, node) if a != b]
    print(f"{len(differ)} of {count} arrays ({sum(map(len, given))} items) sorted otherwise than Node "
          f"{subprocess.run(['node', '--version'], capture_output=True, text=True).stdout.strip()}"
          f"{': lengths ' + ' '.join(map(str, differ[:20])) if differ else ''}; "
          f"the port took {ours_s:.2f} s, Node {node_s:.2f} s")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
