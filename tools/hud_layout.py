#!/usr/bin/env python3
"""Lays out the level's HUD and writes the steering hint.

    tools/hud_layout.py [--check]

What it edits in assets/templates/IngameUI.json (only the HUD's own objects, so it can be re-run after
a merge or after another tool rewrote its windows there):
  - the canvas fits the 1920 x 1080 reference inside any screen (screenMatchMode Expand), and the HUD's
    elements sit under the object "SafeArea" (the screen's safe area), each anchored to the edge or
    corner it belongs to, so from 4:3 to 21:9 and on portrait phones nothing leaves the screen; a
    portrait screen fits the 1280 x 1920 reference instead (the same layout about half as large again
    as the landscape one would be there, every window still inside; the hint's canvas too) (the
    lootbox button stays under the root, where tools/loot_content.py finds it, anchored with a margin);
  - the ability buttons show the current monster's pictures (picture switchers, BtnAbility0 / 1);
  - the rads counter has its icon, the clock's enemy count (after time-out) its enemy icon; the frame
    counter its counting component;
  - the boss bar stands below the task sentence, with a frame and the boss's name;
  - the pick-up toast has a backdrop, switched-on pictures, and appears and leaves by its animator;
  - the goal arrow at the safe area's edge (UIGoalArrow), toward the nearest goal out of view.
  - the game's look on every panel, button and text of the file (tools/ui_skin.py; its additions take
    free ids from 79001 up).
What it writes: assets/templates/ControlsTutor.json, the steering hint every level scene holds
(tools/new_level.py puts it there): drag, A/D or the arrow keys, and the turn buttons.

--check: change nothing; exit 1 when a file would change.
"""
import argparse
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from ingame_shop import obj  # noqa: E402
from scene_json import Ids, comp, component, dump_like, write_checked  # noqa: E402
from ui_skin import ids_in_range, skin_document  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
UI_PATH = ROOT / "assets" / "templates" / "IngameUI.json"
TUTOR_PATH = ROOT / "assets" / "templates" / "ControlsTutor.json"
REF_W, REF_H = 1920, 1080
# On a portrait screen: the shorter side matched, wide enough that the widest window (1200) fits.
PORTRAIT_REF = [1280, 1920]

# Ids of what this script adds to IngameUI.json: apart from the hand-made objects (below 1000), the
# loot tool's (70000..76000) and the shop tool's (82000...). Each addition has its fixed id.
IDS = {
    "SafeArea": 77001, "SafeArea.rect": 77002, "SafeArea.safe": 77003,
    "RageButton.pictures": 77010, "FireBreathButton.pictures": 77011,
    "Rads.icon": 77020, "Rads.icon.rect": 77021, "Rads.icon.image": 77022,
    "Fps.counter": 77030,
    "Boss.frame": 77040, "Boss.frame.rect": 77041, "Boss.frame.image": 77042,
    "Boss.name": 77043, "Boss.name.rect": 77044, "Boss.name.text": 77045,
    "Toast.image": 77050, "Toast.group": 77051, "Toast.animator": 77052,
    "Timer.icon": 77060, "Timer.icon.rect": 77061, "Timer.icon.image": 77062,
    "Goal": 77070, "Goal.rect": 77071, "Goal.arrow": 77072, "Goal.glyph": 77073, "Goal.glyph.rect": 77074,
    "Goal.glyph.text": 77075,
}

# name -> (anchor, position from that anchor, size or None to keep): the HUD's elements under the
# safe area. At 16:9 every element stands where the centred layout had it.
HUD = {
    "Timer": ((0.5, 1), (0, -60), None),
    "TaskPanel": (None, None, None),            # stretched over the safe area; its children anchor
    "HpBar": ((0, 1), (360, -60), None),
    "HpText": ((0, 1), (360, -60), None),
    "TextRadiationCounter": ((1, 1), (-170, -150), None),
    "GameScoreText": ((1, 1), (-200, -215), None),
    "BossHp": ((0.5, 1), (0, -300), (760, 90)),
    "FramerateCounter": ((0, 0), (110, 40), None),
    "RageButton": ((1, 0), (-180, 160), None),
    "FireBreathButton": ((1, 0), (-400, 120), None),
    "LeftButtonGroup": ((0, 0), (180, 160), None),
    "RightButtonGroup": ((0, 0), (420, 160), None),
    "PauseButton": ((1, 1), (-80, -60), None),
    "GoalArrow": (None, None, None),            # stretched; its arrow moves along the edges
}
# Anchored on the canvas itself (other tools find them under the root), kept clear of the sides a
# notch may cover.
ON_ROOT = {
    "LootboxButton": ((1, 0.5), (-200, 160), None),
}
TASK_PANEL = {
    "Headline": ((0.5, 1), (0, -140)),
    "TaskSentence": ((0.5, 1), (0, -200)),
    "Counter0": ((0, 1), (120, -160)),
    "Counter1": ((0, 1), (120, -230)),
    "Counter2": ((0, 1), (120, -300)),
    "Counter3": ((0, 1), (120, -370)),
    "Counter4": ((0, 1), (120, -440)),
}
TOAST_POSITION = [0, 220, 0]
PANEL = [0.04, 0.06, 0.14, 0.78]


