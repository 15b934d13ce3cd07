#!/usr/bin/env python3
"""Writes assets/scenes/MenuMap.json: the map between levels.

The layout is authored here (a 1920x1080 canvas that scales to the screen) so the scene can be
re-made after a merge and read as code: python3 tools/generate_menu_map.py [--check]
The look (framed panels, pressable buttons, the display font) comes from tools/ui_skin.py.
The level buttons are made at run time from the one template button, one per level of the game's
level list, and the "coming soon" button stays last after them; a new level needs nothing here.
--check changes nothing and exits 1 when the file would change.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_json import Ids, check_option  # noqa: E402
from ui_skin import skin_document  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "scenes", "MenuMap.json")

# Colours of the map.
BG = [0.09, 0.13, 0.18, 1]
PANEL = [0.16, 0.21, 0.28, 1]
CARD = [0.22, 0.30, 0.38, 1]
BUTTON = [0.95, 0.55, 0.12, 1]
BUTTON2 = [0.25, 0.55, 0.80, 1]
GREY = [0.35, 0.38, 0.42, 1]
DIM = [0, 0, 0, 0.6]
GOLD = [1.0, 0.82, 0.15, 1]
SLOT = [0.12, 0.15, 0.19, 1]
RED = [0.85, 0.18, 0.15, 1]
GREEN = [0.30, 0.70, 0.30, 1]
WHITE = [1, 1, 1, 1]
# The level cards and the gap the path between them crosses.
CARD_W = 380
PATH_GAP = 90


new_id = Ids(first=1)


class Obj:
    def __init__(self, name, parent=None, pos=(0, 0), size=None, anchors=None, pivot=None, active=True):
        self.id = new_id()
        self.name = name
        self.active = active
        self.pos = pos
        self.components = []
        self.children = []
        rt = {}
        if size is not None:
            rt["sizeDelta"] = list(size)
        if anchors is not None:
            rt["anchorMin"], rt["anchorMax"] = list(anchors[0]), list(anchors[1])
        if pivot is not None:
            rt["pivot"] = list(pivot)
        self.rect = self.add("RectTransform", **rt)
        if parent is not None:
            parent.children.append(self)

    def add(self, type_name, **fields):
        component = {"type": type_name, "id": new_id()}
        if fields:
            component["fields"] = fields
        self.components.append(component)
        return component["id"]

    def json(self):
        out = {"id": self.id, "name": self.name}
        if not self.active:
            out["active"] = False
        if tuple(self.pos) != (0, 0):
            out["position"] = [self.pos[0], self.pos[1], 0]
        out["components"] = self.components
        if self.children:
            out["children"] = [c.json() for c in self.children]
        return out


STRETCH = ((0, 0), (1, 1))


def call(target, op, **extra):
    binding = {"target": target, "call": op}
    binding.update(extra)
    return binding


def text(parent, name, value, size=(300, 60), pos=(0, 0), font=34, align="MiddleCenter", color=WHITE, **kw):
    o = Obj(name, parent, pos, size, **kw)
    cid = o.add("Text", text=value, fontSize=font, alignment=align, color=color, raycastTarget=False)
    return o, cid


def image(parent, name, color, size=(100, 100), pos=(0, 0), sprite="", raycast=True, **kw):
    o = Obj(name, parent, pos, size, **kw)
    fields = {"color": color}
    if sprite:
        fields["sprite"] = sprite
    if not raycast:
        fields["raycastTarget"] = False
    cid = o.add("Image", **fields)
    return o, cid


def button(parent, name, label, bindings, size=(280, 90), pos=(0, 0), color=BUTTON, font=34, **kw):
    o, img = image(parent, name, color, size, pos, **kw)
    bid = o.add("Button", onClick=bindings)
    _, lid = text(o, "Label", label, (0, 0), font=font, anchors=STRETCH)
    return o, bid, lid


def tab(parent, label, size, pos):
    """A tab: the active look (its own picture), the inactive look over it (shown while the tab is off)
    and the label on top. Returns the tab and the id of the inactive look's picture."""
    t, _ = image(parent, "Tab" + label.title(), BUTTON, size, pos)
    _, back = image(t, "Back", CARD, size, raycast=False)
    text(t, "Label", label, size, font=36)
    return t, back


def window(root, name, type_name, size, title, **fields):
    """A modal window: a dim backdrop over the whole screen that takes every click, and a panel."""
    w = Obj(name, root, anchors=STRETCH, size=(0, 0), active=False)
    w.add("Image", color=DIM)
    wid = w.add(type_name, **fields) if type_name else None
    panel, _ = image(w, "Panel", PANEL, size)
    panel.add("UIFitInParent")
    if title:
        text(panel, "Title", title, (size[0] - 40, 80), (0, size[1] / 2 - 60), font=48)
    return w, wid, panel


# The shop's second tab: (object, caption, rads, operation, picture, tint of the picture).
EXTRAS = (("Revive", "1 REVIVE", 600, "BuyRevive", "ico_bonus_heart", GOLD),
          ("Ability", "3 ABILITY", 900, "BuyAbilityCharges", "ico_special", WHITE))

# The map's windows: a press on any of their buttons clicks through the window's OnClick.
WINDOW_TYPES = {"UIBaseWindow", "UIShopScreen", "UIWindowNoCoins", "UIWindowLocked", "UIWindowPlay", "UIDailyReward",
                "UIUpgradeScreen", "UIMonstrumScreen"}


