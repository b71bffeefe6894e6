#!/usr/bin/env python3
"""The Debian package, taken apart: cpack makes it from the build tree into a
temporary directory, dpkg-deb unpacks it there (nothing is installed on the
machine), and the unpacked programs grade the sample test.

    package_test.py --cpack CPACK --config CPackConfig.cmake --dpkg-deb DPKG_DEB
                    --version VERSION --arch ARCH --examples DIR --docs DIR --tools DIR [--static]
                    [--lintian LINTIAN] [--cmake CMAKE]

With --cmake, the build is also installed under a prefix of its own (cmake
--install --prefix), whose man pages must name the paths under it.

Where lintian is given, the package must pass `lintian --pedantic` with no
error and no warning: only the overrides it carries, each with its reason.
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

PACKAGE = "quillbridge-checker"

# Everything the package holds, under /usr. A file missing, one too many, or
# a program under its build name is a fault.
ADAPTERS = ["checker-cms", "checker-kilonova", "checker-kattis", "checker-testlib", "checker-infoarena",
            "checker-ejudge", "checker-hustoj", "checker-lemon", "checker-syzoj"]
COMPILED = ["checker", "checker-explain"] + ADAPTERS
PROGRAMS = [f"quillbridge-{p}" for p in COMPILED + ["check-tests", "export", "run-solutions"]]
SINGLE_FILES = [f"{p}.cpp" for p in COMPILED]
# run-solutions' sandbox launcher: internal, beside the tools' package,
# not in a bin directory (so without a man page).
LAUNCHER = f"./usr/libexec/{PACKAGE}/sandbox-launcher"
# The licence once, as copyright; a native package's changelog.gz.
DOCS = ["README.md", "CHANGELOG.md", "copyright", "changelog.gz"]
MAN_DIR = "./usr/share/man/man1"
OVERRIDES = f"./usr/share/lintian/overrides/{PACKAGE}"
# The programs that answer --version; each gives its installed name in it.
VERSIONED = [f"quillbridge-{p}" for p in ["checker-explain", "check-tests", "export", "run-solutions"] + ADAPTERS]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def run(argv, cwd=None):
    return subprocess.run(argv, cwd=cwd, capture_output=True, timeout=120)


def expected_entries(docs, tools, static):
    files = {f"./usr/bin/{p}": "-rwxr-xr-x" for p in PROGRAMS}
    files[LAUNCHER] = "-rwxr-xr-x"
    # check-tests' and export's package, every module of it, and no bytecode.
    modules = os.path.join(tools, "quillbridge_tests")
    files.update({f"./usr/share/{PACKAGE}/python/quillbridge_tests/{m}": "-rw-r--r--"
                  for m in os.listdir(modules) if m.endswith(".py")})
    files.update({f"{MAN_DIR}/{p}.1.gz": "-rw-r--r--" for p in PROGRAMS})
    files.update({f"./usr/share/{PACKAGE}/{f}": "-rw-r--r--" for f in SINGLE_FILES})
    files.update({f"./usr/share/doc/{PACKAGE}/{d}": "-rw-r--r--" for d in DOCS})
    files.update({f"./usr/share/doc/{PACKAGE}/docs/{d}": "-rw-r--r--"
                  for d in os.listdir(docs) if d.endswith(".md")})
    if static:
        files[OVERRIDES] = "-rw-r--r--"
    dirs = set()
    for path in files:
        parent = os.path.dirname(path)
        while parent != ".":
            dirs.add(parent + "/")
            parent = os.path.dirname(parent)
    files.update({d: "drwxr-xr-x" for d in dirs})
    return files


def listed_entries(dpkg_deb, deb):
    """{path: mode} from dpkg-deb -c, owners checked on the way."""
    listing = run([dpkg_deb, "-c", deb])
    check(listing.returncode == 0, f"dpkg-deb -c failed: {listing.stderr.decode()}")
    entries = {}
    for line in listing.stdout.decode().splitlines():
        fields = line.split(None, 5)
        mode, owner, path = fields[0], fields[1], fields[5]
        check(owner == "root/root", f"{path} is owned by {owner}, not root/root")
        entries[path] = mode
    return entries


def grade(program, example, scratch, want):
    test = os.path.join(scratch, os.path.basename(example))
    shutil.copytree(example, test)
    r = run([program], cwd=test)
    check((r.stdout, r.returncode, r.stderr) == (want.encode(), 0, b""),
          f"{program} in {os.path.basename(example)}: stdout {r.stdout!r} status {r.returncode} "
          f"stderr {r.stderr!r}, want {want!r} status 0 and no stderr")
    return test


def man_pages_name_their_prefix(root, prefix, where):
    """Every path that a man page installed under `prefix` (found under
    `root`, where the package was unpacked) names is a file installed there,
    none is under another prefix, and no placeholder is left."""
    pages = os.path.join(root + prefix, "share", "man", "man1")
    named = 0
    for page in sorted(os.listdir(pages)):
        with gzip.open(os.path.join(pages, page), "rt") as f:
            text = f.read()
        left = re.findall(r"@[A-Z_]+@", text)
        check(not left, f"{where}: {page} still holds {left}")
        for path in re.findall(r"(?<![\w.])/(?:usr|home|tmp|opt)/[^\s,]+", text):
            inside = path.startswith(prefix + "/")
            check(inside, f"{where}: {page} names {path}, which is not under {prefix}")
            check(not inside or os.path.isfile(root + path), f"{where}: {page} names {path}, which is not installed")
            named += 1
    check(named > 0, f"{where}: no man page names an installed path")


def lint(lintian, deb, static):
    """No error and no warning (pedantic, info and experimental tags shown
    too); a static build's one override used, a dynamic build's none."""
    # The tags are judged here: lintian fails a run that shows overrides.
    r = run([lintian, "--pedantic", "--display-info", "--display-experimental", "--show-overrides",
             "--fail-on", "none", deb])
    lines = r.stdout.decode().splitlines()
    tags = [line for line in lines if re.match(r"^[EW]: ", line)]
    check(r.returncode == 0 and not tags,
          f"lintian (status {r.returncode}): " + "\n".join(tags + [r.stderr.decode()]))
    overridden = [line for line in lines if line.startswith("O: ")]
    if static:
        check(overridden and all(line.split()[2] == "statically-linked-binary" for line in overridden),
              f"lintian overrides used: {overridden}, want statically-linked-binary only")
    else:
        check(not overridden, f"lintian overrides used in a dynamic build's package: {overridden}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--dpkg-deb", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--arch", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--docs", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--static", action="store_true")
    parser.add_argument("--lintian")
    parser.add_argument("--cmake")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="package-test-") as tmp:
        made = run([args.cpack, "--config", args.config, "-G", "DEB", "-B", os.path.join(tmp, "out")])
        if made.returncode != 0:
            print(made.stdout.decode() + made.stderr.decode(), file=sys.stderr)
            print("cpack failed", file=sys.stderr)
            return 1
        debs = [f for f in os.listdir(os.path.join(tmp, "out")) if f.endswith(".deb")]
        name = f"{PACKAGE}_{args.version}_{args.arch}.deb"
        if not check(debs == [name], f"cpack made {debs}, want [{name!r}]"):
            print("\n".join(failures), file=sys.stderr)
            return 1
        deb = os.path.join(tmp, "out", name)

        fields = {}
        for field in ("Package", "Version", "Architecture", "Maintainer", "Depends", "Description"):
            r = run([args.dpkg_deb, "-f", deb, field])
            fields[field] = r.stdout.decode().rstrip("\n")
        check(fields["Package"] == PACKAGE, f"Package: {fields['Package']!r}")
        check(fields["Version"] == args.version, f"Version: {fields['Version']!r}, want {args.version!r}")
        check(fields["Architecture"] == args.arch, f"Architecture: {fields['Architecture']!r}")
        check(re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", fields["Maintainer"]) is not None,
              f"Maintainer: {fields['Maintainer']!r} is not 'name <address>'")
        description = fields["Description"].split("\n")
        check(description[0] == "output checker of the contest task quillbridge" and len(description) > 1
              and all(line.startswith(" ") and len(line) <= 80 for line in description[1:]),
              f"Description: {fields['Description']!r}")
        depends = [d.strip() for d in fields["Depends"].split(",") if d.strip()]
        tools = ["python3 (>= 3.7)", "python3-yaml (>= 5.1)", "bubblewrap"]
        for need in tools:
            check(need in depends, f"Depends: {fields['Depends']!r} lacks {need}, which the setter's tools need")
        if args.static:
            check(depends == tools,
                  f"Depends: {fields['Depends']!r}; the static programs need nothing but the tools' Python and "
                  "bubblewrap")

        want, got = expected_entries(args.docs, args.tools, args.static), listed_entries(args.dpkg_deb, deb)
        # Whatever else the lists say: every program its man page, and no
        # man page without its program.
        programs = {os.path.basename(p) for p in got if p.startswith("./usr/bin/") and not p.endswith("/")}
        pages = {os.path.basename(p)[:-len(".1.gz")] for p in got if p.startswith(MAN_DIR + "/")
                 and p.endswith(".1.gz")}
        for program in sorted(programs - pages):
            check(False, f"{program} has no man page in the package (man/NAME.1 in the source)")
        for page in sorted(pages - programs):
            check(False, f"the man page {page}.1 names no program of the package")
        for path in sorted(set(want) - set(got)):
            check(False, f"the package lacks {path}")
        for path in sorted(set(got) - set(want)):
            check(False, f"the package has {path}, which it should not")
        for path in sorted(set(want) & set(got)):
            check(got[path] == want[path], f"{path} has mode {got[path]}, want {want[path]}")

        root = os.path.join(tmp, "root")
        unpacked = run([args.dpkg_deb, "-x", deb, root])
        check(unpacked.returncode == 0, f"dpkg-deb -x failed: {unpacked.stderr.decode()}")
        man_pages_name_their_prefix(root, "/usr", "the package")
        if args.cmake:
            prefix = os.path.join(tmp, "prefix")
            r = run([args.cmake, "--install", os.path.dirname(os.path.abspath(args.config)), "--prefix", prefix])
            if check(r.returncode == 0, f"cmake --install --prefix {prefix}: {r.stderr.decode()}"):
                man_pages_name_their_prefix("", prefix, "cmake --install --prefix")
        bin_dir = os.path.join(root, "usr", "bin")
        checker = os.path.join(bin_dir, "quillbridge-checker")
        scratch = os.path.join(tmp, "tests")
        os.mkdir(scratch)
        sample = grade(checker, os.path.join(args.examples, "sample"), scratch, "10 Corect!!!")
        grade(checker, os.path.join(args.examples, "wrong-answer"), scratch, "0 Gresit!")
        with open(checker, "rb") as f:
            tag = f"quillbridge-checker {args.version}".encode()
            check(tag in f.read(), f"the packaged checker does not carry {tag!r}")

        for program in VERSIONED:
            r = run([os.path.join(bin_dir, program), "--version"])
            line = f"{program} quillbridge-checker {args.version}\n".encode()
            check((r.stdout, r.returncode) == (line, 0),
                  f"{program} --version: {r.stdout!r} status {r.returncode}, want {line!r}")

        if args.lintian:
            lint(args.lintian, deb, args.static)

        # check-tests grades with the checker beside it, the unpacked one.
        check_tests = os.path.join(bin_dir, "quillbridge-check-tests")
        r = run([check_tests, sample])
        check((r.stdout, r.returncode) == (b"1 test checked, 1 pass, 0 faulty\n", 0),
              f"quillbridge-check-tests: stdout {r.stdout!r} stderr {r.stderr!r} status {r.returncode}")

        # export puts in the installed single-file source and static adapter.
        share = os.path.join(root, "usr", "share", PACKAGE)
        for fmt, inside, installed in (("kattis", "output_validators/quillbridge/checker-kattis.cpp",
                                        os.path.join(share, "checker-kattis.cpp")),
                                       ("cms", "check/checker", os.path.join(bin_dir, "quillbridge-checker-cms"))):
            output = os.path.join(tmp, "export-" + fmt)
            r = run([os.path.join(bin_dir, "quillbridge-export"), "--to", fmt, "--output", output, sample])
            check(r.returncode == 0, f"quillbridge-export --to {fmt}: stderr {r.stderr!r} status {r.returncode}")
            if r.returncode == 0:
                with open(os.path.join(output, inside), "rb") as f, open(installed, "rb") as g:
                    check(f.read() == g.read(), f"quillbridge-export --to {fmt}: {inside} is not {installed}")

        # run-solutions runs the example package's submissions through the
        # unpacked sandbox launcher and checker (without bubblewrap, which
        # the package depends on but this test does not install, with the
        # launcher's limits alone).
        kattis = os.path.join(args.examples, "kattis")
        alone = [] if shutil.which("bwrap") else ["--sandbox", "none"]
        r = run([os.path.join(bin_dir, "quillbridge-run-solutions"), kattis] + alone)
        check(r.returncode == 0 and r.stdout.count(b": ok;") == 5,
              f"quillbridge-run-solutions {kattis}: stdout {r.stdout!r} stderr {r.stderr!r} status {r.returncode}")

        os.rename(checker, checker + ".away")
        r = run([check_tests, sample])
        check(r.returncode == 2 and f"no checker at {os.path.realpath(checker)}".encode() in r.stderr,
              f"quillbridge-check-tests without the checker beside it: stderr {r.stderr!r} "
              f"status {r.returncode}, want it to name {checker}")

    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