def rect_fields(o):
    c = component(o, "RectTransform")
    c.setdefault("fields", {})
    return c["fields"]


def anchor(o, at, position, size=None):
    f = rect_fields(o)
    f["anchorMin"] = list(at)
    f["anchorMax"] = list(at)
    if size:
        f["sizeDelta"] = list(size)
    o["position"] = [position[0], position[1], 0]


def stretch(o):
    f = rect_fields(o)
    f["anchorMin"] = [0, 0]
    f["anchorMax"] = [1, 1]
    f["sizeDelta"] = [0, 0]
    o.pop("position", None)


def put_component(o, type_, key, fields=None, after=None):
    """The component of that type on `o`, made with its fixed id when missing, fields replaced."""
    c = component(o, type_)
    if not c:
        c = {"type": type_, "id": IDS[key]}
        comps = o.setdefault("components", [])
        at = next((i + 1 for i, x in enumerate(comps) if x["type"] == after), len(comps)) if after else len(comps)
        comps.insert(at, c)
    if fields:
        c["fields"] = fields
    else:
        c.pop("fields", None)
    return c


def put_child(o, child, first=False):
    """Replaces the child of the same name, or adds it (first or last)."""
    kids = o.setdefault("children", [])
    for i, k in enumerate(kids):
        if k.get("name") == child["name"]:
            kids[i] = child
            return child
    kids.insert(0 if first else len(kids), child)
    return child


def fixed_obj(key, name, components, children=None, position=None):
    return obj(lambda: IDS[key], name, components, children, position)


def fixed(key, type_, fields=None):
    c = {"type": type_, "id": IDS[key]}
    if fields:
        c["fields"] = fields
    return c


def by_name(objects, name):
    return next((o for o in objects if o.get("name") == name), None)


