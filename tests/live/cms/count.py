#!/usr/bin/env python3
"""CMS's own count of an Italian-format task's tests: the part of
ItalianYamlLoader.get_task (cmscontrib/loaders/italy_yaml.py) that takes
n_input from task.yaml and gen/GEN, cut out of the checkout at run time
(from "# Override score_type" to "# If output_only") and run on each TASK
with task.yaml's own keys. Prints the count and the score type, or what
the loader raised, which refuses the task.

    count.py CMS_CHECKOUT TASK...
"""

import os
import sys
import textwrap
import types

import yaml

checkout, tasks = sys.argv[1], sys.argv[2:]
with open(os.path.join(checkout, "cmscontrib", "loaders", "italy_yaml.py"), encoding="utf-8") as f:
    lines = f.read().splitlines()
start = next(i for i, line in enumerate(lines) if "# Override score_type if explicitly specified" in line)
end = next(i for i in range(start, len(lines)) if "# If output_only is set" in lines[i])
code = compile(textwrap.dedent("\n".join(lines[start:end])), "italy_yaml.py (get_task)", "exec")


class Log:
    def info(self, *args):
        pass

    warning = info


def load(conf, args, key):
    args[key] = conf[key]


for task in tasks:
    with open(os.path.join(task, "task.yaml"), encoding="utf-8") as f:
        conf = yaml.safe_load(f)
    scope = {"conf": conf, "self": types.SimpleNamespace(path=task), "args": {}, "os": os, "logger": Log(),
             "load": load}
    try:
        exec(code, scope)
        print(f"{task}: n_input {scope['n_input']}, score_type {scope['args'].get('score_type')}")
    except Exception as e:
        print(f"{task}: refused: {type(e).__name__}: {e}")
