#!/usr/bin/env python3
"""Places the level interface's toast apart from the task sentence.

    tools/hud_layout.py [--check]

What it edits in assets/templates/IngameUI.json (only this, so it can be re-run after a merge or after
another tool rewrote the file): the position of the object "ToastLabel" (the "+1 RAGE!" line shown
when a charge is picked up). The task sentence stands at 340 above the centre, 60 high; the toast,
100 high, goes below it at 220, where it covers neither the sentence nor the task counters at the
left edge.

--check: change nothing; exit 1 when the file would change.
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
UI_PATH = ROOT / "assets" / "templates" / "IngameUI.json"
TOAST_POSITION = [0, 220, 0]


def edit_ingame_ui(doc):
    def walk(o):
        if o.get("name") == "ToastLabel":
            o["position"] = list(TOAST_POSITION)
            return True
        return any([walk(c) for c in o.get("children", [])])

    if not any([walk(o) for o in doc["objects"]]):
        raise SystemExit("hud_layout.py: no ToastLabel in IngameUI.json")
    return doc


def dump(data, like):
    """JSON text in the layout of `like` (the file's current text) where one of ours reproduces it."""
    original = json.loads(like)
    for indent in (2, 1, 4):
        for end in ("\n", ""):
            if json.dumps(original, indent=indent) + end == like:
                return json.dumps(data, indent=indent) + end
    return json.dumps(data, indent=2) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; exit 1 when the file would change")
    args = parser.parse_args()

    current = UI_PATH.read_text()
    out = dump(edit_ingame_ui(json.loads(current)), current)
    if out == current:
        return 0
    if args.check:
        print(f"would change {UI_PATH.relative_to(ROOT)}")
        return 1
    UI_PATH.write_text(out)
    print(f"wrote {UI_PATH.relative_to(ROOT)}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
