"""The values the build writes into its copies of this package; the
source copy has none (VERSION starts with @) and runs the build's checker.

Paths are relative to the folder of the program that was started
(build/check-tests, bin/quillbridge-export, ...).
"""

VERSION = "@PROJECT_VERSION@"
CHECKER = "@TOOL_CHECKER@"
CHECKER_CMS = "@TOOL_CHECKER_CMS@"
SINGLE_DIR = "@TOOL_SINGLE_DIR@"
LAUNCHER = "@TOOL_LAUNCHER@"
CONFIGURED = not VERSION.startswith("@")
