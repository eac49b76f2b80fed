#!/usr/bin/env python3
"""Writes the museum's pool templates and its booth tip into content/Prefabs/.

    python3 tools/make_museum_prefabs.py          # rewrite the files
    python3 tools/make_museum_prefabs.py --check  # exit 1 when a committed file differs

Output: Customer.json (a museum visitor, four looks), FossilCoin.json (the coin a visitor drops:
plain and bonus models, the floating amount), SlightseeingBus.json (the sightseeing bus) and
FossilBoothTips.json (the tip over every booth: unlock price, bone progress, revenue; the map
places one in each booth).

Everything is built from primitives, feet (or wheels) on local y 0 and the front along +z, sized
for the museum camera (about five pixels per world unit on a portrait phone): a visitor stands
about 8 units tall, a coin model is 0.8 across and shows at the coin's scale 5.
"""
import os
import sys

from generated import write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "content", "Prefabs"))
SHADOW = [0, 0, 0, 0.28]
SKIN_TONES = ["#F1C7A5", "#D9A47E", "#A8714C", "#F5D3B8"]
SHIRTS = ["#E5533D", "#3A7BD5", "#F2B705", "#2E9E6A"]
TROUSERS = ["#2F3B52", "#4A4A4A", "#5B4636", "#283845"]
HAIR = ["#3B2A1E", "#1F1A17", "#C98B3B", "#6B4A2E"]


def r(v):
    return [round(x, 4) for x in v]


def part(name, position, shape, size, colour, rotation=None, children=None, active=None):
    n = {"name": name, "position": r(position),
         "components": [{"type": "MeshRenderer", "Shape": shape, "Size": r(size), "Color": colour}]}
    if rotation:
        n["rotation"] = r(rotation)
    if children:
        n["children"] = children
    if active is not None:
        n["active"] = active
    return n


def group(name, children, position=None, active=None, components=None, scale=None, rotation=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = r(position)
    if rotation is not None:
        n["rotation"] = r(rotation)
    if scale is not None:
        n["scale"] = r(scale)
    if components:
        n["components"] = components
    n["children"] = children
    return n


def rect(size, pos=None, anchor=None, pivot=None):
    c = {"type": "RectTransform", "sizeDelta": size}
    if pos:
        c["anchoredPosition"] = pos
    if anchor:
        c["anchorMin"], c["anchorMax"] = anchor, anchor
    if pivot:
        c["pivot"] = pivot
    return c


def ui(name, comps, children=None, active=None, position=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = position
    n["components"] = comps
    if children:
        n["children"] = children
    return n


def text(t, size, colour, align=None):
    c = {"type": "Text", "text": t, "fontSize": size, "color": colour, "raycastTarget": False,
         "outline": True, "outlineColor": [0.12, 0.08, 0.04, 0.9], "outlineWidth": 4}
    if align:
        c["alignment"] = align
    return c


def image(colour=None, sprite=None, **extra):
    c = {"type": "Image", "raycastTarget": False}
    if sprite:
        c["sprite"] = sprite
    if colour:
        c["color"] = colour
    c.update(extra)
    return c


def head_tips(y, scale):
    """The bar a visitor's look fills, and its pay-out text."""
    return ui("HeadTips", [
        {"type": "HeadTips", "_imgProgress": "HeadTips/Bar/Fill", "_txtMsg": "HeadTips/Pay/Text"},
        rect([200, 60])], position=None, children=[
        ui("Bar", [rect([160, 26]), image([0.1, 0.1, 0.1, 0.7])], active=False, children=[
            ui("Fill", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-6, -6]},
                        image([1.0, 0.8, 0.2, 1], filled=True, fillMethod="Horizontal", fillAmount=0)])]),
        ui("Pay", [rect([200, 60]), {"type": "CanvasGroup", "alpha": 1, "interactable": False,
                                     "blocksRaycasts": False}], active=False, children=[
            ui("Text", [rect([200, 60]), text("", 40, [1, 0.85, 0.2, 1])], position=[0, -15, 0])])]) | {
        "position": [0, y, 0], "scale": [scale, scale, scale]}