def edit_ingame_ui(doc):
    root = doc["objects"][0]
    canvas = component(root, "Canvas")
    canvas["fields"]["screenMatchMode"] = "Expand"
    canvas["fields"]["portraitReferenceResolution"] = PORTRAIT_REF
    kids = root["children"]

    # The goal arrow (made here the first time): at the edge toward the nearest goal out of view.
    if not by_name(kids, "GoalArrow") and not (by_name(kids, "SafeArea") and by_name(by_name(kids, "SafeArea").get("children", []), "GoalArrow")):
        glyph = fixed_obj("Goal.glyph", "Arrow", [fixed("Goal.glyph.rect", "RectTransform", {"sizeDelta": [140, 140]}),
                                                  fixed("Goal.glyph.text", "Text", {"text": "\u2192", "fontSize": 120, "fontStyle": "Bold",
                                                                                    "alignment": "MiddleCenter", "raycastTarget": False,
                                                                                    "color": [1, 0.85, 0.3, 1]})])
        glyph["active"] = False
        kids.append(fixed_obj("Goal", "GoalArrow", [fixed("Goal.rect", "RectTransform"),
                                                     fixed("Goal.arrow", "UIGoalArrow", {"arrow": IDS["Goal.glyph.text"]})], [glyph]))
    safe = by_name(kids, "SafeArea")
    if not safe:
        safe = fixed_obj("SafeArea", "SafeArea", [fixed("SafeArea.rect", "RectTransform"), fixed("SafeArea.safe", "SafeArea")])
        # Above the off-screen picture (a full-screen backdrop), below the labels and windows.
        at = next((i + 1 for i, k in enumerate(kids) if k.get("name") == "OffscreenPicture"), 0)
        kids.insert(at, safe)
    stretch(safe)
    inside = safe.setdefault("children", [])
    for name in HUD:
        o = by_name(kids, name)
        if o:
            kids.remove(o)
            inside.append(o)
    for name, (at, position, size) in ON_ROOT.items():
        o = by_name(inside, name)
        if o:
            inside.remove(o)
            kids.insert(kids.index(safe) + 1, o)
        o = by_name(kids, name)
        if not o:
            raise SystemExit(f"hud_layout.py: no {name} in IngameUI.json")
        anchor(o, at, position, size)
    order = list(HUD)
    inside.sort(key=lambda o: order.index(o["name"]) if o["name"] in order else len(order))
    missing = [n for n in HUD if not by_name(inside, n)]
    if missing:
        raise SystemExit(f"hud_layout.py: no {', '.join(missing)} in IngameUI.json")

    for name, (at, position, size) in HUD.items():
        o = by_name(inside, name)
        if at is None:
            stretch(o)
        else:
            anchor(o, at, position, size)
    panel = by_name(inside, "TaskPanel")
    for name, (at, position) in TASK_PANEL.items():
        anchor(by_name(panel["children"], name), at, position)

    # The ability buttons show the player's monster's pictures.
    for name, place, key in (("RageButton", "BtnAbility0", "RageButton.pictures"),
                             ("FireBreathButton", "BtnAbility1", "FireBreathButton.pictures")):
        put_component(by_name(inside, name), "UIImageChanger", key, {"place": place}, after="Image")

    # The rads count reads as rads: its icon at the left, the number after it.
    rads = by_name(inside, "TextRadiationCounter")
    component(rads, "Text")["fields"]["alignment"] = "MiddleLeft"
    put_child(rads, fixed_obj("Rads.icon", "Icon", [fixed("Rads.icon.rect", "RectTransform", {"sizeDelta": [56, 56]}),
                                                    fixed("Rads.icon.image", "Image", {"sprite": "ico_task_radiation"})],
                              position=[-150, 0, 0]))

    put_component(by_name(inside, "FramerateCounter"), "UIFramerateCounter", "Fps.counter")

    # After time-out the clock counts the enemies down ("3 / 5"): their icon stands beside it.
    timer = by_name(inside, "Timer")
    icon = fixed_obj("Timer.icon", "EnemyIcon", [fixed("Timer.icon.rect", "RectTransform", {"sizeDelta": [64, 64]}),
                                                 fixed("Timer.icon.image", "Image", {"sprite": "ico_task_enemies"})],
                     position=[-170, 0, 0])
    icon["active"] = False
    put_child(timer, icon)
    clock = by_name(timer["children"], "TimerText")
    component(clock, "UITimerController")["fields"]["enemyIcon"] = IDS["Timer.icon"]

    # The boss bar: a frame behind the bar and the boss's name above it.
    boss = by_name(inside, "BossHp")
    bar = by_name(boss["children"], "BossHpBar")
    bar["position"] = [0, -18, 0]
    rect_fields(bar)["sizeDelta"] = [700, 30]
    frame = fixed_obj("Boss.frame", "Frame", [fixed("Boss.frame.rect", "RectTransform", {"sizeDelta": [740, 50]}),
                                              fixed("Boss.frame.image", "Image", {"sprite": "ui_frame_bar"})],
                      position=[0, -18, 0])
    name = fixed_obj("Boss.name", "BossName", [fixed("Boss.name.rect", "RectTransform", {"sizeDelta": [740, 40]}),
                                               fixed("Boss.name.text", "Text", {"text": "BOSS", "fontSize": 30, "fontStyle": "Bold",
                                                                                "alignment": "MiddleCenter",
                                                                                "color": [1, 0.85, 0.3, 1]})],
                     position=[0, 26, 0])
    boss["children"] = [frame, bar, name]
    hud = component(root, "UIIngameController")
    hud["fields"]["bossName"] = IDS["Boss.name.text"]

    # The toast: a backdrop, its pictures switched on (the label shows one of them), and its animator.
    toast = by_name(kids, "ToastLabel")
    if not toast:
        raise SystemExit("hud_layout.py: no ToastLabel in IngameUI.json")
    toast["position"] = list(TOAST_POSITION)
    rect_fields(toast)["sizeDelta"] = [720, 120]
    put_component(toast, "Image", "Toast.image", {"color": PANEL}, after="RectTransform")
    put_component(toast, "CanvasGroup", "Toast.group", {"blocksRaycasts": False}, after="Image")
    put_component(toast, "Animator", "Toast.animator", {"controller": "hud_toast"}, after="CanvasGroup")
    for child in toast["children"]:
        if child["name"] in ("RageImage", "SpecialAbilityImage"):
            child.pop("active", None)
            child["position"] = [-270, 0, 0]
            rect_fields(child)["sizeDelta"] = [96, 96]
        elif child["name"] == "ToastText":
            child["position"] = [50, 0, 0]
            rect_fields(child)["sizeDelta"] = [560, 90]
    # The windows other tools write into the file (ids from 70000 up that are not this tool's) keep the
    # look those tools give them.
    return skin_document(doc, ids_in_range(doc, 79001), skip=lambda o: o.get("id", 0) >= 70000 and not 77000 <= o["id"] < 80000)


