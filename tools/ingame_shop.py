#!/usr/bin/env python3
"""Puts the shop, the no-rads window, the pause window's exits and the music into the level interface.

    tools/ingame_shop.py [--check]

What it edits in assets/templates/IngameUI.json (only its own parts, so it can be re-run after a merge
or after another tool rewrote its own windows there):
  the objects "ShopWindow" and "NoCoinsWindow" under the root (replaced where they are; placed before
  the win window the first time), and the HUD's fields uiShop and windowNoCoins;
  the buttons "RestartButton" and "MapButton" of the window "PauseWindow" (replaced where they are),
  which close the pause window and run the level-end window's own restart and back-to-map steps, so
  a level (free play included, which has no end of its own) can be left or started again from the
  pause; the win window's field nextButton (its NEXT, offered on a win only); and the object
  "SceneMusic" under the root, which plays the level's music track (day, night or boss); and a
  UIFitInParent on each of these windows and on the pause, no-video and win windows, so they shrink
  to fit a screen they would outgrow.

The shop has two tabs as on the map: the rage packs (first tab, where the rage button opens it) and the
extras, a revive and special-ability charges, under a hint on earning rads (second tab, where the
no-rads window's shop button opens it).

--check: change nothing; exit 1 when the file would change.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scene_json import Ids, comp, component, edit_file_main, obj  # noqa: E402
from ui_skin import skin_tree  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
UI_PATH = ROOT / "assets" / "templates" / "IngameUI.json"

# Ids of what this script adds: apart from the hand-made objects (below 1000) and the loot tool's
# (70000 and up to 76000), so merges do not collide.
UI_IDS = 82000
PAUSE_IDS = 82400
MUSIC_IDS = 82600
OUR_WINDOWS = ("ShopWindow", "NoCoinsWindow")

DARK = [0.05, 0.05, 0.1, 0.92]
CARD = [0.22, 0.30, 0.38, 1]
BLUE = [0.2, 0.5, 0.9, 1]
ORANGE = [0.95, 0.55, 0.12, 1]
GREY = [0.35, 0.35, 0.4, 1]
GOLD = [1.0, 0.82, 0.15, 1]

# (operation, charges, rads, picture slot): the packs the shop sells.
PACKS = (("Buy5Rage", 5, 1000, "IcoShopRage1"), ("Buy20Rage", 20, 3900, "IcoShopRage2"),
         ("Buy50Rage", 50, 8000, "IcoShopRage3"))
# The second tab: (object, caption, rads, operation, picture, tint of the picture).
EXTRAS = (("Revive", "1 REVIVE", 600, "BuyRevive", "ico_bonus_heart", GOLD),
          ("Ability", "3 ABILITY", 900, "BuyAbilityCharges", "ico_special", [1, 1, 1, 1]))




def rect(ids, w, h):
    return comp(ids, "RectTransform", {"sizeDelta": [w, h]})


def text(ids, name, value, size, w, h, position=None, color=None):
    fields = {"text": value, "fontSize": size, "alignment": "MiddleCenter"}
    if color:
        fields["color"] = color
    t = comp(ids, "Text", fields)
    return obj(ids, name, [rect(ids, w, h), t], position=position), t


def button(ids, name, label, w, h, position, clicks, color=BLUE):
    lab, _ = text(ids, "Label", label, 32, w, h)
    return obj(ids, name, [rect(ids, w, h), comp(ids, "Image", {"color": color}), comp(ids, "Button", {"onClick": clicks})],
               [lab], position=position)


def calls(component_id, *names):
    return [{"target": component_id, "call": n} for n in names]


def window(ids, name, type_, w, h):
    """A hidden window object; its component id is known before its fields and children."""
    c = comp(ids, type_)
    return obj(ids, name, [rect(ids, w, h), comp(ids, "Image", {"color": DARK}), c, comp(ids, "UIFitInParent")],
               active=False), c


def shop_window(ids):
    o, shop = window(ids, "ShopWindow", "UIShopScreen", 1200, 760)
    title, _ = text(ids, "Title", "SHOP", 48, 600, 80, [0, 320, 0])
    coins, coinsText = text(ids, "CoinsText", "0", 40, 300, 60, [420, 320, 0], GOLD)

    # The tabs' toggles are bound to the selector, made after them.
    tabObjects, toggles = [], []
    for i, label in enumerate(("RAGE", "EXTRAS")):
        # The tab's own picture is its active look; the inactive look lies over it while it is off.
        back = comp(ids, "Image", {"color": CARD, "raycastTarget": False})
        backObject = obj(ids, "Back", [rect(ids, 320, 76), back])
        toggle = comp(ids, "Toggle", {"isOn": i == 0})
        lab, _ = text(ids, "Label", label, 36, 320, 76)
        tab = obj(ids, "Tab" + label.title(), [rect(ids, 320, 76), comp(ids, "Image", {"color": ORANGE}), toggle,
                                               comp(ids, "UITabsWidget", {"backImg": back["id"]})],
                  [backObject, lab], position=[(i - 0.5) * 340, 0, 0])
        tabObjects.append(tab)
        toggles.append(toggle)

    cards = []
    for i, (op, count, price, place) in enumerate(PACKS):
        picture = obj(ids, "Picture", [rect(ids, 200, 160), comp(ids, "Image", {"color": GREY}),
                                       comp(ids, "UIImageChanger", {"place": place})], position=[0, 90, 0])
        label, _ = text(ids, "Count", f"{count} RAGE", 40, 300, 60, [0, -30, 0])
        buy = button(ids, "BuyButton", str(price), 240, 80, [0, -140, 0], calls(shop["id"], "OnClick", op), ORANGE)
        cards.append(obj(ids, f"Pack{count}", [rect(ids, 320, 420), comp(ids, "Image", {"color": CARD})],
                         [picture, label, buy], position=[(i - 1) * 360, 0, 0]))
    ragePanel = obj(ids, "RagePanel", [rect(ids, 1100, 460)], cards, position=[0, -80, 0])
    hint, _ = text(ids, "Hint", "Win levels, finish tasks and collect the daily reward to earn rads.", 28, 1000, 60,
                   [0, 160, 0])
    extras = [hint]
    for i, (name, label, price, op, picture, tint) in enumerate(EXTRAS):
        picture_ = obj(ids, "Picture", [rect(ids, 110, 110), comp(ids, "Image", {"color": tint, "sprite": picture,
                                                                                  "raycastTarget": False})],
                       position=[0, 60, 0])
        count, _ = text(ids, "Count", label, 32, 300, 50, [0, -20, 0])
        buy = button(ids, "BuyButton", f"{price} RADS", 240, 70, [0, -90, 0], calls(shop["id"], "OnClick", op), ORANGE)
        extras.append(obj(ids, name, [rect(ids, 320, 260), comp(ids, "Image", {"color": CARD})], [picture_, count, buy],
                          position=[(i - 0.5) * 360, -10, 0]))
    radsPanel = obj(ids, "RadsPanel", [rect(ids, 1100, 460)], extras, position=[0, -80, 0], active=False)

    selector = comp(ids, "UITabSelectorWidget", {"tabPanels": [ragePanel["id"], radsPanel["id"]],
                                                 "tabs": [t["id"] for t in toggles]})
    for i, toggle in enumerate(toggles):
        toggle["fields"]["onValueChanged"] = [{"target": selector["id"], "call": "ChangeTab", "intArgument": i,
                                               "passValue": False}]
    tabs = obj(ids, "Tabs", [rect(ids, 700, 80), selector], tabObjects, position=[0, 220, 0])
    close = button(ids, "CloseButton", "CLOSE", 240, 80, [0, -330, 0], calls(shop["id"], "OnClick", "Hide"), GREY)
    o["children"] = [title, coins, tabs, ragePanel, radsPanel, close]
    shop["fields"] = {"tabSelector": selector["id"], "coinsText": coinsText["id"]}
    return o, shop


def no_coins_window(ids, shop):
    o, w = window(ids, "NoCoinsWindow", "UIWindowNoCoins", 900, 460)
    title, _ = text(ids, "Title", "NOT ENOUGH RADS", 48, 800, 80, [0, 170, 0])
    message, _ = text(ids, "Message", "You need more rads for this.", 36, 800, 80, [0, 40, 0])
    toShop = button(ids, "ShopButton", "SHOP", 260, 90, [-160, -130, 0], calls(w["id"], "OnClick", "OpenShop"), ORANGE)
    close = button(ids, "CloseButton", "CLOSE", 260, 90, [160, -130, 0], calls(w["id"], "OnClick", "Hide"), GREY)
    o["children"] = [title, message, toShop, close]
    w["fields"] = {"windowShop": shop["id"]}
    return o, w


def pause_exits(root):
    """The pause window's RESTART and MAP: each closes the pause window, then runs the level-end
    window's LevelRestart or LevelEnd (the steps its own buttons take: save, maybe an advert, load)."""
    def find(o, name):
        if o.get("name") == name:
            return o
        return next((r for r in (find(c, name) for c in o.get("children", [])) if r), None)

    pause = find(root, "PauseWindow")
    win = find(root, "WinWindow")
    pauseC = component(pause, "UIIngamePause") if pause else None
    winC = component(win, "UIIngameWin") if win else None
    if pauseC is None or winC is None:
        raise SystemExit("IngameUI.json: no pause window or no win window")
    ids = Ids(PAUSE_IDS)
    exits = [button(ids, "RestartButton", "RESTART", 230, 90, [-265, -60, 0],
                    calls(pauseC["id"], "OnClick", "Hide") + calls(winC["id"], "LevelRestart"), GREY),
             button(ids, "MapButton", "MAP", 230, 90, [265, -60, 0],
                    calls(pauseC["id"], "OnClick", "Hide") + calls(winC["id"], "LevelEnd"), ORANGE)]
    names = {e["name"] for e in exits}
    pause["children"] = [c for c in pause.get("children", []) if c.get("name") not in names] + exits
    # The hand-made windows shrink to fit a screen they outgrow, as this tool's do.
    for name in ("PauseWindow", "NoVideoWindow", "WinWindow"):
        window = find(root, name)
        if window is not None and component(window, "UIFitInParent") is None:
            window["components"].append(comp(ids, "UIFitInParent"))
    # The win window offers NEXT on a win only.
    nxt = find(win, "NextButton")
    if nxt is None:
        raise SystemExit("IngameUI.json: no NextButton in the win window")
    winC.setdefault("fields", {})["nextButton"] = nxt["id"]
    # The game's look (tools/ui_skin.py), at ids of its own: the fitting above only adds what is missing.
    look_ids = Ids(PAUSE_IDS + 100)
    for e in exits:
        skin_tree(e, look_ids)


