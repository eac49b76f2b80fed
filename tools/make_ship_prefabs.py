#!/usr/bin/env python3
"""Writes the ship pool templates TheShip1 .. TheShip18 into content/Prefabs/.

    python3 tools/make_ship_prefabs.py          # rewrite the files
    python3 tools/make_ship_prefabs.py --check  # exit 1 when a committed file differs

Waterway w sails models 3w-2, 3w-1 and 3w: two small ships (a tug-sized freighter, a passenger
boat) and one large freighter that fills a lock chamber alone. The game scales a ship by 5.2, so
the sizes below are a fifth of the world's: a small ship is about 11 units long and 3.6 wide
(two fit side by side in a chamber's lanes 0 and 2, 3.5 either side of its middle), the large one
about 22 by 8 (the middle lane). Each waterway paints its three ships in its own colour.

Children, in the order the game relies on: 0 "Wake" (foam at the stern), 1 "RayPos" (the origin
and direction of the look-ahead ray, at the bow), 2 "VFX" (effect slots), 3 "Model" (the hull).
The hull is modelled lying on its side, z up and bow along +y, as ship meshes come from a modeller;
the game stands it up by giving the fourth child local Euler angles (-90, 180, 0), which turns
model (x, y, z) into ship (-x, z, y). The ship's colliders lie on layer 14.
"""
import os
import sys

from generated import write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "content", "Prefabs"))

LAYER_SHIP = 14
# One hull colour per waterway 1..6.
HULLS = ["#C0392B", "#2E6DB4", "#2E9E6A", "#D9822B", "#7D3C98", "#1F8A8A"]
WHITE, DECK, DARK, GLASS, RUST, FOAM = "#F4F1EA", "#B8895A", "#3E4147", "#2F4A60", "#8C3B2E", [1, 1, 1, 0.55]
SPEED = 8.0


def r4(v):
    return [round(x, 4) for x in v]


def mesh(shape, size, colour, material=None):
    c = {"type": "MeshRenderer", "Shape": shape, "Size": r4(size)}
    if colour is not None:
        c["Color"] = colour
    if material:
        c["Material"] = material
    return c


def part(name, pos, size, colour, shape="Cube", material=None):
    """A part placed in ship space (x right, y up, z forward), written in model space."""
    x, y, z = pos
    sx, sy, sz = size
    return {"name": name, "position": r4([-x, z, y]), "components": [mesh(shape, [sx, sz, sy], colour, material)]}


def hull(length, beam, height, colour):
    """A hull from boxes: the body, a narrower bow and stern, a deck and a waterline stripe."""
    body = length * 0.7
    return [
        part("Body", (0, height / 2 - 0.1, 0), (beam, height, body), colour, material="Paint"),
        part("Bow", (0, height / 2 - 0.05, body / 2 + length * 0.09), (beam * 0.72, height * 0.92, length * 0.18),
             colour, material="Paint"),
        part("BowTip", (0, height / 2, body / 2 + length * 0.2), (beam * 0.36, height * 0.84, length * 0.06),
             colour, material="Paint"),
        part("Stern", (0, height / 2 - 0.05, -body / 2 - length * 0.05), (beam * 0.86, height * 0.9, length * 0.1),
             colour, material="Paint"),
        part("Stripe", (0, 0.02, 0), (beam * 1.02, 0.06, body), RUST),
        part("Deck", (0, height - 0.08, 0), (beam * 0.94, 0.04, body * 0.98), DECK),
    ]


def small_freighter(colour):
    length, beam, height = 2.2, 0.7, 0.32
    parts = hull(length, beam, height, colour)
    parts += [
        part("Bridge", (0, height + 0.18, -0.55), (0.55, 0.32, 0.42), WHITE, material="Paint"),
        part("BridgeGlass", (0, height + 0.26, -0.33), (0.5, 0.1, 0.02), GLASS, material="Glass"),
        part("Funnel", (0, height + 0.45, -0.72), (0.16, 0.3, 0.16), DARK, shape="Cylinder"),
        part("Crate1", (0, height + 0.1, 0.25), (0.44, 0.2, 0.36), "#E8B33A", material="Paint"),
        part("Crate2", (0, height + 0.1, 0.68), (0.44, 0.2, 0.3), "#3A7BD5", material="Paint"),
    ]
    return length, beam, height, parts


