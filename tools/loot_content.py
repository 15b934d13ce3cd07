#!/usr/bin/env python3
"""Writes the loot content and wires it into the shared files.

    tools/loot_content.py [--check]

What it writes (its own files, rewritten whole):
  assets/settings/bonuses/*.json      one BonusSettings per bonus kind
  assets/settings/lootboxes/*.json    one Lootbox per lootbox kind
  assets/templates/PickUp*.json       one pick-up per bonus kind
  assets/templates/LootboxChest.json  the falling chest with its parachute
  assets/templates/LootboxModel*.json the lootbox kinds' models
  assets/materials/Loot*.json         their materials

What it edits in shared files (only its own parts, so it can be re-run after a merge or after
tools/generate_city.py rewrote the cities):
  assets/templates/IngameUI.json  the objects "WatchRewardWindow", "ReviveWindow", "LootboxWindow"
                                  (replaced), the HUD's fields windowWatchAD, uiRevive, lootboxUI,
                                  the clicks of the two "LootboxButton"s, and a blink animator on the
                                  rage and special-ability buttons when they have none
  assets/scenes/<level>.json      every level of the game manager's list: the root object "Loot"
                                  (replaced), the bonus spawner and the lootbox spawner, whose spots
                                  are the city's "LootboxSpot*" markers

--check: change nothing; exit 1 when a file would change.
"""
import argparse
import json
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scene_json import Ids, comp, component, obj  # noqa: E402
from ui_skin import skin_tree  # noqa: E402
import level_list  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

# Ids of the objects and components this script adds to shared files. Far above what the editors and
# generators of the other content use, so merges do not collide.
UI_IDS = 70000
LEVEL_IDS = 90000


# ---------------------------------------------------------------------------------------------
# Small builders of the scene-file format (the object and component builders are scene_json's).


def mesh(ids, name, shape, material, position=None, scale=None, rotation=None):
    return obj(ids, name, [comp(ids, "MeshFilter", {"mesh": shape}), comp(ids, "MeshRenderer", {"materials": [material]})],
               position=position, scale=scale, rotation=rotation)


def template(root):
    return {"format_version": 1, "objects": [root]}


# ---------------------------------------------------------------------------------------------
# Materials, settings, templates.

MATERIALS = {
    "LootRads": [0.35, 1.0, 0.3, 1],
    "LootRage": [1.0, 0.2, 0.15, 1],
    "LootAbility": [1.0, 0.6, 0.1, 1],
    "LootHeart": [1.0, 0.35, 0.6, 1],
    "LootBronze": [0.72, 0.45, 0.2, 1],
    "LootSilver": [0.78, 0.8, 0.85, 1],
    "LootGold": [1.0, 0.82, 0.2, 1],
    "LootCollectOnly": [0.3, 0.75, 1.0, 1],
    "LootParachute": [0.95, 0.95, 0.9, 1],
    "LootTrim": [0.25, 0.2, 0.15, 1],
}

# The pick-ups: (bonus kind, template, collector, material, shape, size).
PICK_UPS = [
    ("Radiation", "PickUpRads", "BonusCollector", "LootRads", "Sphere", 0.35),
    ("Rage", "PickUpRage", "RageBonusCollector", "LootRage", "Cube", 0.4),
    ("SpecialAbility", "PickUpAbility", "FirebreathBonusCollector", "LootAbility", "Cube", 0.4),
    ("Heart", "PickUpHeart", "HeartBonusCollector", "LootHeart", "Sphere", 0.45),
]