def add_clicks(root, click_target):
    """Every window button clicks: its first binding plays the click of the nearest window above it.
    `click_target` names the window whose OnClick stands for a window type without one. (The map's own
    buttons that open a window click through that window, bound where they are made.)"""
    windows = set()

    def collect(o):
        windows.update(c["id"] for c in o.components if c["type"] in WINDOW_TYPES)
        for child in o.children:
            collect(child)

    def walk(o, window):
        for comp in o.components:
            if comp["type"] in WINDOW_TYPES:
                window = click_target.get(comp["type"], comp["id"])
                break
        for comp in o.components:
            if comp["type"] != "Button" or window is None:
                continue
            clicks = comp.setdefault("fields", {}).setdefault("onClick", [])
            if not any(b.get("call") == "OnClick" and b.get("target") in windows for b in clicks):
                clicks.insert(0, call(window, "OnClick"))
        for child in o.children:
            walk(child, window)
    collect(root)
    walk(root, None)


def stars_rows(parent, size_slot=40, gap=8, y0=0, labels=("NORMAL", "HARD", "INSANE"), label_w=0):
    """Three rows of four star slots: each slot a dim background with the earned star inside.
    Returns the three lists of star object ids, slot 0 first (the leftmost slot shows the enemy star)."""
    tiers = []
    for row, label in enumerate(labels):
        y = y0 - row * (size_slot + gap)
        if label_w:
            text(parent, label + "Label", label, (label_w, size_slot), (-(2 * (size_slot + gap)) - label_w / 2, y),
                 font=22, align="MiddleRight")
        ids = []
        for slot in range(4):
            x = (slot - 1.5) * (size_slot + gap)
            s, _ = image(parent, "%sSlot%d" % (label.title(), slot), SLOT, (size_slot, size_slot), (x, y), raycast=False)
            star, _ = image(s, "Star", WHITE, (size_slot - 10, size_slot - 10), sprite="ui_star", raycast=False, active=False)
            ids.append(star.id)
        tiers.append(ids)
    return tiers