def edit_ingame_ui(doc):
    root = doc["objects"][0]
    hud = component(root, "UIIngameController")
    if hud is None:
        raise SystemExit("IngameUI.json: no UIIngameController on its root")
    ids = Ids(UI_IDS)
    shop, shopC = shop_window(ids)
    noCoins, noCoinsC = no_coins_window(ids, shopC)
    for window in (shop, noCoins):
        skin_tree(window, ids)   # the game's look (tools/ui_skin.py)
    made = {"ShopWindow": shop, "NoCoinsWindow": noCoins}

    children = root.setdefault("children", [])
    if any(c.get("name") in OUR_WINDOWS for c in children):
        # Where they are: another tool re-appending its own windows then leaves this order alone.
        root["children"] = [made.get(c.get("name"), c) for c in children]
        for name in OUR_WINDOWS:
            if not any(c.get("name") == name for c in root["children"]):
                root["children"].append(made[name])
    else:
        at = next((i for i, c in enumerate(children) if c.get("name") == "WinWindow"), len(children))
        root["children"] = children[:at] + [shop, noCoins] + children[at:]
    hud.setdefault("fields", {})
    hud["fields"]["uiShop"] = shopC["id"]
    hud["fields"]["windowNoCoins"] = noCoinsC["id"]
    pause_exits(root)
    # The level's music (day, night or boss, by the level's record).
    ids = Ids(MUSIC_IDS)
    music = obj(ids, "SceneMusic", [comp(ids, "SceneMusic")])
    if any(c.get("name") == "SceneMusic" for c in root["children"]):
        root["children"] = [music if c.get("name") == "SceneMusic" else c for c in root["children"]]
    else:
        root["children"].append(music)
    return doc


def main():
    return edit_file_main(UI_PATH, edit_ingame_ui, ROOT, __doc__.split("\n")[0])


if __name__ == "__main__":
    sys.exit(main())
