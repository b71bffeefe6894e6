"""A test, and how a layout's files are paired into tests."""

from .shared import natural


class Test:
    """One test: its input and its reference (Sources; either may be
    None), the name reports give it, and, when it cannot be graded, why
    (`missing`)."""

    def __init__(self, name, inp, ref, missing=None):
        self.name, self.inp, self.ref, self.missing = name, inp, ref, missing

    def paired(self):
        """Why it cannot be exported (it lacks a file), or None."""
        if self.missing:
            return self.missing
        for source in (self.inp, self.ref):
            if not source.regular():
                return f"{source.basename()} is missing"
        return None


def pair(found, inp_name, ref_name):
    """Tests from found: {key: [inputs, references]} (lists of Sources), in
    the natural order of their keys. A key with two files for one role is
    a faulty test."""
    tests = []
    for key in sorted(found, key=natural):
        inps, refs = found[key]
        name = (inps or refs)[0].name
        if len(inps) > 1 or len(refs) > 1:
            role, many = ("input", inps) if len(inps) > 1 else ("reference", refs)
            files = " and ".join(s.basename() for s in many)
            tests.append(Test(name, None, None, f"two files for its {role}: {files}"))
        elif inps and refs:
            tests.append(Test(name, inps[0], refs[0]))
        elif inps:
            tests.append(Test(name, inps[0], None, f"no reference: {ref_name(key)} is missing"))
        else:
            tests.append(Test(name, None, refs[0], f"no input: {inp_name(key)} is missing"))
    return tests