# How much each destroyed object drops. Rads come often and in numbers, charges now and then, hearts
# mostly out of health boxes. Spawner order: rads, rage, special ability, hearts.
BONUSES = {
    "Radiation": {"probability": 0.6, "minCount": 2, "maxCount": 4, "settingsPerTaskType": [
        {"taskType": "Buildings", "probability": 0.8, "minCount": 3, "maxCount": 6},
        {"taskType": "Cars", "probability": 0.5, "minCount": 1, "maxCount": 2},
        {"taskType": "Oiltanks", "probability": 0.9, "minCount": 3, "maxCount": 5},
        {"taskType": "Enemies", "probability": 0.9, "minCount": 4, "maxCount": 8},
    ]},
    "Rage": {"probability": 0.04, "minCount": 1, "maxCount": 1, "settingsPerTaskType": [
        {"taskType": "Buildings", "probability": 0.08, "minCount": 1, "maxCount": 1},
        {"taskType": "Enemies", "probability": 0.2, "minCount": 1, "maxCount": 1},
    ]},
    "SpecialAbility": {"probability": 0.04, "minCount": 1, "maxCount": 1, "settingsPerTaskType": [
        {"taskType": "Buildings", "probability": 0.06, "minCount": 1, "maxCount": 1},
        {"taskType": "GasStation", "probability": 0.5, "minCount": 1, "maxCount": 1},
    ]},
    "Heart": {"probability": 0.03, "minCount": 1, "maxCount": 1, "settingsPerTaskType": [
        {"taskType": "HpBox", "probability": 1.0, "minCount": 2, "maxCount": 3},
        {"taskType": "Buildings", "probability": 0.05, "minCount": 1, "maxCount": 1},
    ]},
}

# The lootbox kinds: weight and contents.
LOOTBOXES = {
    "Bronze": {"weight": 60, "material": "LootBronze", "items": [
        {"bonusType": "Radiation", "minCount": 100, "maxCount": 200},
        {"bonusType": "Rage", "minCount": 1, "maxCount": 1}]},
    "Silver": {"weight": 25, "material": "LootSilver", "items": [
        {"bonusType": "Radiation", "minCount": 200, "maxCount": 400},
        {"bonusType": "Rage", "minCount": 1, "maxCount": 2},
        {"bonusType": "SpecialAbility", "minCount": 1, "maxCount": 2}]},
    "Gold": {"weight": 10, "material": "LootGold", "items": [
        {"bonusType": "Radiation", "minCount": 400, "maxCount": 800},
        {"bonusType": "Rage", "minCount": 2, "maxCount": 3},
        {"bonusType": "SpecialAbility", "minCount": 2, "maxCount": 3},
        {"bonusType": "Heart", "minCount": 1, "maxCount": 2},
        {"bonusType": "Revive", "minCount": 1, "maxCount": 1}]},
    "CollectOnly": {"weight": 20, "material": "LootCollectOnly", "items": [
        {"bonusType": "Radiation", "minCount": 50, "maxCount": 120},
        {"bonusType": "Heart", "minCount": 1, "maxCount": 1}]},
}


def pick_up_template(name, collector, material, shape, size):
    ids = Ids(0)
    body = mesh(ids, "Mesh", shape, material, scale=[size, size, size])
    # A few glints rising off the pick-up, so it reads as something to collect among the rubble.
    sparkle = obj(ids, "Sparkle", [comp(ids, "ParticleSystem", {
        "looping": True, "startLifetime": 0.7, "startSpeed": 0.8, "startSize": round(size * 0.35, 3),
        "startColor": [1.0, 0.95, 0.6, 0.9], "maxParticles": 5, "rateOverTime": 6, "spreadAngle": 40,
        "shapeRadius": round(size * 0.6, 3), "gravityModifier": -0.1})], rotation=[-90, 0, 0])
    return template(obj(ids, name, [comp(ids, collector)], [body, sparkle]))


def lootbox_model_template(kind, material):
    ids = Ids(0)
    parts = [
        mesh(ids, "Box", "Cube", material, position=[0, 0.3, 0], scale=[0.8, 0.6, 0.6]),
        mesh(ids, "Lid", "Cube", material, position=[0, 0.68, 0], scale=[0.84, 0.16, 0.64]),
        mesh(ids, "Band", "Cube", "LootTrim", position=[0, 0.4, 0], scale=[0.12, 0.7, 0.66]),
    ]
    return template(obj(ids, f"LootboxModel{kind}", children=parts))