def person(k):
    """A visitor twice life size next to the skeletons, so that it reads from the museum camera."""
    skin, shirt, trousers, hair = SKIN_TONES[k], SHIRTS[k], TROUSERS[k], HAIR[k]
    parts = [
        part("LegL", [-0.35, 0.8, 0], "Cube", [0.5, 1.6, 0.55], trousers),
        part("LegR", [0.35, 0.8, 0], "Cube", [0.5, 1.6, 0.55], trousers),
        part("Body", [0, 2.35, 0], "Capsule", [1.5, 1.9, 0.95], shirt),
        part("ArmL", [-0.95, 2.3, 0], "Capsule", [0.38, 1.5, 0.38], shirt, rotation=[0, 0, 8]),
        part("ArmR", [0.95, 2.3, 0], "Capsule", [0.38, 1.5, 0.38], shirt, rotation=[0, 0, -8]),
        part("Head", [0, 3.75, 0], "Sphere", [1.05, 1.05, 1.05], skin),
        part("Hair", [0, 4.05, -0.08], "Sphere", [1.1, 0.6, 1.05], hair),
    ]
    if k == 1:  # a cap
        parts.append(part("Cap", [0, 4.25, 0.15], "Cylinder", [1.1, 0.25, 1.2], "#F2F2F2"))
    if k == 2:  # a backpack
        parts.append(part("Pack", [0, 2.45, -0.7], "Cube", [1.0, 1.2, 0.5], "#7A4E2D"))
    return group(f"Skin{k}", parts, active=k == 0, scale=[1.8, 1.8, 1.8])


def customer():
    return {"name": "Customer", "components": [
        {"type": "Customer", "MoveSpeed": 6, "Walk": "Walk", "Idle": "Idle"},
        {"type": "NavAgent", "maxSpeed": 6, "endReachedDistance": 0.4, "rotationSpeed": 12},
        {"type": "Animator", "Controller": "Customer"}], "children": [
        part("Shadow", [0, 0.02, 0], "Cylinder", [3.4, 0.02, 2.9], SHADOW),
        group("Skins", [person(k) for k in range(4)]),
        head_tips(9.5, 0.06),
    ]}


def coin():
    gold, rim, pro, gem = "#FFC928", "#E09A12", "#FF5A8A", "#FFFFFF"
    plain = group("Coin", [
        part("Face", [0, 0, 0], "Cylinder", [0.8, 0.14, 0.8], gold, rotation=[90, 0, 0], children=[
            part("Rim", [0, 0, 0], "Cylinder", [0.62, 0.16, 0.62], rim)])],
        components=[{"type": "Animator", "Controller": "FossilCoin"}])
    bonus = group("CoinPro", [
        part("Face", [0, 0, 0], "Cylinder", [1.0, 0.16, 1.0], pro, rotation=[90, 0, 0], children=[
            part("Star", [0, 0, 0], "Cylinder", [0.55, 0.18, 0.55], gold)]),
        part("Spark", [0, 0.7, 0], "Sphere", [0.22, 0.22, 0.22], gem)],
        active=False, components=[{"type": "Animator", "Controller": "FossilCoin"}])
    return {"name": "FossilCoin", "layer": 18, "components": [
        {"type": "FossilCoin", "pointsCount": 20, "radius": 10, "jumpHeight": 5, "duration": 1,
         "CoinObj": "Model/Coin", "CoinProObj": "Model/CoinPro", "animator_Coin": "Model/Coin",
         "animator_CoinPro": "Model/CoinPro", "_txtMsg": "Canvas/Text", "RecycleDelay": 5},
        {"type": "BoxCollider", "center": [0, 0.1, 0], "size": [1.2, 1.2, 1.2]}], "children": [
        group("Model", [plain, bonus], position=[0, 0.45, 0]),
        part("Shadow", [0, 0.01, 0], "Cylinder", [0.7, 0.01, 0.7], SHADOW),
        group("Canvas", [ui("Text", [rect([300, 80]), text("", 56, [1, 0.86, 0.2, 1])], active=False,
                            position=[0, -15, 0])],
              position=[0, 1.2, 0], scale=[0.02, 0.02, 0.02], components=[rect([300, 80])]),
    ]}


