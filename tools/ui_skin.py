"""The game's one interface look, put on a whole interface tree of a scene file.

Used by the generators of the interfaces (tools/generate_menu_map.py for the map and its windows,
tools/hud_layout.py for the level's HUD and windows), so every screen gets the same look from data:
  - panels, cards and buttons (plain coloured images: no sprite, not white, not see-through, not a
    backdrop over the whole screen) get a
    RoundedFrame: rounded corners, a border, a vertical shade, a highlight and a drop shadow; window
    panels (objects named "Panel") a gold border;
  - every button and toggle gets a PressScale (it shrinks while held and springs back);
  - headlines, capital labels and numbers are set in the display font with an outline and a drop
    shadow; other texts get a light shadow.
An object that already carries a RoundedFrame or PressScale, or a text that names its font, is left
as it is: the pass can run again over its own output, and a generator may set a look of its own.
"""

DISPLAY_FONT = "display"
OUTLINE = [0.05, 0.06, 0.12, 0.9]
GOLD_EDGE = [1.0, 0.80, 0.28, 0.95]
DARK_EDGE = [0.02, 0.03, 0.06, 0.6]


def _component(o, type_name):
    for c in o.get("components", []):
        if c["type"] == type_name:
            return c
    return None


def _fields(c):
    return c.setdefault("fields", {}) if c is not None else {}


def _size(o):
    rect = _component(o, "RectTransform")
    fields = rect.get("fields", {}) if rect else {}
    size = fields.get("sizeDelta", [100, 100])
    stretched = fields.get("anchorMin", [0.5, 0.5]) != fields.get("anchorMax", [0.5, 0.5])
    return size, stretched


# Texts filled at run time whose object's name says they hold a number.
NUMBER_NAMES = ("Hp", "Score", "Income", "Count", "Price", "Remaining", "Value", "Timer")


def is_display_text(value, font_size, bold, name=""):
    """Headlines and numbers: big or bold texts, labels in capitals, and counters ("12", "0/3", "+",
    "-20%"; an empty text by its object's name). Sentences in small type stay in the reading font."""
    letters = [ch for ch in value if ch.isalpha()]
    if font_size >= 44 or bold:
        return True
    if not value.strip():
        return font_size >= 40 or any(word in name for word in NUMBER_NAMES)
    if not letters:
        return True
    return all(ch.isupper() for ch in letters) and font_size >= 20


def frame_for(o, image_fields, is_widget, parent_frame):
    """The RoundedFrame fields of a plain image, or None when it keeps the flat look."""
    if image_fields.get("sprite") or image_fields.get("type") == "Filled" and image_fields.get("fillMethod", "Radial360") not in (
            "Horizontal", "Vertical"):
        return None
    colour = image_fields.get("color", [1, 1, 1, 1])
    if colour[3] < 0.5 or colour == [1, 1, 1, 1]:
        return None   # see-through, or a white stand-in for a picture set at run time
    size, stretched = _size(o)
    if stretched and size == [0, 0] and not parent_frame:
        return None   # a backdrop over its whole parent: the screen, or a window's dimmer
    w, h = (abs(size[0]), abs(size[1])) if not stretched else (400, 400)
    if stretched and size == [0, 0] and parent_frame:
        # A cover over a framed parent (a lock, a second look of a tab) takes the parent's shape.
        return dict(parent_frame, shadowOffset=[0, 0], highlight=0)
    short = max(1.0, min(w, h))
    window_panel = o["name"] == "Panel" and not is_widget
    radius = 28 if window_panel else min(22, round(short * 0.22))
    border = 5 if window_panel else (3 if short >= 40 else 2)
    return {
        "cornerRadius": radius,
        "borderWidth": border,
        "borderColor": GOLD_EDGE if window_panel else DARK_EDGE,
        "shade": 0.16 if window_panel else 0.24,
        "highlight": 0.12 if window_panel else (0.28 if is_widget else 0.14),
        "shadowOffset": [0, -10] if window_panel else [0, -max(2, min(6, round(short * 0.06)))],
    }


def skin_text(text_component, name):
    fields = _fields(text_component)
    if "font" in fields or "outlineWidth" in fields:
        return False
    size = fields.get("fontSize", 14)
    bold = fields.get("fontStyle", "Normal") in ("Bold", "BoldAndItalic")
    if is_display_text(fields.get("text", ""), size, bold, name):
        fields["font"] = DISPLAY_FONT
        fields["outlineWidth"] = round(max(1.5, size * 0.06), 1)
        fields["outlineColor"] = OUTLINE
        fields["shadowOffset"] = [0, -round(max(2.0, size * 0.1), 1)]
    else:
        fields["shadowOffset"] = [0, -2]
    return True


def skin_tree(o, new_id, parent_frame=None, skip=lambda o: False):
    """Puts the look on `o` and everything under it; `new_id()` gives the ids of added components.
    Subtrees for which `skip(object)` holds are left alone (another tool writes them)."""
    if skip(o):
        return
    components = o.setdefault("components", [])
    is_widget = any(c["type"] in ("Button", "Toggle") for c in components)
    image = _component(o, "Image")
    frame = _component(o, "RoundedFrame")
    own_frame = _fields(frame) if frame else None
    if image is not None and frame is None:
        look = frame_for(o, image.get("fields", {}), is_widget, parent_frame)
        if look is not None:
            # Beside its image (tools that keep a component last in the list find it still last).
            components.insert(components.index(image) + 1, {"type": "RoundedFrame", "id": new_id(), "fields": look})
            own_frame = look
    if is_widget and _component(o, "PressScale") is None:
        widget = next(c for c in components if c["type"] in ("Button", "Toggle"))
        components.insert(components.index(widget) + 1, {"type": "PressScale", "id": new_id()})
    text = _component(o, "Text")
    if text is not None:
        skin_text(text, o.get("name", ""))
    for child in o.get("children", []):
        skin_tree(child, new_id, own_frame, skip)


def skin_document(doc, new_id, skip=lambda o: False):
    for o in doc.get("objects", []):
        if "components" in o:
            skin_tree(o, new_id, skip=skip)
    return doc


def ids_in_range(doc, first):
    """An id allocator for additions to an existing file: ids from `first` up that the file does not use."""
    used = set()

    def walk(o):
        used.add(o.get("id"))
        for c in o.get("components", []):
            used.add(c.get("id"))
        for child in o.get("children", []):
            walk(child)
    for o in doc.get("objects", []):
        walk(o)
    state = {"next": first}

    def new_id():
        while state["next"] in used:
            state["next"] += 1
        used.add(state["next"])
        return state["next"]
    return new_id