def chest_template():
    # The spawner turns the chest a quarter about its own x axis: its local -z is then up. Everything
    # visible hangs under "Upright", which turns back, so it is authored with y up.
    ids = Ids(0)
    canopy = mesh(ids, "Canopy", "Sphere", "LootParachute", scale=[2.4, 0.7, 2.4])
    cords = mesh(ids, "Cords", "Cylinder", "LootTrim", position=[0, -1.0, 0], scale=[0.04, 1.2, 0.04])
    parachute = obj(ids, "Parachute", children=[canopy, cords], position=[0, 2.3, 0])
    # A landed chest shows a shaft of light, seen over the roofs; see-through, so it hides nothing.
    beacon = mesh(ids, "Beacon", "Cylinder", "LootBeacon", position=[0, 2.5, 0], scale=[0.45, 5.0, 0.45])
    landed = obj(ids, "Landed", children=[beacon], active=False)
    upright = obj(ids, "Upright", children=[parachute, landed], rotation=[-90, 0, 0])
    root_id = ids()
    controller = comp(ids, "LootboxController", {"parachute": parachute["id"], "showThenLanded": landed["id"]})
    root = {"id": root_id, "name": "LootboxChest", "components": [
        comp(ids, "Rigidbody", {"mass": 5, "drag": 4, "angularDrag": 1, "useGravity": True, "type": "Dynamic",
                                "constraints": 112}),
        comp(ids, "BoxCollider", {"center": [0, 0, -0.4], "size": [0.8, 0.8, 0.8]}),
        controller], "children": [upright]}
    return template(root)


def own_files():
    files = {}
    for name, color in MATERIALS.items():
        files[ASSETS / "materials" / f"{name}.json"] = {"shader": "Standard", "properties": {"_Color": color}}
    files[ASSETS / "materials" / "LootBeacon.json"] = {
        "shader": "Unlit/Transparent", "properties": {"_Color": [0.45, 0.85, 1.0, 0.3], "_EmissionColor": [0.45, 0.85, 1.0, 1]}}
    for kind, name, collector, material, shape, size in PICK_UPS:
        files[ASSETS / "templates" / f"{name}.json"] = pick_up_template(name, collector, material, shape, size)
        settings = {"bonusType": kind, "template": name}
        settings.update(BONUSES[kind])
        files[ASSETS / "settings" / "bonuses" / f"{kind}.json"] = settings
    for kind, box in LOOTBOXES.items():
        files[ASSETS / "templates" / f"LootboxModel{kind}.json"] = lootbox_model_template(kind, box["material"])
        files[ASSETS / "settings" / "lootboxes" / f"{kind}.json"] = {
            "lootboxType": kind, "template": f"LootboxModel{kind}", "weight": box["weight"], "items": box["items"]}
    files[ASSETS / "templates" / "LootboxChest.json"] = chest_template()
    return files


# ---------------------------------------------------------------------------------------------
# The windows in the level's interface.

DARK = [0.05, 0.05, 0.1, 0.92]
BLUE = [0.2, 0.5, 0.9, 1]
GREEN = [0.2, 0.7, 0.3, 1]
GREY = [0.35, 0.35, 0.4, 1]
WHITE = [1, 1, 1, 1]
GOLD = [1.0, 0.82, 0.15, 1]
CHEST_WOOD = [0.55, 0.32, 0.12, 1]
CHEST_LID = [0.45, 0.25, 0.09, 1]


def rect(ids, w, h):
    return comp(ids, "RectTransform", {"sizeDelta": [w, h]})


def text(ids, name, value, size, w, h, position=None, active=True):
    t = comp(ids, "Text", {"text": value, "fontSize": size, "alignment": "MiddleCenter"})
    o = obj(ids, name, [rect(ids, w, h), t], position=position, active=active)
    return o, t


def button(ids, name, label, w, h, position, clicks, color=BLUE, active=True):
    lab, _ = text(ids, "Label", label, 32, w, h)
    b = comp(ids, "Button", {"onClick": clicks})
    o = obj(ids, name, [rect(ids, w, h), comp(ids, "Image", {"color": color}), b], [lab], position=position,
            active=active)
    return o, b


def window(ids, name, type_, w, h):
    """A hidden window object; its component id is known before its fields and children."""
    o = obj(ids, name, [rect(ids, w, h), comp(ids, "Image", {"color": DARK})], active=False)
    c = comp(ids, type_)
    o["components"].append(c)
    o["components"].append(comp(ids, "UIFitInParent"))  # shrinks to fit a screen it would outgrow
    return o, c


def calls(component_id, *names):
    return [{"target": component_id, "call": n} for n in names]


