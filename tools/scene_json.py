"""Small builders of the scene-file format shared by the interface-editing tools.

Ids hands out file-local ids counting up from just above `start`; comp builds one component;
component finds one on an object; write_checked writes a generated file, or under --check notes it;
edit_file_main is the command line of a tool that edits one shared file in place; check_option reads
the plain [--check] command line of a generator.
"""
import json
import os


class Ids:
    def __init__(self, start):
        self.next = start

    def __call__(self):
        self.next += 1
        return self.next


def comp(ids, type_, fields=None):
    c = {"type": type_, "id": ids()}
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
