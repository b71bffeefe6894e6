"""quillbridge's setter tools, check-tests and export, as one package.

Modules:
  config       the values the build writes into its copies (version, paths)
  core         what every other module shares: errors, output, names,
               the trees tests are read from, Test, the package writer
  archive      the .zip reader: a bounded, streamed tree over a zip file
  find         the walk over the PATHs: links, loops, every real folder
               once, which layout reads which folder, duplicates
  legacy, kattis, cms, kilonova
               one module per layout: how it is read and how it is written
  selfcheck    each test's reference graded against itself by the checker
  cli          the command line both programs share
  check_tests, export
               the two programs' command lines (tools/check-tests and
               tools/export start them)

A layout module is found by its name in LAYOUTS below, and exposes:

  NAME: str
      the layout's name, as `export --to NAME` takes it ("kattis").
  MARKS: str
      what makes a folder one of its packages, in words, for messages
      ("problem.yaml, domjudge-problem.ini, data/secret/ or data/sample/").
  claims(folder) -> bool
      whether `folder` (a core.Folder) is the top of one of its packages.
  read(folder) -> (tests, owned)
      the tests of the package at `folder`: a list of core.Test (a faulty
      one carries `missing`, the reason it cannot be graded), and `owned`,
      the names of `folder`'s subfolders that it read (the walk goes on
      into the others), or core.ALL when it read the whole subtree. It
      raises core.Refused("PATH: cause") for a package its grader refuses
      as a whole. It reads through `folder` only (folder.entries(),
      folder.child(name), folder.file(name), folder.walk(skip)), so that
      links, loops, unreadable folders and archives are handled once, in
      core and find.
  write(package, tests, options) -> [(test, exported name)]
      writes the paired `tests` (in their order) into `package`, a
      core.Package (package.put(name, source=SOURCE | data=BYTES,
      executable=False)); `options` has time_limit (seconds, float),
      memory_limit (MiB, int), licence, rights_owner, uuid (None or a
      UUID), and sources: sources.checker (the legacy checker's path),
      sources.single(NAME) (a single-file source's path),
      sources.cms_binary(). Returns the mapping export prints.
  OUTPUT: str
      export's default --output for it.
  zipped(output) -> bool
      whether export writes the package as a .zip for that --output.
  check_output(output) -> str or None
      why that --output cannot take the package (None when it can).

A layout with no writer (read only) sets `write = None`; export then
offers it not. A new layout is one more module and one more name in
LAYOUTS; the build installs every module of this folder.
"""

import importlib

# The order is the order in which a folder's layouts are asked, and the
# order of `export --to`'s list.
LAYOUTS = ["legacy", "kattis", "cms", "kilonova"]


def layout(name):
    """The layout module NAME."""
    return importlib.import_module(__name__ + "." + name)


def layouts():
    return [layout(name) for name in LAYOUTS]