def watch_reward_window(ids):
    o, w = window(ids, "WatchRewardWindow", "UIWindowWatchReward", 900, 500)
    title, _ = text(ids, "Title", "Out of charges!\nWatch a video for one more?", 40, 800, 160, [0, 110, 0])
    watch, _ = button(ids, "WatchButton", "WATCH", 300, 100, [-170, -110, 0], calls(w["id"], "OnClick", "OnWatchClick"),
                      GREEN)
    no, _ = button(ids, "NoThanksButton", "NO THANKS", 300, 100, [170, -110, 0], calls(w["id"], "OnClick", "OnContinue"),
                   GREY)
    ask = obj(ids, "AskPanel", [rect(ids, 900, 500)], [title, watch, no])
    done, _ = text(ids, "Message", "+1 charge!", 48, 800, 120, [0, 80, 0])
    cont, _ = button(ids, "ContinueButton", "CONTINUE", 320, 100, [0, -110, 0], calls(w["id"], "OnClick", "OnContinue"))
    contUI = obj(ids, "ContinuePanel", [rect(ids, 900, 500)], [done, cont], active=False)
    o["children"] = [ask, contUI]
    w["fields"] = {"askUI": ask["id"], "continueUI": contUI["id"]}
    return o, w


def revive_window(ids):
    o, w = window(ids, "ReviveWindow", "UIIngameRevive", 900, 620)
    title, _ = text(ids, "Title", "REVIVE?", 56, 800, 100, [0, 220, 0])
    timer, timerText = text(ids, "TimerText", "5", 96, 200, 140, [0, 90, 0])
    free, freeButton = button(ids, "FreeReviveButton", "REVIVE", 300, 100, [-170, -60, 0],
                              calls(w["id"], "OnClick", "OnReviveClick"), GREEN)
    # The count of free revives belongs to their button: hidden with it when none is left.
    owned, ownedText = text(ids, "RevivesRemaining", "", 28, 300, 40, [0, -70, 0])
    free["children"].append(owned)
    video, videoButton = button(ids, "VideoReviveButton", "WATCH VIDEO", 300, 100, [170, -60, 0],
                                calls(w["id"], "OnClick", "OnRewardedClick"))
    loading, loadingText = text(ids, "LoadingAdsText", "Loading video...", 28, 300, 40, [170, -130, 0])
    no, _ = button(ids, "NoThanksButton", "NO THANKS", 300, 80, [0, -230, 0], calls(w["id"], "OnClick", "DoNotRevive"),
                   GREY)
    ask = obj(ids, "AskPanel", [rect(ids, 900, 620)], [title, timer, free, video, loading, no])
    done, _ = text(ids, "Message", "Back on your feet!", 48, 800, 120)
    contUI = obj(ids, "ContinuePanel", [rect(ids, 900, 620)], [done], active=False)
    o["children"] = [ask, contUI]
    w["fields"] = {"askUI": ask["id"], "continueUI": contUI["id"], "timerText": timerText["id"],
                   "continueButton": freeButton["id"], "rewardedButton": videoButton["id"],
                   "loadingAdsText": loadingText["id"], "revivesRemainingText": ownedText["id"]}
    return o, w