# ---- The steering hint ----

def tutor_doc():
    ids = Ids(0)

    def node(name, components, children=None, position=None):
        return obj(ids, name, components, children, position)

    def rect(w, h, at=None):
        fields = {"sizeDelta": [w, h]}
        if at:
            fields["anchorMin"] = list(at)
            fields["anchorMax"] = list(at)
        return comp(ids, "RectTransform", fields)

    def label(name, value, size, w, h, position, color=None, bold=False):
        fields = {"text": value, "fontSize": size, "alignment": "MiddleCenter", "raycastTarget": False}
        if color:
            fields["color"] = color
        if bold:
            fields["fontStyle"] = "Bold"
        return node(name, [rect(w, h), comp(ids, "Text", fields)], position=position)

    gold = [1, 0.85, 0.3, 1]
    swipe = node("SwipeHint", [rect(800, 70)], [
        label("Text", "\u2190  DRAG LEFT OR RIGHT TO STEER  \u2192", 36, 800, 60, [0, 0, 0])], position=[0, 35, 0])
    keys = node("KeysHint", [rect(800, 60)], [
        label("Text", "KEYS: A / D  OR  \u2190 / \u2192", 32, 800, 54, [0, 0, 0])], position=[0, -35, 0])
    buttons_text = node("ButtonsHint", [rect(800, 60)], [
        label("Text", "\u2199  HOLD THE TURN BUTTONS", 32, 800, 54, [0, 0, 0])], position=[0, -100, 0])
    panel = node("Panel", [rect(860, 300, (0.5, 0)),
                          comp(ids, "Image", {"color": PANEL, "raycastTarget": False})],
                [label("Title", "HOW TO STEER", 40, 800, 60, [0, 105, 0], gold, True), swipe, keys, buttons_text],
                position=[0, 240, 0])
    # Marks over the two turn buttons (they stand at 180 and 420 from the lower left).
    marks = node("ButtonMarks", [rect(700, 120, (0, 0))], [
        label("Left", "\u2193", 90, 120, 120, [-120, 0, 0], gold, True),
        label("Right", "\u2193", 90, 120, 120, [120, 0, 0], gold, True)], position=[300, 330, 0])
    safe = node("SafeArea", [comp(ids, "RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}),
                            comp(ids, "SafeArea")], [panel, marks])
    tutor = comp(ids, "UIControlsTutor")
    # Under the level's interface (its canvas draws first): the windows of the level cover it.
    root = node("ControlsTutor", [comp(ids, "RectTransform"),
                                 comp(ids, "Canvas", {"sortingOrder": -1, "scaleMode": "ScaleWithScreenSize",
                                                      "referenceResolution": [REF_W, REF_H], "matchWidthOrHeight": 0.5,
                                                      "screenMatchMode": "Expand", "portraitReferenceResolution": PORTRAIT_REF}),
                                 tutor], [safe])
    tutor["fields"] = {"swipeHint": swipe["id"], "keysHint": keys["id"], "buttonsHint": buttons_text["id"],
                       "buttonMarks": marks["id"]}
    return skin_document({"format_version": 1, "objects": [root]}, ids)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; exit 1 when a file would change")
    args = parser.parse_args()
    check = {"on": args.check, "changed": []}
    current = UI_PATH.read_text()
    out = dump_like(edit_ingame_ui(json.loads(current)), current)
    if out != current:
        if args.check:
            check["changed"].append(str(UI_PATH))
            print(f"would change {UI_PATH.relative_to(ROOT)}")
        else:
            UI_PATH.write_text(out)
            print(f"wrote {UI_PATH.relative_to(ROOT)}", file=sys.stderr)
    write_checked(str(TUTOR_PATH), tutor_doc(), check, str(ROOT))
    return 1 if check["changed"] else 0


if __name__ == "__main__":
    sys.exit(main())