def passenger_boat(colour):
    length, beam, height = 2.1, 0.72, 0.3
    parts = hull(length, beam, height, WHITE)
    parts[0]["components"][0]["Color"] = colour
    parts += [
        part("Cabin", (0, height + 0.14, -0.05), (0.6, 0.26, 1.1), WHITE, material="Paint"),
        part("Windows", (0, height + 0.17, -0.05), (0.62, 0.08, 1.0), GLASS, material="Glass"),
        part("Roof", (0, height + 0.29, -0.05), (0.66, 0.04, 1.16), colour, material="Paint"),
        part("Mast", (0, height + 0.55, 0.35), (0.05, 0.5, 0.05), DARK, shape="Cylinder"),
        part("Flag", (0.09, height + 0.72, 0.35), (0.16, 0.1, 0.02), "#FFD23F"),
    ]
    return length, beam, height, parts


def large_freighter(colour):
    length, beam, height = 4.2, 1.5, 0.5
    parts = hull(length, beam, height, colour)
    parts += [
        part("Bridge", (0, height + 0.3, -1.2), (1.2, 0.6, 0.6), WHITE, material="Paint"),
        part("BridgeTop", (0, height + 0.66, -1.15), (1.3, 0.12, 0.5), WHITE, material="Paint"),
        part("BridgeGlass", (0, height + 0.45, -0.89), (1.1, 0.14, 0.02), GLASS, material="Glass"),
        part("Funnel", (0, height + 0.85, -1.42), (0.3, 0.5, 0.3), DARK, shape="Cylinder"),
    ]
    stacks = ["#E8B33A", "#3A7BD5", "#C0392B", "#2E9E6A", "#D9822B", "#8E44AD"]
    for i in range(4):
        for j, side in enumerate((-0.33, 0.33)):
            parts.append(part(f"Box{i}{j}", (side, height + 0.15 + 0.02, -0.45 + i * 0.55), (0.6, 0.3, 0.5),
                              stacks[(i * 2 + j) % len(stacks)], material="Paint"))
    parts.append(part("Mast", (0, height + 0.45, 1.45), (0.06, 0.9, 0.06), DARK, shape="Cylinder"))
    return length, beam, height, parts


def ship(model):
    way = (model - 1) // 3 + 1
    kind = (model - 1) % 3
    colour = HULLS[way - 1]
    length, beam, height, parts = [small_freighter, passenger_boat, large_freighter][kind](colour)
    big = kind == 2
    return {
        "name": f"TheShip{model}",
        "layer": LAYER_SHIP,
        "components": [
            {"type": "Ship", "MoveSpeed": SPEED, "RayCastL": 25 if not big else 30, "RayPos": "RayPos",
             "IsBigSize": big, "WayID": way},
            {"type": "NavAgent", "maxSpeed": SPEED, "endReachedDistance": 0.3, "rotationSpeed": 10},
            {"type": "BoxCollider", "center": r4([0, height / 2, 0]), "size": r4([beam, height + 0.2, length])},
        ],
        "children": [
            {"name": "Wake", "position": r4([0, 0.01, -length / 2 - 0.25]),
             "components": [mesh("Cube", [beam * 0.9, 0.02, 0.5], FOAM)]},
            {"name": "RayPos", "position": r4([0, height / 2, length / 2 + 0.05])},
            {"name": "VFX"},
            {"name": "Model", "rotation": [-90, 180, 0], "children": parts},
        ],
    }


FILES = {f"TheShip{m}.json": ship(m) for m in range(1, 19)}


def main():
    code = write_or_check(FILES, OUT)
    if "--check" not in sys.argv:
        print(f"wrote {len(FILES)} files")
    return code


if __name__ == "__main__":
    sys.exit(main())