def lootbox_window(ids):
    o, w = window(ids, "LootboxWindow", "UIIngameOpenLootbox", 1000, 760)
    title, _ = text(ids, "Title", "LOOTBOX", 56, 800, 100, [0, 300, 0])
    rows = []
    entities = []
    # (kind, caption, picture, tint of the picture)
    kinds = [("Radiation", "RADS", "ico_task_radiation", WHITE), ("Rage", "RAGE", "ico_rage", WHITE),
             ("SpecialAbility", "ABILITY", "ico_special", WHITE), ("Heart", "HEART", "ico_bonus_heart", WHITE),
             ("Revive", "REVIVE", "ico_bonus_heart", GOLD)]
    for k, (kind, label, picture, tint) in enumerate(kinds):
        # The amount comes first: the window writes the first text it finds in a row.
        amount, _ = text(ids, "Amount", "0", 40, 160, 60, [0, -10, 0])
        name, _ = text(ids, "Name", label, 26, 160, 40, [0, -60, 0])
        icon = obj(ids, "Icon", [rect(ids, 90, 90), comp(ids, "Image", {"color": tint, "sprite": picture,
                                                                        "preserveAspect": True, "raycastTarget": False})],
                   position=[0, 60, 0])
        row = obj(ids, f"Reward{kind}", [rect(ids, 170, 200)], [amount, name, icon], position=[-360 + 180 * k, 110, 0])
        rows.append(row)
        entities.append({"bonusType": kind, "ui": row["id"]})
    rewards = obj(ids, "Rewards", [rect(ids, 950, 220)], rows)
    # The closed box over the rows' place: it shakes, its lid flies off in a flash, then the rows pop in.
    def block(name, w, h, color, position, sprite=None, active=True):
        fields = {"color": color, "raycastTarget": False}
        if sprite:
            fields["sprite"] = sprite
        return obj(ids, name, [rect(ids, w, h), comp(ids, "Image", fields)], position=position, active=active)
    band = block("Band", 44, 150, GOLD, [0, 0, 0])
    lock = block("Lock", 56, 56, [0.9, 0.7, 0.1, 1], [0, 30, 0])
    body = block("Body", 300, 150, CHEST_WOOD, [0, -20, 0])
    body["children"] = [band, lock]
    lid = block("Lid", 330, 70, CHEST_LID, [0, 90, 0])
    lid["children"] = [block("Rim", 330, 12, GOLD, [0, -29, 0]), block("LidBand", 44, 70, GOLD, [0, 0, 0])]
    chest = obj(ids, "Chest", [rect(ids, 340, 260)], [body, lid], position=[0, 100, 0])
    flash = block("Flash", 200, 200, [1.0, 0.95, 0.6, 1], [0, 130, 0], sprite="ui_star", active=False)
    watchText, _ = text(ids, "Message", "Watch a video to open it", 34, 800, 60, [0, -80, 0])
    open_, _ = button(ids, "OpenButton", "OPEN", 320, 100, [0, -180, 0], calls(w["id"], "OnClick", "OnRewardedClick"),
                      GREEN)
    watchUI = obj(ids, "WatchPanel", [rect(ids, 900, 260)], [watchText, open_])
    collect, _ = button(ids, "CollectButton", "COLLECT", 320, 100, [0, -180, 0], calls(w["id"], "OnClick", "OnCollect"),
                        GREEN)
    collectUI = obj(ids, "CollectPanel", [rect(ids, 900, 260)], [collect], active=False)
    close, _ = button(ids, "CloseButton", "X", 90, 90, [440, 320, 0], calls(w["id"], "OnClick", "OnClose"), GREY)
    ask = obj(ids, "AskPanel", [rect(ids, 1000, 760)], [title, rewards, chest, flash, watchUI, collectUI, close])
    contUI = obj(ids, "ContinuePanel", [rect(ids, 1000, 760)], active=False)
    o["children"] = [ask, contUI]
    w["fields"] = {"askUI": ask["id"], "continueUI": contUI["id"], "askWatchUI": watchUI["id"],
                   "askCollectUI": collectUI["id"], "rewardUI": entities, "chest": chest["id"], "chestLid": lid["id"],
                   "chestFlash": flash["id"]}
    return o, w


OUR_WINDOWS = ("WatchRewardWindow", "ReviveWindow", "LootboxWindow")


def find(o, pred):
    if pred(o):
        return o
    for ch in o.get("children", []):
        r = find(ch, pred)
        if r:
            return r
    return None


