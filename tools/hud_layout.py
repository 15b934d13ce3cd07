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
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scene_json import edit_file_main  # noqa: E402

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


def main():
    return edit_file_main(UI_PATH, edit_ingame_ui, ROOT, __doc__.split("\n")[0])


if __name__ == "__main__":
    sys.exit(main())
