"""YAML and XML, read as the graders read them, and YAML written."""

import re

from .shared import Refused, shown


def load_yaml(source):
    """The YAML document in `source`, as the graders read it
    (yaml.safe_load)."""
    yaml = need_yaml(source.name)
    data = source.read()
    if data is None:
        raise Refused(f"{source.name}: not a readable regular file")
    try:
        return yaml.safe_load(data.decode("utf-8"))
    except UnicodeDecodeError as e:
        raise Refused(f"{source.name}: not UTF-8 (byte {e.start})")
    except yaml.YAMLError as e:
        raise Refused(f"{source.name}: not YAML that the graders read: " + shown(" ".join(str(e).split())))
    except RecursionError:
        raise Refused(f"{source.name}: nested too deep to be read")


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


# What may come before an XML file's root element and after its
# declaration: space, processing instructions, comments.
PROLOG_PART = re.compile(rb"\s+|<\?.*?\?>|<!--.*?-->", re.S)


def internal_subset(data, at):
    """Whether the DOCTYPE at `at` has an internal subset: a "[" before
    its closing ">", outside its quoted names."""
    quote = None
    for i in range(at + len(b"<!DOCTYPE"), len(data)):
        c = data[i:i + 1]
        if quote:
            quote = None if c == quote else quote
        elif c in (b"'", b'"'):
            quote = c
        elif c == b"[":
            return True
        elif c == b">":
            return False
    return True  # never closed: not XML


def load_xml(data, where):
    """The root element of the XML document `data` (bytes). A DOCTYPE with
    an internal subset, where entities are declared, is refused: neither
    FPS nor Polygon's problem.xml has one, and an entity can make a small
    file unpack into a huge one, or read another file. One that only
    names its DTD (FPS's "-//freeproblemset//..." line, which HUSTOJ's
    export writes) declares nothing, and the parser fetches nothing. Only
    the prolog is looked at, so a test whose text reads "<!DOCTYPE" is no
    reason."""
    import xml.etree.ElementTree as ET
    at = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    while True:
        m = PROLOG_PART.match(data, at)
        if not m or m.end() == at:
            break
        at = m.end()
    if data.startswith(b"<!DOCTYPE", at) and internal_subset(data, at):
        raise Refused(f"{where}: a DOCTYPE with declarations ([...]), which this format has no use for "
                      "(they may declare entities)")
    try:
        return ET.fromstring(data)
    except ET.ParseError as e:
        raise Refused(f"{where}: not XML that the graders read: {e}")
    except (ValueError, LookupError) as e:  # an encoding expat does not read (GBK, say)
        raise Refused(f"{where}: its encoding cannot be read here ({e}): save it as UTF-8")
    except RecursionError:
        raise Refused(f"{where}: nested too deep to be read")
