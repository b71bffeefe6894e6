"""quillbridge's setter tools, check-tests and export, as one package.

Modules:
  config       the values the build writes into its copies (version, paths)
  shared       what every other module shares: the task's file names,
               Refused, output (say, note), names (shown, natural,
               counted, numbered)
  sources      a test's files: Source, in a folder, an archive, memory
  pairing      Test, and pair(), which makes tests of a layout's files
  trees        Folder and FileTree: the trees tests are read from
  yaml_xml     load_yaml, dump_yaml, load_xml
  archive      the .zip reader: a bounded, streamed tree over a zip file
  package      the package writer (Package) and the .zip writer
  find         the walk over the PATHs: links, loops, every real folder
               once, which layout reads which folder, duplicates
  legacy, kattis, cms, kilonova, hydro, syzoj, hustoj, polygon
               one module per layout: how it is read and how it is written
  selfcheck    each test's reference graded against itself by the checker
  sandbox      one run of a solution on a test, isolated by bubblewrap and
               the build's sandbox-launcher (or by its limits alone), then
               graded where the solution never was
  cli          the command line both programs share
  check_tests, export
               the two programs' command lines (tools/check-tests,
               which the build writes under both names, starts them)

A layout module is found by its name in LAYOUTS below (the module
quillbridge_tests.NAME), and exposes:

  NAME: str
      the layout's name, as `export --to NAME` takes it ("kattis").
  MARKS: str
      what makes a folder one of its packages, in words, for messages
      ("problem.yaml, domjudge-problem.ini, data/secret/ or data/sample/").
  GRADERS: tuple of str (writers only; optional)
      the graders that import the format, as people name them
      ("DOMjudge"), so that `export --to domjudge` can point to it.
  claims(folder) -> bool
      whether `folder` (a trees.Folder) is the top of one of its packages.
      Every layout is asked of every folder the search reaches; more than
      one may claim a folder.
  read(folder) -> (tests, owned)
      the tests of the package at `folder`: a list of pairing.Test, in the
      order they are to be checked. A test is Test(name, inp, ref) with
      inp and ref Sources (folder.file(NAME)); a faulty one carries
      `missing`, the reason it cannot be graded (pairing.pair() makes tests
      from {key: [inputs, references]}, with the "no input" / "no
      reference" / two-files-for-one-role faults). `owned` is the set of
      the names of `folder`'s subfolders that it read (the search goes on
      into the others), or shared.ALL when it read the whole subtree
      (such a layout may not share a folder with another one). It raises
      shared.Refused("PATH: cause") for a package its grader refuses as
      a whole, and may print a warning with shared.note("PATH: ..."). It
      reads through `folder` only, so that links, loops, unreadable folders and
      archives are handled once, in trees, archive and find:
        folder.name                      how reports name it
        folder.entries()                 {name: "dir" | "file" | "other"}
        folder.has_dir(*names)           whether folder/names... is a folder
        folder.child(name)               a subfolder, as a Folder
        folder.file(name)                a file, as a sources.Source
        folder.shown_path(*names)        how reports name folder/names...
        folder.walk(skip=())             it and every folder below it, each
                                         real folder once, but those named
                                         in `skip`
        folder.finder.enter(subfolder)   before reading a subfolder that
                                         walk() does not yield (False: read
                                         already)
        yaml_xml.load_yaml(source)       a YAML file, as yaml.safe_load
  write(package, tests, options) -> [(test, exported name)]
      writes the paired `tests` (in their order) into `package`, a
      package.Package (package.put(name, source=SOURCE | data=BYTES,
      executable=False)); `options` has time_limit (seconds, float),
      memory_limit (MiB, int), licence, rights_owner, uuid (None or a
      UUID), and sources: sources.checker (the legacy checker's path),
      sources.single(NAME) (a single-file source's path, such as
      "checker-cms.cpp"), sources.cms_binary(). Metadata goes through
      yaml_xml.dump_yaml() (YAML), shared.shown() (a test's name,
      escaped for one line) and shared.numbered() (tests numbered to one
      width). Returns the mapping export prints. A read-only layout sets
      `write = None`; export then does not offer it.
  OUTPUT: str
      export's default --output for it.
  packing(output) -> package.FOLDER | package.ZIP | package.FILE
      how export writes the package for that --output: a folder, a .zip,
      or one file (a layout with SUFFIX below).
  check_output(output) -> str or None
      why that --output cannot take the package (None when it can).
  short_name_note(output) -> str or None   (optional)
      a note for standard error about that --output's name.
  SUFFIX, read_file(path, max_size_mib, refused) -> tests   (optional)
      for a layout whose package is one file, not a folder (HUSTOJ's FPS
      .xml): a PATH ending in SUFFIX is read by read_file, as a .zip is by
      the archive reader; its claims() is then always False. A file of
      several tasks (FPS's items) gives each task that its grader refuses
      to refused(Refused(...)) and reads the others. Its packing()
      returns package.FILE: its write() puts one file, the whole package.
  UNMARKED_ZIP: bool   (optional)
      True for the one layout whose package needs no mark (Kilonova's): a
      .zip in which no layout claims a folder is read by its read() from
      the archive's top.
  read_unmarked(folder) -> (tests, owned) or None   (optional)
      the tests that its grader finds in a folder that no layout claims
      (SYZOJ's test data without data.yml), or None where it finds none.

A new layout is one more module in this folder and its name in LAYOUTS;
the build copies and installs every module of the folder.
"""

import importlib

# The order is the order in which a folder's layouts are asked, and the
# order of `export --to`'s list.
LAYOUTS = ["legacy", "kattis", "cms", "kilonova", "hydro", "syzoj", "hustoj", "polygon"]


def layout(name):
    """The layout module NAME."""
    return importlib.import_module(__name__ + "." + name)


def layouts():
    return [layout(name) for name in LAYOUTS]