def build():
    objects = []
    objects.append({"template": "GameManager", "id": new_id()})

    root = Obj("MapScreen")
    # The layout is made for a box of 1440 x 1080 units that always fits the screen (4:3 to 21:9, portrait
    # phones: the canvas expands around it): what belongs to an edge is anchored to it, the rest
    # stretches or stays centred.
    root.add("Canvas", scaleMode="ScaleWithScreenSize", referenceResolution=[1440, 1080], screenMatchMode="Expand")
    map_id = root.add("UIMapScreen")  # fields filled below, once every object has its id
    root.add("Retention")  # the retention check runs while the map is open
    root.add("SceneMusic", music="music")
    map_fields = {}
    objects.append(root)

    background, _ = image(root, "Background", BG, anchors=STRETCH, size=(0, 0), raycast=False)
    background.add("Gradient2", GradientType="Vertical", StartColor=[0.15, 0.25, 0.33, 1], EndColor=[0.05, 0.08, 0.12, 1])
    safe = Obj("SafeArea", root, anchors=STRETCH, size=(0, 0))
    safe.add("SetCanvasBounds")

    # ---- Windows first (their ids are bound by the controls below); drawn last, so on top ----
    windows = Obj("Windows", root, anchors=STRETCH, size=(0, 0))

    # Info label and new-monster message.
    info = Obj("InfoLabel", windows, (0, -380), (900, 110), active=False)
    info.add("Image", color=[0.1, 0.1, 0.1, 0.92])
    _, info_text = text(info, "InfoText", "", (700, 90), (-80, 0), font=34)
    info_id = info.add("UIInfoLabel", infoText=info_text)
    button(info, "CloseButton", "OK", [call(info_id, "Hide")], (140, 80), (360, 0), BUTTON2)

    # ---- Shop ----
    shop, shop_id, shop_panel = window(windows, "ShopWindow", "UIShopScreen", (1200, 760), "SHOP")
    _, shop_coins = text(shop_panel, "CoinsText", "0", (220, 60), (440, 320), font=40, color=GOLD, align="MiddleLeft")
    image(shop_panel, "CoinsIcon", WHITE, (56, 56), (295, 320), sprite="ico_task_radiation", raycast=False)
    tabs = Obj("Tabs", shop_panel, (0, 220), (700, 80))
    tab_ids, panel_ids = [], []
    for i, label in enumerate(("RAGE", "EXTRAS")):
        t, back = tab(tabs, label, (320, 76), ((i - 0.5) * 340, 0))
        tog = t.add("Toggle", isOn=i == 0, onValueChanged=[])
        t.add("UITabsWidget", backImg=back)
        tab_ids.append((t, tog))
    rage_panel = Obj("RagePanel", shop_panel, (0, -80), (1100, 460))
    packs = (("Buy5Rage", 5, 1000, "IcoShopRage1"), ("Buy20Rage", 20, 3900, "IcoShopRage2"), ("Buy50Rage", 50, 8000, "IcoShopRage3"))
    for i, (op, count, price, place) in enumerate(packs):
        card, _ = image(rage_panel, "Pack%d" % count, CARD, (320, 420), ((i - 1) * 360, 0))
        pic, _ = image(card, "Picture", GREY, (200, 160), (0, 90))
        pic.add("UIImageChanger", place=place)
        text(card, "Count", "%d RAGE" % count, (300, 60), (0, -30), font=40)
        button(card, "BuyButton", "%d" % price, [call(shop_id, op)], (240, 80), (0, -140), BUTTON, font=36)
    rads_panel = Obj("RadsPanel", shop_panel, (0, -80), (1100, 460), active=False)
    text(rads_panel, "Hint", "Win levels, finish tasks and collect the daily reward to earn rads.",
         (1000, 60), (0, 160), font=28)
    for i, (name, label, price, op, picture, tint) in enumerate(EXTRAS):
        card, _ = image(rads_panel, name, CARD, (320, 260), ((i - 0.5) * 360, -10))
        image(card, "Picture", tint, (110, 110), (0, 60), sprite=picture, raycast=False)
        text(card, "Count", label, (300, 50), (0, -20), font=32)
        button(card, "BuyButton", "%d RADS" % price, [call(shop_id, "OnClick"), call(shop_id, op)], (240, 70), (0, -90), BUTTON, font=30)
    shop_mark = Obj("UpgradeReady", rads_panel, (0, -185), (700, 50))
    text(shop_mark, "Label", "An upgrade is ready to buy!", (700, 50), font=30, color=GOLD)
    shop_mark_id = shop_mark.add("UIExclamationWidget")
    panel_ids = [rage_panel.id, rads_panel.id]
    selector = tabs.add("UITabSelectorWidget", tabPanels=panel_ids, tabs=[tog for _, tog in tab_ids])
    for i, (t, tog) in enumerate(tab_ids):
        for comp in t.components:
            if comp["id"] == tog:
                comp["fields"]["onValueChanged"] = [call(selector, "ChangeTab", intArgument=i, passValue=False)]
    for comp in shop.components:
        if comp["id"] == shop_id:
            comp["fields"] = {"tabSelector": selector, "coinsText": shop_coins}
    button(shop_panel, "CloseButton", "CLOSE", [call(shop_id, "Hide")], (240, 80), (0, -330), GREY)

    # ---- No rads ----
    nocoins, nocoins_id, nc_panel = window(windows, "NoCoinsWindow", "UIWindowNoCoins", (900, 460), "NOT ENOUGH RADS",
                                           windowShop=shop_id)
    text(nc_panel, "Message", "You need more rads for this.", (800, 80), (0, 40), font=36)
    button(nc_panel, "ShopButton", "SHOP", [call(nocoins_id, "OnClick"), call(nocoins_id, "OpenShop")], (260, 90), (-160, -130))
    button(nc_panel, "CloseButton", "CLOSE", [call(nocoins_id, "Hide")], (260, 90), (160, -130), GREY)

    # ---- Locked level ----
    locked, locked_id, lk_panel = window(windows, "LockedWindow", "UIWindowLocked", (900, 500), "LEVEL LOCKED")
    _, unlock_text = text(lk_panel, "UnlockText", "", (800, 80), (0, 60), font=36)
    unlock_btn, _, unlock_label = button(lk_panel, "UnlockButton", "0", [call(locked_id, "UnlockPressed")], (300, 90), (-170, -120))
    text(lk_panel, "UnlockCaption", "UNLOCK FOR RADS:", (400, 40), (-170, -40), font=24)
    button(lk_panel, "CloseButton", "CLOSE", [call(locked_id, "Hide")], (260, 90), (170, -120), GREY)

    # ---- Play ----
    play, play_id, pl_panel = window(windows, "PlayWindow", "UIWindowPlay", (1300, 760), "PLAY")
    tiers = stars_rows(pl_panel, 56, 12, y0=200, label_w=200)
    modes = Obj("Modes", pl_panel, (0, -110), (1200, 200))
    free_btn, _, _ = button(modes, "FreeButton", "FREE PLAY", [call(play_id, "OnClick"), call(play_id, "LevelStartFree")], (270, 110), (-465, 0), BUTTON2)
    # Free play is bought once per level: until then its button is covered by the one that buys it.
    free_lock, _, _ = button(free_btn, "FreeLocker", "", [call(play_id, "OnClick"), call(play_id, "UnlockPressed")], (270, 110),
                             color=[0.12, 0.12, 0.15, 1])
    text(free_lock, "Caption", "BUY FREE PLAY", (260, 40), (0, 24), font=26)
    _, free_price = text(free_lock, "Price", "0 RADS", (260, 44), (0, -22), font=32, color=GOLD)
    button(modes, "NormalButton", "NORMAL", [call(play_id, "OnClick"), call(play_id, "LevelStart")], (270, 110), (-155, 0))
    hard1, _, _ = button(modes, "Hard1Button", "HARD", [call(play_id, "OnClick"), call(play_id, "LevelStartHard1")], (270, 110), (155, 0), RED)
    hard2, _, _ = button(modes, "Hard2Button", "INSANE", [call(play_id, "OnClick"), call(play_id, "LevelStartHard2")], (270, 110), (465, 0), RED)
    lockers = []
    for mode in (hard1, hard2):
        locker, _ = image(mode, "Locker", [0.2, 0.1, 0.1, 1], (270, 110))
        image(locker, "LockIcon", WHITE, (56, 56), (-90, 0), sprite="ui_lock", raycast=False)
        text(locker, "Label", "LOCKED", (180, 110), (30, 0), font=30)
        lockers.append(locker)
    lock1, lock2 = lockers
    h1text, _ = text(modes, "Hard1Text", "earn every normal star", (300, 40), (155, -85), font=22, active=False)
    h2text, _ = text(modes, "Hard2Text", "earn every hard star", (300, 40), (465, -85), font=22, active=False)
    hm1, _ = text(pl_panel, "HardOpen", "HARD OPEN", (220, 40), (420, 200), font=26, color=GOLD, active=False)
    hm2, _ = text(pl_panel, "InsaneOpen", "INSANE OPEN", (220, 40), (420, 132), font=26, color=GOLD, active=False)
    button(pl_panel, "CloseButton", "CLOSE", [call(play_id, "OnClick"), call(play_id, "Hide")], (260, 80), (0, -300), GREY)
    for comp in play.components:
        if comp["id"] == play_id:
            comp["fields"] = {"mapscreen": map_id, "windowNoCoins": nocoins_id, "hardmode1Locker": lock1.id,
                              "hardmode2Locker": lock2.id, "hardmode1Text": h1text.id, "hardmode2Text": h2text.id,
                              "starsTier1": tiers[0], "starsTier2": tiers[1], "starsTier3": tiers[2],
                              "starsHM1": hm1.id, "starsHM2": hm2.id, "freeplayLocker": free_lock.id,
                              "freeplayPriceText": free_price}
    for comp in locked.components:
        if comp["id"] == locked_id:
            comp["fields"] = {"mapscreen": map_id, "windowNoCoins": nocoins_id, "levelUnlockButtonText": unlock_label,
                              "unlockText": unlock_text}

    # ---- Monsters and upgrades ----
    monstrum = Obj("MonstrumWindow", windows, anchors=STRETCH, size=(0, 0), active=False)
    monstrum.add("Image", color=DIM)
    monstrum_id = monstrum.add("UIMonstrumScreen")
    m_panel, _ = image(monstrum, "Panel", PANEL, (-80, -120), anchors=STRETCH)
    m_tabs = Obj("Tabs", m_panel, (0, -60), (700, 80), anchors=((0.5, 1), (0.5, 1)))
    m_tab_toggles = []
    for i, label in enumerate(("MONSTERS", "UPGRADES")):
        t, back = tab(m_tabs, label, (330, 76), ((i - 0.5) * 350, 0))
        tog = t.add("Toggle", isOn=i == 0)
        t.add("UITabsWidget", backImg=back)
        m_tab_toggles.append((t, tog))
    # Monster list.
    monsters_panel = Obj("MonstersPanel", m_panel, (0, -50), (-80, -220), anchors=STRETCH)
    mscroll, _ = image(monsters_panel, "Scroll", [0, 0, 0, 0.2], (0, 0), anchors=STRETCH)
    mrow = Obj("MonsterRow", mscroll, anchors=((0, 0), (0, 1)), pivot=(0, 0.5), size=(0, 0))
    mrow.add("LayoutGroup", axis="Horizontal", spacing=24, paddingLeft=24, paddingRight=24, paddingTop=50, fitContent=True)
    mscroll.add("ScrollRect", content=mrow.rect, horizontal=True, vertical=False)
    monster_screen = monsters_panel.add("UIMonsterScreen", buttonsRoot=mrow.id)
    mb, mb_img = image(mrow, "MonsterButton", CARD, (330, 540))
    mb_btn = mb.add("Button")
    mwidget = mb.add("UIMonsterButtonWidget")
    frame, _ = image(mb, "ActiveFrame", [1.0, 0.82, 0.15, 0.16], (350, 560), raycast=False, active=False)
    # the selected monster's card: a gold border round it and a gold glow over it
    frame.add("RoundedFrame", cornerRadius=24, borderWidth=8, borderColor=GOLD, shade=0, highlight=0, shadowOffset=[0, 0])
    preview, preview_img = image(mb, "Preview", GREY, (280, 240), (0, 120), raycast=False)
    ab_imgs, ab_texts = [], []
    for k in range(2):
        a, aimg = image(mb, "Ability%d" % k, SLOT, (70, 70), (-110, -50 - k * 80), raycast=False)
        _, atext = text(mb, "AbilityText%d" % k, "", (200, 60), (40, -50 - k * 80), font=26, align="MiddleLeft")
        ab_imgs.append(aimg)
        ab_texts.append(atext)
    price_panel, _ = image(mb, "PricePanel", [0.1, 0.1, 0.1, 0.9], (300, 70), (0, -230), raycast=False)
    image(price_panel, "RadsIcon", WHITE, (48, 48), (-110, 0), sprite="ico_task_radiation", raycast=False)
    _, price_text = text(price_panel, "PriceText", "0", (200, 70), (20, 0), font=34, color=GOLD)
    sale_panel, _ = image(mb, "SalePanel", RED, (200, 90), (90, 230), raycast=False, active=False)
    _, full_price = text(sale_panel, "FullPrice", "0", (190, 40), (0, 20), font=24)
    _, sale_discount = text(sale_panel, "SaleDiscount", "-0%", (190, 40), (0, -20), font=30)
    black, _ = image(mb, "BlackPanel", [0, 0, 0, 0.55], (330, 540), raycast=False)
    # keep the frame first among the card's children so it draws behind
    mb.children.remove(frame)
    mb.children.insert(0, frame)
    for comp in mb.components:
        if comp["id"] == mb_btn:
            comp["fields"] = {"onClick": [call(mwidget, "OnButtonClick")]}
        if comp["id"] == mwidget:
            comp["fields"] = {"monsterPreview": preview_img, "blackPanel": black.id, "activeFrame": frame.id,
                              "priceText": price_text, "pricePanel": price_panel.id, "abilityImage": ab_imgs,
                              "abilityText": ab_texts, "salePanel": sale_panel.id, "fullPrice": full_price,
                              "saleDiscount": sale_discount}
    Obj("End", mrow, size=(10, 540))
    # Upgrade list.
    upgrades_panel = Obj("UpgradesPanel", m_panel, (0, -50), (-80, -220), anchors=STRETCH, active=False)
    uscroll, _ = image(upgrades_panel, "Scroll", [0, 0, 0, 0.2], (0, 0), anchors=STRETCH)
    urow = Obj("UpgradeRow", uscroll, anchors=((0, 0), (0, 1)), pivot=(0, 0.5), size=(0, 0))
    urow.add("LayoutGroup", axis="Horizontal", spacing=24, paddingLeft=24, paddingRight=24, paddingTop=60, fitContent=True)
    uscroll.add("ScrollRect", content=urow.rect, horizontal=True, vertical=False)
    upgrade_screen = upgrades_panel.add("UIUpgradeScreen", upgradeContainer=urow.id)
    ub, _ = image(urow, "UpgradeButton", CARD, (300, 500))
    ub.add("Button")
    _, ub_icon = image(ub, "Icon", GREY, (160, 160), (0, 140), raycast=False)
    _, ub_title = text(ub, "Title", "", (280, 80), (0, 20), font=28)
    prog_bg, _ = image(ub, "ProgressBack", SLOT, (240, 24), (0, -50), raycast=False)
    _, ub_prog = image(prog_bg, "Progress", WHITE, (240, 24), raycast=False)
    _, ub_level = text(ub, "Level", "", (280, 50), (0, -95), font=26)
    ub_buy, ub_buy_btn, _ = button(ub, "Buy", "BUY", [], (220, 80), (0, -190), GREEN, font=30)
    _, ub_price = text(ub_buy, "Price", "", (220, 36), (0, 60), font=26, color=GOLD)
    ub_widget = ub.add("UIBuyUpgradeWidget", progressImage=ub_prog, buyButton=ub_buy_btn, priceText=ub_price,
                       levelText=ub_level, uiMapScreen=map_id, title=ub_title, icon=ub_icon)
    for comp in ub_buy.components:
        if comp["id"] == ub_buy_btn:
            comp["fields"]["onClick"] = [call(ub_widget, "OnBuyPressed")]
    for comp in prog_bg.children[0].components:
        if comp["type"] == "Image":
            comp["fields"].update({"type": "Filled", "fillMethod": "Horizontal", "fillAmount": 0})
    Obj("End", urow, size=(10, 500))
    m_selector = m_tabs.add("UITabSelectorWidget", tabPanels=[monsters_panel.id, upgrades_panel.id],
                            tabs=[tog for _, tog in m_tab_toggles])
    for i, (t, tog) in enumerate(m_tab_toggles):
        for comp in t.components:
            if comp["id"] == tog:
                comp["fields"]["onValueChanged"] = [call(m_selector, "ChangeTab", intArgument=i, passValue=False)]
    for comp in monstrum.components:
        if comp["id"] == monstrum_id:
            comp["fields"] = {"monsterScreen": monster_screen, "upgradeScreen": upgrade_screen}
    button(m_panel, "CloseButton", "CLOSE", [call(monstrum.id, "SetActive", intArgument=0)], (220, 76), (-140, -60), GREY,
           anchors=((1, 1), (1, 1)))

    # ---- Daily reward calendar ----
    daily, daily_id, d_panel = window(windows, "DailyRewardWindow", "UIDailyReward", (1400, 620), "DAILY REWARD")
    days = Obj("Days", d_panel, (0, 30), (1330, 240))
    for day in range(7):
        d = Obj("Day%d" % (day + 1), days, ((day - 3) * 190, 0), (176, 230))
        d.add("Image", color=CARD, raycastTarget=False)
        fa, _ = image(d, "FrameActive", GOLD, (176, 12), (0, 109), raycast=False)
        fi, _ = image(d, "FrameInactive", GREY, (176, 12), (0, 109), raycast=False)
        _, day_text = text(d, "DayText", "Day %d" % (day + 1), (170, 50), (0, 60), font=30)
        value, value_text = text(d, "ValueText", "", (170, 60), (0, -10), font=40, color=GOLD)
        image(value, "RadsIcon", WHITE, (40, 40), (0, -48), sprite="ico_task_radiation", raycast=False)  # hidden with the amount
        check, _ = text(d, "CheckMark", "TAKEN", (170, 40), (0, -80), font=26, color=GREEN, active=False)
        d.add("UIDailyRewardWidget", day=day, frame_ac=fa.id, frame_in=fi.id, dayText=day_text, valueText=value_text,
              checkMark=check.id)
    button(d_panel, "CollectButton", "COLLECT", [call(daily_id, "OnClick"), call(daily_id, "OnCollectPressed")],
           (300, 90), (-170, -220), GREEN)
    button(d_panel, "CloseButton", "CLOSE", [call(daily_id, "Hide")], (260, 90), (170, -220), GREY)
    for comp in daily.components:
        if comp["id"] == daily_id:
            comp["fields"] = {"_uiMapScreen": map_id, "rewardsContainer": days.id}

    # ---- Settings ----
    settings, settings_id, s_panel = window(windows, "SettingsWindow", "UIBaseWindow", (1000, 760), "SETTINGS")
    sound, _ = image(s_panel, "SoundToggle", BUTTON2, (560, 90), (0, 200))
    sound_id = sound.add("UISoundToggle")
    sound.add("Button", onClick=[call(sound_id, "OnToggleSound")])
    s_on, _ = text(sound, "SoundOn", "SOUND: OFF", (560, 90), font=36, active=False)
    s_off, _ = text(sound, "SoundOff", "SOUND: ON", (560, 90), font=36)
    for comp in sound.components:
        if comp["id"] == sound_id:
            comp["fields"] = {"soundOn": s_on.id, "soundOff": s_off.id}
    controls = Obj("Controls", s_panel, (0, 40), (900, 160))
    text(controls, "Caption", "CONTROLS", (400, 50), (0, 55), font=30)
    ctl = controls.add("UIChangeControls")
    cbtns = {}
    for i, (name, label, value) in enumerate((("SwipeButton", "SWIPE", 1), ("ScreenButton", "BUTTONS", 2), ("BothButton", "BOTH", 0))):
        _, bid, _ = button(controls, name, label, [call(ctl, "OnSelect", intArgument=value)], (260, 80), ((i - 1) * 290, -20), CARD)
        cbtns[name] = bid
    for comp in controls.components:
        if comp["id"] == ctl:
            comp["fields"] = {"swipeBtn": cbtns["SwipeButton"], "screenBtn": cbtns["ScreenButton"], "bothBtn": cbtns["BothButton"]}
    rm, _ = image(s_panel, "RenderModeButton", CARD, (560, 80), (0, -130), active=False)
    rm_id = rm.add("UIRenderModeButton")
    rm.add("Button", onClick=[call(rm_id, "OnClick")])
    text(rm, "Label", "Render mode: Default", (560, 80), font=30)
    button(s_panel, "CloseButton", "CLOSE", [call(settings_id, "Hide")], (260, 80), (0, -290), GREY)

    # ---- Coming soon, reset confirmation ----
    soon, soon_id, so_panel = window(windows, "ComingSoonWindow", "UIBaseWindow", (900, 400), "COMING SOON")
    text(so_panel, "Message", "More cities to smash are on their way.", (800, 80), (0, 20), font=34)
    button(so_panel, "CloseButton", "OK", [call(soon_id, "Hide")], (260, 90), (0, -120), GREY)
    confirm, confirm_id, c_panel = window(windows, "ResetConfirmWindow", "UIBaseWindow", (900, 420), "RESET PROGRESS?")
    text(c_panel, "Message", "Every star, monster, upgrade and rad will be lost.", (820, 80), (0, 30), font=32)
    button(c_panel, "YesButton", "RESET", [call(map_id, "ResetProgress"), call(confirm_id, "Hide")], (260, 90), (-160, -120), RED)
    button(c_panel, "NoButton", "KEEP", [call(confirm_id, "Hide")], (260, 90), (160, -120), GREY)

    # New-monster announcement (above the other windows).
    message = Obj("NewMonsterMessage", windows, (0, 0), (900, 520), active=False)
    message.add("Image", color=PANEL)
    _, msg_text = text(message, "Text", "", (820, 80), (0, 190), font=44, color=GOLD)
    _, msg_img = image(message, "Image", GREY, (260, 220), (0, 20), raycast=False)
    msg_id = message.add("UIMessage", text=msg_text, image=msg_img, GUIMonsterScreen=monstrum.id, monsterIcon="IcoMonsterSelect")
    button(message, "ShowButton", "SHOW ME", [call(msg_id, "ShowNewMonster")], (260, 90), (-160, -190))
    button(message, "CloseButton", "LATER", [call(message.id, "SetActive", intArgument=0)], (260, 90), (160, -190), GREY)

    # ---- The map itself ----
    top = Obj("TopBar", safe, (0, -70), (0, 140), anchors=((0, 1), (1, 1)))
    rads, _ = image(top, "Rads", PANEL, (360, 90), (230, 0), anchors=((0, 0.5), (0, 0.5)))
    image(rads, "RadsIcon", WHITE, (64, 64), (-125, 0), sprite="ico_task_radiation", raycast=False)
    _, cash_text = text(rads, "GameCashText", "0", (240, 90), (40, 0), font=44, align="MiddleLeft")
    button(top, "AddRadsButton", "+", [call(shop_id, "OnClick"), call(shop_id, "Show")], (80, 80), (460, 0), GREEN, font=48, anchors=((0, 0.5), (0, 0.5)))
    stars, _ = image(top, "Stars", PANEL, (300, 90), (700, 0), anchors=((0, 0.5), (0, 0.5)))
    image(stars, "StarIcon", WHITE, (64, 64), (-105, 0), sprite="ui_star", raycast=False)
    _, stars_text = text(stars, "StarsText", "0", (180, 90), (40, 0), font=44, align="MiddleLeft")
    # Below the counters, so it covers none of them however narrow the screen.
    title, _ = text(top, "Title", "STOMPVILLE", (620, 80), (0, -105), font=64, color=GOLD)
    # The hidden cheat button: the title itself, pressed ten times, turns on cheat mode.
    for comp in title.components:
        if comp["type"] == "Text":
            comp["fields"]["raycastTarget"] = True
    cheat_enabler = title.add("CheatModeEnabler", requiredPresses=10)
    cheat_button = title.add("Button", onClick=[call(cheat_enabler, "OnCheatButton")])  # silent: it is hidden
    for comp in title.components:
        if comp["id"] == cheat_enabler:
            comp["fields"]["cheatButton"] = cheat_button
    button(top, "SettingsButton", "SETTINGS", [call(settings_id, "OnClick"), call(settings_id, "Show")], (260, 90), (-170, 0),
           CARD, anchors=((1, 0.5), (1, 0.5)))

    # The row of levels: cards on a way, each with its level's picture, the path on to the next card
    # and, on the current level, the player's monster standing on it.
    scroll, _ = image(safe, "LevelScroll", [0, 0, 0, 0.25], (-300, 600), (0, -20), anchors=((0, 0.5), (1, 0.5)))
    row = Obj("LevelButtons", scroll, anchors=((0, 0), (0, 1)), pivot=(0, 0.5), size=(0, 0))
    row.add("LayoutGroup", axis="Horizontal", spacing=PATH_GAP, paddingLeft=40, paddingRight=40, paddingTop=30, fitContent=True)
    scroll_id = scroll.add("ScrollRect", content=row.rect, horizontal=True, vertical=False)
    lb, _ = image(row, "LevelButton", CARD, (CARD_W, 540))
    lb_btn = lb.add("Button")
    lb_widget = lb.add("UILevelButtonWidget")
    # The path: dots across the gap to the next card, at the pictures' height.
    path = Obj("PathToNext", lb, (CARD_W / 2 + PATH_GAP / 2, 140), (PATH_GAP, 30))
    for k in range(3):
        dot, _ = image(path, "Dot%d" % k, GOLD, (18, 18), ((k - 1) * 26, 0), raycast=False)
        dot.add("RoundedFrame", cornerRadius=9, borderWidth=2, shade=0.2, highlight=0, shadowOffset=[0, -2])
    picture, lb_image = image(lb, "LevelImage", WHITE, (CARD_W - 30, 250), (0, 125), raycast=False)
    picture.add("RoundedFrame", cornerRadius=16, borderWidth=4, borderColor=[0.02, 0.03, 0.06, 0.8], shade=0.1, highlight=0,
                shadowOffset=[0, -4])
    _, lb_text = text(lb, "TextId", "Level 1", (CARD_W - 20, 64), (0, -30), font=46)
    normal = Obj("StarsNormal", lb, (0, -150), (320, 160))
    lb_tiers = stars_rows(normal, 40, 8, y0=50, labels=("NORMAL", "HARD", "INSANE"))
    lb_hm1, _ = text(lb, "HardOpen", "HARD", (150, 36), (-80, -245), font=24, color=GOLD, active=False)
    lb_hm2, _ = text(lb, "InsaneOpen", "INSANE", (150, 36), (80, -245), font=24, color=GOLD, active=False)
    excl, _ = image(lb, "Exclamation", RED, (60, 60), (CARD_W / 2 - 30, 250), raycast=False)
    text(excl, "Label", "!", (60, 60), font=44)
    boss, _ = image(lb, "BossIcon", RED, (120, 50), (-CARD_W / 2 + 70, 250), raycast=False, active=False)
    text(boss, "Label", "BOSS", (120, 50), font=28)
    # The player's monster on the current level: its portrait in a gold ring, standing on the picture.
    marker = Obj("CurrentMarker", lb, (CARD_W / 2 - 70, 95), (140, 170), active=False)
    ring, _ = image(marker, "Ring", GOLD, (132, 132), (0, 15), raycast=False)
    ring.add("RoundedFrame", cornerRadius=66, borderWidth=4, borderColor=[0.35, 0.2, 0.0, 1], shade=0.2, highlight=0,
             shadowOffset=[0, -6])
    portrait, _ = image(ring, "Portrait", WHITE, (116, 116), raycast=False)
    portrait.add("RoundedFrame", cornerRadius=58, borderWidth=0, shade=0, highlight=0, shadowOffset=[0, 0])
    portrait.add("UIImageChanger", place="IcoMonsterPreview")
    tag, _ = image(marker, "Tag", RED, (110, 40), (0, -62), raycast=False)
    text(tag, "Label", "YOU", (110, 40), font=28)
    lock, _ = image(lb, "Lock", [0.05, 0.06, 0.10, 1], (CARD_W, 540))
    lock_btn = lock.add("Button")
    image(lock, "LockIcon", WHITE, (150, 150), (0, 150), sprite="ui_lock", raycast=False)
    text(lock, "Label", "LOCKED", (320, 60), (0, 45), font=40)
    _, earned = text(lock, "StarsEarned", "0/", (150, 60), (-55, -110), font=40, align="MiddleRight", color=GOLD)
    _, needed = text(lock, "StarsNeeded", "0", (100, 60), (70, -110), font=40, align="MiddleLeft", color=GOLD)
    image(lock, "StarIcon", WHITE, (46, 46), (100, -110), sprite="ui_star", raycast=False)
    text(lock, "Hint", "stars to open", (320, 50), (0, -170), font=28)
    for comp in lb.components:
        if comp["id"] == lb_btn:
            comp["fields"] = {"onClick": [call(lb_widget, "OnClick")]}
        if comp["id"] == lb_widget:
            comp["fields"] = {"textId": lb_text, "imgLock": lock.id, "starsNormal": normal.id, "starsTier1": lb_tiers[0],
                              "starsTier2": lb_tiers[1], "starsTier3": lb_tiers[2], "starsHM1": lb_hm1.id,
                              "starsHM2": lb_hm2.id, "starsEarnedText": earned, "starsNeededText": needed,
                              "exclamationIcon": excl.id, "levelImage": lb_image, "bossIcon": boss.id,
                              "currentMarker": marker.id, "pathToNext": path.id, "pathOpenColor": GOLD, "pathClosedColor": GREY}
    for comp in lock.components:
        if comp["id"] == lock_btn:
            comp["fields"] = {"onClick": [call(lb_widget, "OnLockedClick")]}
    # The level's name shows on a locked card too; the path and the monster stand beside and over the
    # card: drawn after its other contents.
    title_object = next(c for c in lb.children if c.name == "TextId")
    lb.children.remove(title_object)
    lb.children.append(title_object)
    lb.children.remove(path)
    lb.children.append(path)
    lb.children.remove(marker)
    lb.children.append(marker)
    soon_btn, _ = image(row, "ComingSoonButton", GREY, (CARD_W, 540))
    soon_widget = soon_btn.add("UIComingSoonButtonWidget", windowComingSoon=soon_id)
    soon_btn.add("Button", onClick=[call(soon_widget, "OnClick")])
    text(soon_btn, "Label", "COMING\nSOON", (320, 200), font=48)
    scroller = scroll.add("ContentScrollerWidget", scrollRect=scroll_id)
    left, _, _ = button(safe, "ScrollLeft", "<", [call(scroller, "OnScrollLeftPressed")], (90, 200), (75, -20), BUTTON2, font=60,
                        anchors=((0, 0.5), (0, 0.5)))
    right, _, _ = button(safe, "ScrollRight", ">", [call(scroller, "OnScrollRightPressed")], (90, 200), (-75, -20), BUTTON2,
                         font=60, anchors=((1, 0.5), (1, 0.5)))
    for comp in scroll.components:
        if comp["id"] == scroller:
            comp["fields"]["gridScrollRight"] = right.id
            comp["fields"]["gridScrollLeft"] = left.id

    # Bottom bar: monster picture, monsters, upgrades, shop, daily reward.
    bottom = Obj("BottomBar", safe, (0, 95), (0, 170), anchors=((0, 0), (1, 0)))
    pv, _ = image(bottom, "MonsterPreview", GREY, (150, 150), (120, 0), anchors=((0, 0.5), (0, 0.5)))
    preview_id = pv.add("UIImageChanger", place="IcoMonsterPreview")
    # Beside the monster picture at the left edge, also on a 4:3 screen.
    entries = Obj("Entries", bottom, (90, 0), (1160, 150))
    open_monsters = [call(upgrade_screen, "OnClick"), call(monstrum.id, "SetActive", intArgument=1),
                     call(m_selector, "ChangeTab", intArgument=0)]
    open_upgrades = [call(upgrade_screen, "OnClick"), call(monstrum.id, "SetActive", intArgument=1),
                     call(m_selector, "ChangeTab", intArgument=1)]
    button(entries, "MonstersButton", "MONSTERS", open_monsters, (270, 120), (-435, 0), BUTTON2, font=36)
    upg, _, _ = button(entries, "UpgradesButton", "UPGRADES", open_upgrades, (270, 120), (-145, 0), BUTTON2, font=36)
    upg_mark, _ = image(upg, "Exclamation", RED, (50, 50), (130, 50), raycast=False)
    text(upg_mark, "Label", "!", (50, 50), font=38)
    upg_mark_id = upg_mark.add("UIExclamationWidget")
    button(entries, "ShopButton", "SHOP", [call(shop_id, "OnClick"), call(shop_id, "Show")], (270, 120), (145, 0), BUTTON, font=36)
    daily_btn, _, _ = button(entries, "DailyButton", "DAILY", [call(daily_id, "OnClick"), call(daily_id, "Show")], (270, 120), (435, 0), GREEN, font=36)
    # Opaque, so the button's label does not show through the countdown (hours:minutes over seconds).
    daily_lock, _ = image(daily_btn, "Lock", [0.10, 0.16, 0.12, 1], (270, 120), active=False)
    text(daily_lock, "Caption", "NEXT REWARD", (260, 30), (0, 42), font=20, color=GOLD)
    # While the lock shows, a press on the daily button lands on the lock, which does nothing: a locked
    # calendar does not open.
    daily_lock.add("Button")
    _, countdown = text(daily_lock, "Countdown", "", (260, 84), (0, -14), font=28)
    daily_mark, _ = image(daily_btn, "Exclamation", RED, (50, 50), (130, 50), raycast=False, active=False)
    text(daily_mark, "Label", "!", (50, 50), font=38)
    daily_btn.add("DailyRewardController", _uiMapScreen=map_id, lockImage=daily_lock.id, cooldownText=countdown)

    cheat = Obj("CheatPanel", safe, (-150, 230), (300, 220), anchors=((1, 0), (1, 0)), active=False)
    cheat.add("Image", color=[0.3, 0.05, 0.05, 0.9])
    # Developer controls elsewhere on the map follow the cheat panel.
    cheat.add("MultipleObjectsEnabler", objects=[rm.id])
    text(cheat, "Caption", "CHEATS", (280, 40), (0, 85), font=26)
    button(cheat, "AddRadsButton", "+5000 RADS", [call(shop_id, "Cheat5000Rads")], (260, 64), (0, 25), GREEN, font=26)
    button(cheat, "ResetButton", "RESET", [call(map_id, "AskResetProgress")], (260, 64), (0, -55), RED, font=26)

    add_clicks(root, click_target={"UIMonstrumScreen": upgrade_screen})

    # The windows draw over the map: move them after the map's own objects.
    root.children.remove(windows)
    root.children.append(windows)

    map_fields.update({
        "gameCashText": cash_text, "starsText": stars_text, "windowPlay": play_id, "windowLocked": locked_id,
        "windowNoCoins": nocoins_id, "windowShop": shop_id, "windowInfo": info_id, "windowMonstrum": monstrum_id,
        "cheatButton": cheat.id, "upgradeButton": upg.id, "dailyExclamation": daily_mark.id, "uiMessage": msg_id,
        "upgradeExclamation": upg_mark_id, "upgradeExclamationInShop": shop_mark_id, "levelButtonsRoot": row.id,
        "currentMonsterPreview": preview_id, "windowResetConfirm": confirm_id})
    for comp in root.components:
        if comp["id"] == map_id:
            comp["fields"] = map_fields
    root.add("ShowADBanner")  # the map carries the banner (from the second map visit of a run on)

    doc = {"format_version": 1, "objects": [o if isinstance(o, dict) else o.json() for o in objects]}
    return skin_document(doc, new_id)


def main(argv):
    check = check_option(argv, "generate_menu_map.py", __doc__)
    text = json.dumps(build(), indent=1) + "\n"
    old = open(OUT).read() if os.path.exists(OUT) else None
    if check:
        if text != old:
            print("would change", os.path.relpath(OUT, ROOT))
            return 1
        return 0
    if text != old:
        with open(OUT, "w") as f:
            f.write(text)
    print("wrote", os.path.relpath(OUT, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