def edit_ingame_ui(doc):
    root = doc["objects"][0]
    hud = component(root, "UIIngameController")
    if hud is None:
        raise SystemExit("IngameUI.json: no UIIngameController on its root")
    ids = Ids(UI_IDS)
    root["children"] = [c for c in root.get("children", []) if c.get("name") not in OUR_WINDOWS]
    watch, watchC = watch_reward_window(ids)
    revive, reviveC = revive_window(ids)
    loot, lootC = lootbox_window(ids)
    for window in (watch, revive, loot):
        skin_tree(window, ids)   # the game's look (tools/ui_skin.py)
    root["children"] += [watch, revive, loot]
    hud.setdefault("fields", {})
    hud["fields"]["windowWatchAD"] = watchC["id"]
    hud["fields"]["uiRevive"] = reviveC["id"]
    hud["fields"]["lootboxUI"] = lootC["id"]

    # The HUD's lootbox button: hides itself and opens the window during play (it holds the clock).
    hudButton = next((c for c in root["children"] if c.get("name") == "LootboxButton"), None)
    if hudButton is None:
        raise SystemExit("IngameUI.json: no LootboxButton under the root")
    component(hudButton, "Button").setdefault("fields", {})["onClick"] = [
        {"target": hudButton["id"], "call": "SetActive", "intArgument": 0},
        {"target": lootC["id"], "call": "OnClick"},
        {"target": lootC["id"], "call": "Show"}]
    # The win window's: over the level-end window the lootbox window is only switched on.
    win = find(root, lambda o: component(o, "UIIngameWin") is not None)
    winButton = find(win, lambda o: o.get("name") == "LootboxButton") if win else None
    if winButton is None:
        raise SystemExit("IngameUI.json: no LootboxButton in the win window")
    component(winButton, "Button").setdefault("fields", {})["onClick"] = [
        {"target": component(win, "UIIngameWin")["id"], "call": "OnClick"},
        {"target": winButton["id"], "call": "SetActive", "intArgument": 0},
        {"target": hudButton["id"], "call": "SetActive", "intArgument": 0},
        {"target": loot["id"], "call": "SetActive", "intArgument": 1}]

    # The ability buttons blink when a pick-up adds a charge.
    blink = Ids(UI_IDS + 5000)
    for name in ("RageButton", "FireBreathButton"):
        b = next((c for c in root["children"] if c.get("name") == name), None)
        if b is not None and component(b, "Animator") is None:
            b["components"].append({"type": "Animator", "id": blink(), "fields": {"controller": "hud_blink"}})
    return doc


# ---------------------------------------------------------------------------------------------
# The level scenes.

def edit_level(doc):
    objects = [o for o in doc["objects"] if o.get("name") != "Loot"]
    spots = []
    for o in objects:
        def collect(x):
            # The spots themselves (LootboxSpot0, 1...), not their group "LootboxSpots": the group sits at
            # the origin, where the monster starts, and a chest dropped there lands on it.
            if re.fullmatch(r"LootboxSpot\d+", x.get("name", "")):
                spots.append(x["id"])
            for ch in x.get("children", []):
                collect(ch)
        collect(o)
    ids = Ids(LEVEL_IDS)
    bonus = comp(ids, "BonusSpawner", {"bonusSettings": [f"bonuses/{k}" for k in ("Radiation", "Rage", "SpecialAbility",
                                                                                   "Heart")]})
    lootbox = comp(ids, "LootboxSpawner", {
        "spawnInterval": 60.0, "spawnRandomAdditive": 60.0,
        "lootboxSpawns": [{"lootbox": f"lootboxes/{k}"} for k in LOOTBOXES],
        "spawnPoints": spots, "chestTemplate": "LootboxChest"})
    objects.append(obj(ids, "Loot", [bonus, lootbox]))
    doc["objects"] = objects
    return doc, len(spots)


def dump(data, like=None):
    """JSON text in the layout of `like` (the file's current text) where one of ours reproduces it."""
    if like is not None:
        original = json.loads(like)
        for indent in (2, 1, 4):
            for end in ("\n", ""):
                if json.dumps(original, indent=indent) + end == like:
                    return json.dumps(data, indent=indent) + end
    return json.dumps(data, indent=2) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; exit 1 when a file would change")
    args = parser.parse_args()

    outputs = {path: dump(data) for path, data in own_files().items()}
    ui_path = ASSETS / "templates" / "IngameUI.json"
    ui_text = ui_path.read_text()
    outputs[ui_path] = dump(edit_ingame_ui(json.loads(ui_text)), ui_text)
    try:
        scenes = level_list.level_scenes(str(ASSETS))
    except level_list.LevelListError as error:
        print(f"loot_content.py: {error}", file=sys.stderr)
        return 2
    for scene in scenes:
        level = ASSETS / "scenes" / f"{scene}.json"
        if not level.exists():
            print(f"loot_content.py: {level.relative_to(ROOT)} missing (run tools/new_level.py)", file=sys.stderr)
            return 2
        level_text = level.read_text()
        doc, count = edit_level(json.loads(level_text))
        if count == 0:
            print(f"{level.name}: no LootboxSpot markers; its lootbox spawner has no spots", file=sys.stderr)
        outputs[level] = dump(doc, level_text)

    changed = [p for p, text in outputs.items() if not p.exists() or p.read_text() != text]
    if args.check:
        for p in changed:
            print(f"would change {p.relative_to(ROOT)}")
        return 1 if changed else 0
    for p in changed:
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_text(outputs[p])
        print(f"wrote {p.relative_to(ROOT)}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