def bus():
    body, stripe, glass, tyre, hub = "#F28C28", "#FFFFFF", "#2F4A60", "#2B2B30", "#8E969E"
    parts = [
        part("Shadow", [0, 0.02, 0], "Cube", [5.4, 0.02, 15.5], SHADOW),
        part("Chassis", [0, 1.1, 0], "Cube", [4.6, 1.0, 14.8], "#3E4147"),
        part("Body", [0, 3.0, 0], "Cube", [4.8, 3.4, 15], body),
        part("Stripe", [0, 2.4, 0], "Cube", [4.86, 0.5, 15.06], stripe),
        part("Roof", [0, 4.85, 0], "Cube", [4.4, 0.3, 14.2], "#F5F1E6"),
        part("Sign", [0, 5.35, 4.5], "Cube", [3.4, 0.7, 0.3], "#2E9E6A"),
        part("Windscreen", [0, 3.6, 7.52], "Cube", [4.2, 1.6, 0.06], glass),
    ]
    for i, z in enumerate([-5.2, -2.6, 0, 2.6, 5.2]):
        for side, x in (("L", -2.42), ("R", 2.42)):
            parts.append(part(f"Window{i}{side}", [x, 3.7, z], "Cube", [0.06, 1.2, 2.0], glass))
    for i, z in enumerate([-4.8, 4.8]):
        for side, x in (("L", -2.3), ("R", 2.3)):
            parts.append(part(f"Wheel{i}{side}", [x, 0.8, z], "Cylinder", [1.6, 0.6, 1.6], tyre, rotation=[0, 0, 90],
                              children=[part("Hub", [0, 0, 0], "Cylinder", [0.8, 0.64, 0.8], hub)]))
    return {"name": "SlightseeingBus", "components": [
        {"type": "Bus", "MoveSpeed": 16, "Walk": "Walk", "Idle": "Idle", "MaxCustomers": 20, "SpawnInterval": 2},
        {"type": "NavAgent", "maxSpeed": 16, "endReachedDistance": 0.6, "rotationSpeed": 6}],
        "children": [group("Body", parts)]}


def booth_tips():
    return {"name": "FossilBoothTips", "components": [
        {"type": "FossilBoothTips", "_imgProgress": "Progress/Bar/Fill", "_imgGroup": "Progress",
         "_txtProgress": "Progress/Bar/Text", "_txtRevenue": "Progress/Revenue/Text", "_animator": "",
         "LockObj": "Lock", "_txtUnlockPrice": "Lock/Price", "LookObj_Lock": "Lock",
         "LookObj_Progress": "Progress"},
        {"type": "Animator", "Controller": "FossilBoothTips"},
        rect([320, 180])], "children": [
        ui("Lock", [rect([300, 110]), image([0.16, 0.12, 0.1, 0.82], "UIAtlas/tip_bg")], active=False, children=[
            ui("Icon", [rect([76, 76], pos=[-100, 0]), image(None, "UIAtlas/icon_lock", preserveAspect=True)]),
            ui("Coin", [rect([56, 56], pos=[-36, 0]), image(None, "UIAtlas/icon_money", preserveAspect=True)]),
            ui("Price", [rect([180, 80], pos=[60, 0]), text("0", 54, [1, 0.9, 0.35, 1], "Left")])]),
        ui("Progress", [rect([300, 140])], active=False, children=[
            ui("Bar", [rect([280, 50], pos=[0, 30]), image([0.12, 0.1, 0.08, 0.85], "UIAtlas/progress_bg")],
               children=[
                ui("Fill", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, -10]},
                            image([0.96, 0.93, 0.82, 1], filled=True, fillMethod="Horizontal", fillAmount=0)]),
                ui("Bone", [rect([56, 56], pos=[-150, 0]), image(None, "UIAtlas/icon_bone", preserveAspect=True)]),
                ui("Text", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                            text("0/0", 38, [1, 1, 1, 1])])]),
            ui("Revenue", [rect([280, 56], pos=[0, -30])], children=[
                ui("Coin", [rect([50, 50], pos=[-110, 0]), image(None, "UIAtlas/icon_coin", preserveAspect=True)]),
                ui("Text", [rect([220, 56], pos=[30, 0]), text("500 /", 44, [1, 0.86, 0.25, 1], "Left")])])]),
    ]}


FILES = {
    "Customer.json": customer(),
    "FossilCoin.json": coin(),
    "SlightseeingBus.json": bus(),
    "FossilBoothTips.json": booth_tips(),
}


def main():
    return write_or_check(FILES, OUT)


if __name__ == "__main__":
    sys.exit(main())
