"""YAML and XML, read as the graders read them, and YAML written."""

import os

from .shared import Refused, shown


# What is read whole (an FPS file, problem.xml, a YAML file, CMS's gen/GEN,
# grader.properties) is refused past this many MiB (--max-file-size, which
# cli sets here): an FPS file takes some twelve times its size in memory to
# read.
MAX_FILE_MIB = 64


def check_size(size, where):
    if size > MAX_FILE_MIB * 2**20:
        raise Refused(f"{where}: {size} bytes, more than the {MAX_FILE_MIB} MiB this reads of a file read whole "
                      "(--max-file-size)")


def read_whole(source):
    """The bytes of `source`, a file read whole, within the cap."""
    if not source.regular():
        raise Refused(f"{source.name}: not a readable regular file")
    check_size(source.size(), source.name)
    data = source.read(MAX_FILE_MIB * 2**20 + 1)
    if data is None:
        raise Refused(f"{source.name}: not a readable regular file")
    check_size(len(data), source.name)  # it grew since
    return data


# What a metadata file may make. A YAML alias stands for the whole node it
# names: a file of a few KB whose subtasks alias one list of cases stands
# for millions of cases, each a test to look up and a line of the report.
# So every node is counted as composed, and the nodes that aliases stand
# for are counted without being expanded; past the cap the file is
# refused before anything is built of it. A real package's metadata has a
# few nodes per test (a Hydro case is 5); PyYAML composes some 35000 nodes
# a second. QUILLBRIDGE_MAX_YAML_NODES: the tests' way to lower the cap.
MAX_YAML_NODES = int(os.environ.get("QUILLBRIDGE_MAX_YAML_NODES") or 200000)
# Python converts no integer of more digits (sys.get_int_max_str_digits):
# no count, case or limit has so many, so the file is refused, naming it.
MAX_INT_DIGITS = 4300
INT_TAG = "tag:yaml.org,2002:int"


class TooMany(Exception):
    """Raised while composing: the file has more nodes than the cap."""


def load_yaml(source):
    """The YAML document in `source`, as the graders read it
    (yaml.safe_load), within the caps above."""
    yaml = need_yaml(source.name)
    data = read_whole(source)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Refused(f"{source.name}: not UTF-8 (byte {e.start})")

    class Loader(yaml.SafeLoader):
        composed = 0

        def compose_node(self, parent, index):
            self.composed += 1
            if self.composed > MAX_YAML_NODES:
                raise TooMany()
            return super().compose_node(parent, index)

    loader = Loader(text)
    try:
        node = loader.get_single_node()
        if node is None:
            return None
        bound(node, source.name)
        try:
            return loader.construct_document(node)
        except (ValueError, LookupError, AttributeError):
            # A scalar that its explicit tag cannot make (!!int "abc",
            # !!bool "x"): PyYAML raises the conversion's own error there.
            raise Refused(f"{source.name}: not YAML that the graders read: a value its tag (!!int, !!float, "
                          "!!bool, !!timestamp) cannot make")
    except TooMany:
        raise Refused(f"{source.name}: more than {MAX_YAML_NODES} YAML nodes, more than a test set's metadata has")
    except yaml.YAMLError as e:
        raise Refused(f"{source.name}: not YAML that the graders read: " + shown(" ".join(str(e).split())))
    except RecursionError:
        raise Refused(f"{source.name}: nested too deep to be read")
    finally:
        loader.dispose()


def bound(root, where):
    """Refused when the document, its aliases expanded, has more nodes than
    the cap, when a node contains itself, or when an integer has more
    digits than Python converts. Each node is visited once: an alias's
    size is its node's, counted again where it is used, not expanded."""
    sizes, open_ = {}, set()
    stack = [(root, False)]
    while stack:
        node, done = stack.pop()
        key = id(node)
        kids = children(node)
        if done:
            open_.discard(key)
            sizes[key] = 1 + sum(sizes[id(k)] for k in kids)
            if sizes[key] > MAX_YAML_NODES:
                raise Refused(f"{where}: its aliases make it more than {MAX_YAML_NODES} YAML nodes, more than a "
                              "test set's metadata has")
            continue
        if key in sizes:
            continue
        if key in open_:
            raise Refused(f"{where}: a YAML node that contains itself (through an alias)")
        if node.tag == INT_TAG and int_digits(node.value) > MAX_INT_DIGITS:
            raise Refused(f"{where}: line {node.start_mark.line + 1}: an integer of more digits than the "
                          f"{MAX_INT_DIGITS} Python converts")
        open_.add(key)
        stack.append((node, True))
        stack.extend((k, False) for k in kids if id(k) not in sizes)


def int_digits(text):
    """The most decimal digits the YAML integer `text` may have, found
    without converting it: PyYAML converts a hexadecimal one at no cost,
    but its value has up to 1.21 digits for each of its own, and the first
    message that prints it ends the run (binary, octal and base 60 have
    fewer digits than characters)."""
    if text.lstrip("+-").startswith("0x"):
        return (len(text) * 1205 + 999) // 1000
    return len(text)


def children(node):
    if isinstance(node.value, list):
        return [n for item in node.value for n in (item if isinstance(item, tuple) else (item,))]
    return []


def dump_yaml(header, data, where):
    """`header` (comment lines, each printable) and the mapping `data` as
    YAML, written by yaml.safe_dump so that no value can add a key."""
    yaml = need_yaml(where)
    text = yaml.safe_dump(data, default_flow_style=False, sort_keys=False, allow_unicode=True, width=1 << 16)
    return ("".join(f"# {line}\n" for line in header) + text).encode("utf-8")


def need_yaml(where):
    try:
        import yaml
    except ImportError:
        raise Refused(f"{where}: needs PyYAML to be read or written (Debian: apt-get install python3-yaml)")
    return yaml


class Prolog(Exception):
    """The parser reached the root element: the prolog is read."""


def load_xml(data, where):
    """The root element of the XML document `data` (bytes). A DOCTYPE with an
    internal subset, where entities are declared, is refused: an entity can
    make a small file unpack into a huge one, or read another file. A
    DOCTYPE that only names its DTD (FPS's own line, `<!DOCTYPE fps PUBLIC
    ...>`) declares nothing, and no DTD is read. The rule is applied to what
    the parser itself reads, in whatever encoding the file is."""
    import xml.etree.ElementTree as ET
    from xml.parsers import expat
    try:
        check_prolog(data, where)
        return ET.fromstring(data)
    except (ET.ParseError, expat.ExpatError) as e:
        raise Refused(f"{where}: not XML that the graders read: {e}")
    except (ValueError, LookupError) as e:  # an encoding expat does not read (GBK, say)
        raise Refused(f"{where}: its encoding cannot be read here ({e}): save it as UTF-8")
    except RecursionError:
        raise Refused(f"{where}: nested too deep to be read")


def check_prolog(data, where):
    from xml.parsers import expat
    parser = expat.ParserCreate()

    def doctype(name, system_id, public_id, has_internal_subset):
        if has_internal_subset:
            raise Refused(f"{where}: a DOCTYPE with declarations ([...]), which this format has no use for "
                          "(they may declare entities)")

    def entity(*_):
        raise Refused(f"{where}: a DOCTYPE with declarations ([...]), which this format has no use for "
                      "(they may declare entities)")

    def root(*_):
        raise Prolog()

    parser.StartDoctypeDeclHandler = doctype
    parser.EntityDeclHandler = entity
    parser.StartElementHandler = root
    try:
        parser.Parse(data, True)
    except Prolog:
        pass
