"""Small builders of the scene-file format shared by the content generators.

Ids hands out file-local ids counting up; obj builds one object and comp one component; component
finds one on an object; write_checked writes a generated file, or under --check notes it;
edit_file_main is the command line of a tool that edits one shared file in place; check_option reads
the plain [--check] command line of a generator.
"""
import json
import os


class Ids:
    """Ids(after) hands out after + 1, after + 2, ...; Ids(first=n) hands out n, n + 1, ..."""

    def __init__(self, after=None, first=None):
        assert (after is None) != (first is None), "give where the ids start: after=... or first=..."
        self.next = after if first is None else first - 1

    def __call__(self):
        self.next += 1
        return self.next


def _as_list(value):
    return value if isinstance(value, list) else list(value)


def obj(ids, name, components=None, children=None, position=None, rotation=None, scale=None, active=True,
        tag=None, layer=None, object_id=None):
    """One object; the fields left at their defaults are not written."""
    o = {"id": object_id if object_id is not None else ids(), "name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = _as_list(position)
    if rotation is not None:
        o["rotation"] = _as_list(rotation)
    if scale is not None:
        o["scale"] = _as_list(scale)
    if components:
        o["components"] = _as_list(components)
    if children:
        o["children"] = _as_list(children)
    return o


def comp(ids, type_, fields=None, enabled=True):
    c = {"type": type_, "id": ids()}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def component(o, type_):
    """The first component of that type on object `o`, or None."""
    return next((c for c in o.get("components", []) if c["type"] == type_), None)


def write_checked(path, doc, check, root):
    """Writes `doc` as indented JSON unless the file already holds exactly that text. `check` is a
    dict {"on": bool, "changed": [paths]}: while on, a file that would change is only noted."""
    text = json.dumps(doc, indent=2) + "\n"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    if check["on"]:
        check["changed"].append(path)
        print(f"would change {os.path.relpath(path, root)}")
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def dump_like(data, like):
    """JSON text in the layout of `like` (the file's current text) where one of ours reproduces it."""
    original = json.loads(like)
    for indent in (2, 1, 4):
        for end in ("\n", ""):
            if json.dumps(original, indent=indent) + end == like:
                return json.dumps(data, indent=indent) + end
    return json.dumps(data, indent=2) + "\n"


def edit_file_main(path, edit, root, description):
    """The command line of a tool that edits one shared JSON file in place with `edit(doc) -> doc`:
    --check changes nothing and exits 1 when the file would change."""
    import argparse
    import sys
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--check", action="store_true", help="change nothing; exit 1 when the file would change")
    args = parser.parse_args()
    current = path.read_text()
    out = dump_like(edit(json.loads(current)), current)
    if out == current:
        return 0
    if args.check:
        print(f"would change {path.relative_to(root)}")
        return 1
    path.write_text(out)
    print(f"wrote {path.relative_to(root)}", file=sys.stderr)
    return 0


def check_option(argv, tool, doc):
    """True for --check, False for nothing; --help prints the usage and `doc` and exits 0; anything
    else exits 2 with a one-line reason."""
    import sys
    check = False
    for arg in argv:
        if arg in ("-h", "--help"):
            print(f"usage: {tool} [--check]")
            print(doc.strip())
            sys.exit(0)
        if arg != "--check":
            print(f"{tool}: unknown option {arg}", file=sys.stderr)
            sys.exit(2)
        check = True
    return check
