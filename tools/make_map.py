#!/usr/bin/env python3
"""Writes the quarry map and its pool templates into content/.

    python3 tools/make_map.py            # rewrite the files below from tools/map.json
    python3 tools/make_map.py --check    # exit 1 when a committed file differs (or is missing)

Output:
    content/Prefabs/Map.json        the map prefab ("Map")
    content/Prefabs/Block.json      pool template of one soil block
    content/Prefabs/BlockHeap.json  pool template of an area's heap
    content/BuildingData/<name>.json  one cube layout per building site

The compact description (tools/map.json) holds the numbers a designer tunes: terrace
heights, block pitch, where the waterways, the sea, the town, the museum and the factory
lie. Everything repetitive (24 areas of 66 slots, the way points and their graphs, the
building sites and their layouts) is expanded here. Standard library only; output is
deterministic (fixed order, UTF-8, one-space indent) so a re-run leaves an unchanged tree
unchanged.

Frames. World y is up. Blocks stand on their slots turned by (0, -90, 0), so a block's
local -z is world +x: the drilling spot child at local (0, 0, -d) is d units in front of
the block towards +x, which is where the digging face of row 0 looks.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "content"))

# Physics layers the game's picking and vehicles rely on.
LAYER_BUILDING = 8
LAYER_WATERWAY = 16
LAYER_BOOTH = 19

# Navigation graphs, in the order of the game's graph selector: 0 outskirts (ships),
# 1 town, 2..5 the transport-truck roads of terraces 1..4. Graph 6 is the museum floor
# (bus and visitors search every graph).
GRAPH_SHIPS, GRAPH_TOWN, GRAPH_MUSEUM = 0, 1, 6
GRAPH_NAMES = ["外围", "城镇", "运输车1", "运输车2", "运输车3", "运输车4", "博物馆"]

COLOURS = {
    "grass": "#7DB54A", "grass2": "#6FA843", "cliff": "#A88A6A", "soil": "#8B5A2B", "slab": "#A0703C",
    "rock": "#8A8580", "sand": "#E2CD96", "road": "#55575E", "water": [0.2, 0.5, 0.85, 0.8],
    "wood": "#8A5A33", "steel": "#9AA3AD", "brick": "#B5524A", "white": "#EDEAE0",
    "flag": "#E8B23A", "bone": "#EEE6CF", "tarp": "#4E6E8E", "plinth": "#B9B2A5",
    "wall": "#C9C1B0", "glass": "#9CC9E6", "dry": "#9C8A6A",
    # The quarry: a light gravel floor, the darker soil of dug pits, packed haul roads.
    "floor": "#CDB08A", "floor2": "#C4A47E", "floor3": "#D5BA93", "pit": "#7E5A3C", "haul": "#9A8A78", "heapPad": "#B08E68",
    "turf": "#8CBF4F", "soilTop": "#A9764A", "soilSide": "#8E5C33", "stone": "#9C948A",
    "dark": "#1E1C1B", "concrete": "#C8C3B8", "hazard": "#E9B530", "seabed": "#2F6F86",
    "pave": "#C9BFA8", "street": "#B7A58A", "lamp": "#FFF0B0", "leaf": "#4F9A3E", "leaf2": "#3E8A3A",
    "trunk": "#7A5434", "shadow": [0, 0, 0, 0.28],
    # The museum: a warm stone floor, a red carpet, pale walls, crates over locked booths and
    # the three skeleton finishes (plain bone, diamond, gold).
    "museumFloor": "#D8CDB8", "carpet": "#B0343A", "cornice": "#E4DCCB", "crate": "#B98A4E",
    "plinthTop": "#3F4A57", "slate": "#56606B", "boneDiamond": "#BFE3F7", "boneGold": "#F2CF62",
}
# Rock strata: the faces of every cliff share these layers, so neighbouring
# cliffs line up like one hill cut into steps.
STRATA = [(2.4, "#B39272"), (3.2, "#9E7E5F"), (1.8, "#C3A27E"), (2.9, "#917259"), (2.2, "#AD8B69"),
          (3.6, "#A28263")]
FLOOR_THICK = 0.06  # the floor tiles' thickness; terrace boxes stop this far below the floor


def r4(v):
    """Rounds a coordinate for output; values on the 2.5 grid stay exact."""
    v = round(float(v), 4)
    return int(v) if v == int(v) else v


def vec(*xs):
    return [r4(x) for x in xs]


def node(name, position=None, rotation=None, scale=None, components=None, children=None, layer=None,
         active=None):
    n = {"name": name}
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = vec(*position)
    if rotation is not None:
        n["rotation"] = vec(*rotation)
    if scale is not None:
        n["scale"] = vec(*scale) if isinstance(scale, (list, tuple)) else vec(scale, scale, scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def tagged(n, tag):
    n["tag"] = tag
    return n


def mesh(size, colour, shape="Cube", material=None):
    c = {"type": "MeshRenderer", "Shape": shape, "Size": vec(*size)}
    col = COLOURS.get(colour, colour)
    c["Color"] = col if isinstance(col, str) else vec(*col)
    if material:
        c["Material"] = material
    return c


def box(name, centre, size, colour, shape="Cube", **kw):
    return node(name, position=centre, components=[mesh(size, colour, shape)], **kw)


def ground(name, x0, x1, y_top, z0, z1, colour="grass", y_bottom=0.0):
    return box(name, ((x0 + x1) / 2, (y_top + y_bottom) / 2, (z0 + z1) / 2),
               (x1 - x0, y_top - y_bottom, z1 - z0), colour)


def slab(name, x0, x1, z0, z1, y0, y1, colour, shape="Cube"):
    return box(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0), colour, shape)


def floor_tiles(prefix, rect, y, base, features):
    """The walkable top of a terrace as tiles whose tops lie at y (a feature may sit `drop` lower):
    `base` everywhere no feature lies, features [(x0, x1, z0, z1, colour[, drop])] painted in order
    (later ones win, colour None leaves a hole). Tiles never overlap, so no two tops fight."""
    X0, X1, Z0, Z1 = rect
    xs, zs, clipped = {X0, X1}, {Z0, Z1}, []
    for f in features:
        fx0, fx1, fz0, fz1 = max(f[0], X0), min(f[1], X1), max(f[2], Z0), min(f[3], Z1)
        if fx0 >= fx1 or fz0 >= fz1:
            continue
        clipped.append((fx0, fx1, fz0, fz1, f[4], f[5] if len(f) > 5 else 0.0))
        xs |= {fx0, fx1}
        zs |= {fz0, fz1}
    xs, zs = sorted(xs), sorted(zs)

    def key(cx, cz):
        k = (base, 0.0)
        for f in clipped:
            if f[0] <= cx <= f[1] and f[2] <= cz <= f[3]:
                k = (f[4], f[5])
        return k

    tiles, open_runs = [], {}
    for j in range(len(zs) - 1):
        cz = (zs[j] + zs[j + 1]) / 2
        runs = []
        for i in range(len(xs) - 1):
            k = key((xs[i] + xs[i + 1]) / 2, cz)
            if runs and runs[-1][2] == k:
                runs[-1][1] = xs[i + 1]
            else:
                runs.append([xs[i], xs[i + 1], k])
        still_open = {}
        for x0, x1, k in runs:
            t = open_runs.get((x0, x1, k))
            if t and t[3] == zs[j]:
                t[3] = zs[j + 1]
            else:
                t = [x0, x1, zs[j], zs[j + 1], k]
                tiles.append(t)
            still_open[(x0, x1, k)] = t
        open_runs = still_open
    out = []
    for x0, x1, z0, z1, (colour, drop) in tiles:
        if colour is not None:
            out.append(slab(f"{prefix}{len(out)}", x0, x1, z0, z1, y - FLOOR_THICK, y - drop, colour))
    return out


def strata(prefix, x0, x1, z0, z1, y0, y1, hidden_below=None):
    """A column of rock from y0 to y1 in layers of the shared strata; what lies below
    `hidden_below` (covered by lower ground) is one plain piece."""
    out, y = [], 0.0
    if hidden_below is not None and hidden_below > y0:
        cut = min(hidden_below, y1)
        out.append(slab(f"{prefix}Base", x0, x1, z0, z1, y0, cut, "cliff"))
        y0 = cut
    i = 0
    while y < y1 - 1e-6:
        h, colour = STRATA[i % len(STRATA)]
        lo, hi = max(y, y0), min(y + h, y1)
        if hi - lo > 1e-6:
            out.append(slab(f"{prefix}{i}", x0, x1, z0, z1, lo, hi, colour))
        y += h
        i += 1
    return out


def ramp(name, start, end, width, colour, thickness=None):
    """A ramp whose top runs straight from `start` (x, y, z) to `end` along x or z: a wedge down to
    start's height, or, with `thickness`, a plank of that thickness under the line."""
    (xa, ya, za), (xb, yb, zb) = start, end
    along_x = abs(xb - xa) >= abs(zb - za)
    run = abs(xb - xa) if along_x else abs(zb - za)
    rise = yb - ya
    if along_x:
        yaw = 90 if xb > xa else -90
    else:
        yaw = 0 if zb > za else 180
    if thickness is None:
        # The wedge's slope climbs towards its local +z; turn that towards `end`.
        centre = ((xa + xb) / 2, ya + rise / 2, (za + zb) / 2)
        return node(name, position=centre, rotation=(0, yaw, 0),
                    components=[mesh((width, rise, run), colour, "Wedge")])
    length = math.hypot(run, rise)
    pitch = -math.degrees(math.atan2(rise, run))
    # Centre of the plank: half its thickness below the middle of the line.
    # The plank's up axis leans back against the climb: (-rise, run) / length in (along, up).
    nx, ny = rise / length, run / length
    mid_along = thickness / 2 * nx
    cx = (xa + xb) / 2 + (mid_along * (1 if xb > xa else -1) if along_x else 0)
    cz = (za + zb) / 2 + (0 if along_x else mid_along * (1 if zb > za else -1))
    cy = (ya + yb) / 2 - thickness / 2 * ny
    return node(name, position=(cx, cy, cz), rotation=(pitch, yaw, 0),
                components=[mesh((width, thickness, length), colour)])


def tree(name, x, y, z, k):
    """A round-topped or pointed tree, sized by k."""
    h = 2.2 + (k % 3) * 0.7
    parts = [box("Trunk", (0, h * 0.25, 0), (0.5, h * 0.5, 0.5), "trunk", shape="Cylinder")]
    if k % 2:
        parts.append(box("Crown", (0, h * 0.5 + 1.3, 0), (2.4, 2.8, 2.4), "leaf", shape="Cone"))
        parts.append(box("Crown2", (0, h * 0.5 + 2.5, 0), (1.7, 2.0, 1.7), "leaf2", shape="Cone"))
    else:
        parts.append(box("Crown", (0, h * 0.5 + 1.0, 0), (2.6, 2.4, 2.6), "leaf", shape="Sphere"))
    return node(name, position=(x, y, z), children=parts)


# ---------------------------------------------------------------------------------------
# Way points. Every named point is an object with a PointNode; points that belong to a
# navigation graph also carry a NavWaypoint below that graph's NavGraphSource.
class Points:
    def __init__(self):
        self.graphs = {g: [] for g in range(len(GRAPH_NAMES))}
        self.plain = []
        self.path_of = {}   # name -> path inside the map prefab
        self.links = {}     # name -> linked names (same graph)

    def add(self, name, pos, graph=None, named=True):
        assert name not in self.path_of, name
        holder = f"Paths/Graph{graph}_{GRAPH_NAMES[graph]}" if graph is not None else "Paths/Points"
        self.path_of[name] = f"{holder}/{name}"
        entry = {"name": name, "pos": pos, "graph": graph, "named": named}
        (self.graphs[graph] if graph is not None else self.plain).append(entry)
        self.links.setdefault(name, [])
        return name

    def link(self, a, b):
        if b not in self.links[a] and a not in self.links[b]:
            self.links[a].append(b)

    def chain(self, names):
        for a, b in zip(names, names[1:]):
            self.link(a, b)

    def build(self):
        def point_node(e):
            comps = [{"type": "PointNode"}] if e["named"] else []
            if e["graph"] is not None:
                comps.append({"type": "NavWaypoint", "Links": [self.path_of[n] for n in self.links[e["name"]]]})
            return node(e["name"], position=e["pos"], components=comps)

        children = []
        for g, entries in self.graphs.items():
            children.append(node(f"Graph{g}_{GRAPH_NAMES[g]}",
                                 components=[{"type": "NavGraphSource", "Graph": g, "Name": GRAPH_NAMES[g]}],
                                 children=[point_node(e) for e in entries]))
        children.append(node("Points", children=[point_node(e) for e in self.plain]))
        return node("Paths", children=children)


# ---------------------------------------------------------------------------------------
# Building layouts: small buildings of cubes, one layer node per storey. Layout units are
# cubes; the building's root node turns them up (layout y is world -z, ZPos is height).
def rng(seed):
    state = [seed * 2654435761 % 4294967296 or 1]

    def nxt(n):
        state[0] = (1103515245 * state[0] + 12345) % 2147483648
        return state[0] % n
    return nxt


def layout_cells(kind, k):
    """Returns [(x, y, z, asset)] for a building of this kind; x, y centred on 0."""
    rnd = rng(k + 7)
    cells = []

    def rect(w, d, z, asset, hollow=False, skip=None):
        for iy in range(d):
            for ix in range(w):
                edge = ix in (0, w - 1) or iy in (0, d - 1)
                if hollow and not edge:
                    continue
                a = skip(ix, iy) if skip else asset
                if a:
                    cells.append((ix - (w - 1) / 2, iy - (d - 1) / 2, z, a))

    if kind == "house":
        w, d, h = 4 + rnd(2), 4, 2 + rnd(2)
        for z in range(h):
            def wall(ix, iy, z=z):
                if z == 0 and iy == 0 and ix == w // 2:
                    return None  # the door
                if z >= 1 and (ix + iy) % 2 == 1:
                    return "Cube_3"  # windows
                return "Cube_1"
            rect(w, d, z, "Cube_1", hollow=True, skip=wall)
        for i in range((d + 1) // 2):  # gable roof narrowing towards the ridge
            for iy in (i, d - 1 - i):
                for ix in range(w):
                    cells.append((ix - (w - 1) / 2, iy - (d - 1) / 2, h + i, "Cube_2"))
            if i == d - 1 - i:
                break
    elif kind == "tower":
        h = 7 + rnd(4)
        for z in range(h):
            rect(3, 3, z, "Cube_1", hollow=True,
                 skip=lambda ix, iy, z=z: "Cube_3" if z % 3 == 2 and (ix == 1 or iy == 1) else "Cube_1")
        rect(3, 3, h, "Cube_2", skip=lambda ix, iy: "Cube_2" if (ix + iy) % 2 == 0 else None)  # battlement
    elif kind == "apartments":
        w, d, h = 5, 4, 4 + rnd(3)
        for z in range(h):
            rect(w, d, z, "Cube_1", hollow=True,
                 skip=lambda ix, iy, z=z: "Cube_3" if z > 0 and ix % 2 == 1 and iy in (0, d - 1) else "Cube_1")
        rect(w, d, h, "Cube_2")
    elif kind == "shop":
        w, d = 5, 3
        rect(w, d, 0, "Cube_1", hollow=True, skip=lambda ix, iy: "Cube_3" if iy == 0 and 0 < ix < w - 1 else "Cube_1")
        rect(w, d, 1, "Cube_1", hollow=True)
        rect(w, d + 1, 2, "Cube_2")  # flat roof with an awning over the shop front
    elif kind == "plaza":
        # A flat paved strip: one layer, a border and a pattern.
        w, d = 5, 5
        rect(w, d, 0, "Cube_1", skip=lambda ix, iy: "Cube_3" if (ix + iy) % 2 == 0 else "Cube_1")
    elif kind == "museum":
        w, d = 5, 5
        rect(w, d, 0, "Cube_1")  # plinth
        for z in (1, 2, 3):
            rect(w, d, z, "Cube_1",
                 skip=lambda ix, iy: "Cube_3" if iy == 0 and ix % 2 == 0 else ("Cube_1" if iy >= 2 else None))
        rect(w, d, 4, "Cube_2")
        rect(3, d, 5, "Cube_2", skip=lambda ix, iy: "Cube_2" if iy in (0, d - 1) or ix == 1 else None)
    elif kind == "chapel":
        for z in range(3):
            rect(3, 5, z, "Cube_1", hollow=True,
                 skip=lambda ix, iy, z=z: "Cube_3" if z == 1 and ix in (0, 2) and iy % 2 == 1 else "Cube_1")
        rect(3, 5, 3, "Cube_2")
        top = 7 + rnd(2)
        for z in range(4, top):
            cells.append((0, -2, z, "Cube_1"))
        cells.append((0, -2, top, "Cube_2"))
    elif kind == "factory":
        w, d = 5, 4
        for z in range(3):
            rect(w, d, z, "Cube_1", hollow=True)
        rect(w, d, 3, "Cube_2")
        for z in range(4, 8):
            cells.append(((w - 1) / 2, (d - 1) / 2, z, "Cube_3"))  # chimney
    elif kind == "lighthouse":
        h = 6 + rnd(3)
        rect(3, 3, 0, "Cube_1")
        for z in range(1, h):
            cells.append((0, 0, z, "Cube_1" if z % 2 else "Cube_3"))
        rect(3, 3, h, "Cube_2", hollow=True)
        cells.append((0, 0, h + 1, "Cube_3"))
    else:
        raise ValueError(kind)
    assert len({c[:3] for c in cells}) == len(cells), f"{kind}: two cubes in one place"
    # Build order: storey by storey, then row by row.
    cells.sort(key=lambda c: (c[2], c[1], c[0]))
    return cells


KINDS = ["house", "shop", "house", "plaza", "apartments", "house", "tower", "shop", "chapel", "house",
         "museum", "factory", "plaza", "apartments", "lighthouse", "house"]


def building_layout(name, k):
    kind = KINDS[k % len(KINDS)]
    cells = layout_cells(kind, k)
    cubes = []
    for i, (x, y, z, asset) in enumerate(cells):
        cubes.append({
            "Index": i,
            "ZPos": r4(z),
            "Pos": {"x": r4(x), "y": r4(y), "z": 0},
            "EulerAngle": {"x": 0, "y": 0, "z": 0},
            "LayerName": f"Layer{z}",
            "AssetName": asset,
        })
    return kind, {"Name": name, "Cubes": cubes}


# The building cubes' colours (content/Prefabs/Cube_1..3.json, tools/make_truck_prefabs.py).
ASSET_COLOUR = {"Cube_1": "#F2E7CF", "Cube_2": "#CF5B3E", "Cube_3": "#8FC3E8"}


def finished_model(layout, root_y):
    """The finished building, a few boxes a storey (building-local units): the storey's bounding
    box in its commonest cube kind, and each other kind as a band a hair outside it and a little
    shorter (windows round a storey, a roof's rim), so no two faces lie in one plane."""
    storeys = {}
    for c in layout["Cubes"]:
        storeys.setdefault(c["ZPos"], []).append(c)
    children = []
    for z in sorted(storeys):
        cs = storeys[z]
        kinds = {}
        for c in cs:
            kinds.setdefault(c["AssetName"], []).append(c)
        # The walls' kind makes the storey when it is a good share of it (a plaza's
        # checker reads as paving, not as glass).
        main = max(sorted(kinds), key=lambda k: len(kinds[k]))
        if "Cube_1" in kinds and len(kinds["Cube_1"]) >= 0.4 * len(cs):
            main = "Cube_1"
        order = [main] + [k for k in sorted(kinds) if k != main]
        for i, asset in enumerate(order):
            group = cs if i == 0 else kinds[asset]
            xs = [c["Pos"]["x"] for c in group]
            ys = [c["Pos"]["y"] for c in group]
            x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
            grow = 0.0 if i == 0 else 0.012 * i       # outside the storey, each band further out
            high = 0.3 if i == 0 else 0.3 * (0.7 - 0.05 * i)
            # Layout (x, y, z) turns into building-local (x, z, -y) at a third of a unit per cube.
            centre = (0.3 * (x0 + x1) / 2, root_y + 0.3 * z, -0.3 * (y0 + y1) / 2)
            size = (0.3 * (x1 - x0 + 1) + 2 * grow, high, 0.3 * (y1 - y0 + 1) + 2 * grow)
            children.append(box(f"L{z}_{asset}", centre, size, ASSET_COLOUR[asset]))
    return children


def footprint(layout):
    """Half the building's extent in x and z in world units at the building's scale (1.5 a cube)."""
    xs = [abs(c["Pos"]["x"]) for c in layout["Cubes"]]
    ys = [abs(c["Pos"]["y"]) for c in layout["Cubes"]]
    return 1.5 * (max(xs) + 0.5), 1.5 * (max(ys) + 0.5)


# ---------------------------------------------------------------------------------------
# Kinds of soil, as the heap's piles, the trucks' loads and the building cubes show them
# (the cube materials Mat_jianshefangkuai_3, _2 and _1 in content/Materials).
PILE_COLOURS = ["#D9C08C", "#8C8C84", "#B5824F"]


def soil_cell(name, centre, size, turf=True):
    """One block of untouched ground: a soil body under a turf (or soil) top, inside a cube of `size`."""
    x, y, z = centre
    top = 0.4
    return [box(f"{name}Body", (x, y - top / 2, z), (size, size - top, size), "soilSide"),
            box(f"{name}Top", (x, y + (size - top) / 2, z), (size, top, size), "turf" if turf else "soilTop")]


def block_prefab(desc):
    """One soil block. Locked, it is a cube of ground (the pillar). Being dug, the animated part
    shows it: a body under twelve chunks that go one per marked frame (ordinals 0-5 from one half
    of the top, 6-11 from the other); at the stage changes the animated part sinks 1.5 and 3
    units, so after half the chunks the block stands lower and after all of them it is gone.
    The animated block lies inside the pillar, so the moment both show nothing flickers."""
    size = desc["block"]["size"]
    d = desc["block"]["drillOffset"]
    h = size / 2 - 0.01                      # half the height, a hair above the floor
    cell = size - 0.04                       # locked cubes: gaps of 0.14 at the 2.5 pitch
    inner = size - 0.1
    chunk_h = 0.7
    rocks = []
    for i in range(12):
        half, k = divmod(i, 6)               # the first six from one half of the top
        col, row = k % 3, k // 3
        cx = (col - 1) * inner / 3
        cz = ((2 * half + row) - 1.5) * inner / 4
        rocks.append(box(f"Rock{i}", (cx, h - 0.03 - chunk_h / 2, cz), (inner / 3 - 0.06, chunk_h, inner / 4 - 0.06),
                         "soilTop" if (col + row) % 2 else "#97643A"))
    body_top = h - 0.03 - chunk_h - 0.02
    frames = [{"Index": n, "Frame": 5 + 10 * n, "Fname": f"Rock{n}"} for n in range(12)]
    return node("Block", components=[
        {"type": "Block", "未解锁石柱": "Pillar", "解锁石块": "Stone", "DrillingPos": "DrillingPos",
         "Animators": ["Anim"], "VFXs": ["VFX_LV2", "VFX_LV3"]},
    ], children=[
        # The soil body on the pillar itself and its turf top as a child (fewer objects: there
        # are 1,584 blocks).
        node("Pillar", position=(0, -0.01 - 0.2, 0), active=False, components=[mesh((cell, cell - 0.4, cell), "soilSide")],
             children=[box("Top", (0, cell / 2, 0), (cell, 0.4, cell), "turf")]),
        # Rubble round the foot of a block being dug; it shows past the animated body.
        node("Stone", position=(0, -h + 0.05, 0), active=False,
             components=[mesh((size + 0.06, 0.1, size + 0.06), "stone")]),
        node("Anim", active=False, components=[
            {"type": "Animator", "Controller": "Block"},
            {"type": "BlockAnimController", "Block": "",
             "animationClips": [{"clip": "Dig", "frames": frames}],
             "Rocks": [f"Anim/Rock{n}" for n in range(12)]},
        ], children=[box("Body", (0, (-h + 0.005 + body_top) / 2, 0), (inner, body_top + h - 0.005, inner),
                       "soilSide")] + rocks),
        node("DrillingPos", position=(0, -size / 2, -d)),
        node("VFX_LV2", components=[{"type": "ParticleEffect", "Duration": 1.0, "Color": "#C8A878"}]),
        node("VFX_LV3", components=[{"type": "ParticleEffect", "Duration": 1.5, "Color": "#A08060"}]),
    ])


def heap_prefab(desc):
    """An area's heap: three piles (sandy soil, stone, clay) as cones on the heap's pad, each in a
    small and a large size; the large one holds the small one inside it. The piles lie 0.8 behind
    the heap point, clear of the trucks that back up to it."""
    piles = []
    for big in (0, 1):
        for kind in range(3):
            dia, hgt = (2.8, 1.9) if big else (2.0, 1.3)
            x = (kind - 1) * 2.2
            parts = [box("Pile", (0, hgt / 2, 0), (dia, hgt, dia), PILE_COLOURS[kind], shape="Cone")]
            for j, (ax, az, sz) in enumerate([(-0.35, 0.2, 0.35), (0.3, -0.25, 0.3), (0.05, 0.35, 0.28)]):
                f = dia / 2.8
                parts.append(box(f"Chunk{j}", (ax * f, hgt * 0.38, az * f), (sz, sz * 0.8, sz), PILE_COLOURS[kind]))
            piles.append(node(f"{'Large' if big else 'Small'}{kind}", position=(x, 0, 0.8), active=False,
                              children=parts))
    return node("BlockHeap", components=[
        {"type": "BlockHeap",
         "BlockHeapStateObjs": [f"Piles/{n['name']}" for n in piles],
         "FlyPos": ["FlyPos0"], "AllObjShow": True},
    ], children=[
        node("Piles", children=piles),
        node("FlyPos0", position=(0, 2.5, 0.8)),
    ])


# ---------------------------------------------------------------------------------------
# Scenery. Nothing here is read by the game: it is what the player sees around the places
# the game uses. Rules that keep it clean: every surface a vehicle stands on has its top at
# the height of the way points (terrace floors, roads, bridges), whatever lies under a floor
# stops below it, and no two faces that look the same way lie in one plane where they meet.
ROAD_SINK = 0.41        # a town road strip's object lies this far below its street
SEA_LEVEL = 3.0         # the open sea round the map (the bay is flooded higher once raised)
OCEAN_FLOOR = -6.0
RIM_Y = 112.0           # the land above the quarry's back wall


def road_surface(width, length):
    """A finished road strip in its own frame (centre at 0, top at 0): asphalt with a dashed
    centre line, as tiles side by side so the markings lie in the road's top. The strip is a
    hair narrower than its street, so its sides never lie in the plane of the street's edges."""
    width -= 0.02
    line = 0.25
    side = (width - line) / 2
    parts = [slab("Left", -width / 2, -width / 2 + side, -length / 2, length / 2, -0.06, 0, "road"),
             slab("Right", width / 2 - side, width / 2, -length / 2, length / 2, -0.06, 0, "road")]
    dash, z, i = 2.0, -length / 2, 0
    while z < length / 2 - 1e-6:
        z1 = min(z + dash, length / 2)
        parts.append(slab(f"Line{i}", -line / 2, line / 2, z, z1, -0.06, 0, "white" if i % 2 == 0 else "road"))
        z, i = z1, i + 1
    return parts


def bridge(name, x0, x1, y, z, width=6.0):
    """A deck from x0 to x1 with its top at y, kerbs along both edges, piers down to the sea bed."""
    parts = [slab("Deck", x0, x1, z - width / 2, z + width / 2, y - 1, y, "road"),
             slab("Beam", x0, x1, z - width / 2 + 0.4, z + width / 2 - 0.4, y - 2.2, y - 1, "concrete")]
    for side in (-1, 1):
        zk = z + side * (width / 2 - 0.15)
        parts.append(slab(f"Kerb{'N' if side > 0 else 'S'}", x0, x1, zk - 0.15, zk + 0.15, y, y + 0.6, "concrete"))
    px, i = x0 + 12, 0
    while px < x1 - 8:
        parts.append(slab(f"Pier{i}", px - 1, px + 1, z - 1.6, z + 1.6, OCEAN_FLOOR, y - 2.2, "concrete"))
        px += 30
        i += 1
    return node(name, children=parts)


def tunnel(name, x0, y):
    """A tunnel mouth facing east at the south end of a terrace: a rock outcrop with a dark
    opening in a striped frame, just west of the layer's tunnel point (x0 + 1.5, -103)."""
    face, back = x0 - 0.5, x0 - 3.0
    zs, zn = -106.5, -99.5          # the opening
    top, hole = y + 7, y + 4.5
    parts = [
        slab("Behind", x0 - 12, back, -108, -93, y, top, "rock"),
        slab("South", back, face, -108, zs, y, top, "rock"),
        slab("North", back, face, zn, -93, y, top, "rock"),
        slab("Over", back, face, zs, zn, hole, top, "rock"),
        slab("Dark", back, back + 0.3, zs, zn, y, hole, "dark"),
        slab("PostS", face, face + 0.6, zs - 0.6, zs, y, hole, "hazard"),
        slab("PostN", face, face + 0.6, zn, zn + 0.6, y, hole, "hazard"),
        slab("Lintel", face, face + 0.6, zs - 0.6, zn + 0.6, hole, hole + 0.6, "hazard"),
        slab("Cap", x0 - 12, face, -108, -93, top, top + 0.6, "grass2"),
    ]
    return node(name, children=parts)


def quarry_terrain(desc, x0_of, spine_x):
    heights = desc["terraceHeights"]
    lr, ww = desc["layerRoads"], desc["waterways"]
    rows, pitch = desc["area"]["rows"], desc["block"]["pitch"]
    area_len = (rows - 1) * pitch
    half_w = (desc["area"]["columns"] - 1) * pitch / 2
    zcs = [ww["firstCentreZ"] + ww["stepZ"] * w for w in range(ww["count"])]
    heap = desc["heap"]
    town = desc["town"]
    z_south, z_north = -108.0, 125.0
    plain_y = heights[0]
    out = []
    for g in range(1, 5):
        y, x0, sx = heights[g - 1], x0_of(g), spine_x(g)
        hi = sx + 1.75
        lo = x0_of(g + 1) + lr["spineOffsetX"] + 1.75 if g < 4 else x0_of(4) - area_len - 14
        below = heights[g - 2] if g > 1 else OCEAN_FLOOR
        lane_z = lr["laneZ"][g - 1]
        rock = [slab("Core", lo, hi - 0.3, z_south + 0.3, z_north, OCEAN_FLOOR, y - FLOOR_THICK, "cliff")]
        rock += strata("East", hi - 0.3, hi, z_south + 0.3, z_north, OCEAN_FLOOR, y - FLOOR_THICK, below)
        rock += strata("South", lo, hi, z_south, z_south + 0.3, OCEAN_FLOOR, y - FLOOR_THICK, plain_y)
        # Patches of lighter and darker gravel first, so everything else is painted over them.
        feats, rnd = [], rng(100 + g)
        for i in range(10):
            px, pz = lo + 3 + rnd(int(hi - lo - 10)), z_south + 4 + rnd(int(z_north - z_south - 12))
            feats.append((px, px + 3 + rnd(7), pz, pz + 3 + rnd(9), "floor2" if i % 2 else "floor3"))
        for w, zc in enumerate(zcs):
            lz = zc + heap["loading"][1]
            feats.append((x0 - area_len - 1.3, x0 + 1.3, zc - half_w - 1.25, zc + half_w + 1.25, "pit"))
            feats.append((x0 + heap["storage"][0] - 4.0, x0 + 3.0, zc + half_w + 1.25, zc + heap["storage"][1] + 2.8,
                          "heapPad"))
            feats.append((x0 + heap["loading"][0] - 2.8, sx, lz - 2.0, lz + 2.0, "haul"))  # the spur to the loading point
        feats.append((sx - 2.4, hi, z_south + 1, lane_z + 2.6, "haul"))    # the spine along the edge
        feats.append((x0 - 3.0, sx, -107, -99, "haul"))                   # the apron of the tunnel
        floor = floor_tiles("F", (lo, hi, z_south, z_north), y, "floor", feats)
        # A low lip along the cliff edge where no truck turns.
        lips = []
        cuts = sorted([zc + heap["loading"][1] for zc in zcs] + [-100])   # not past the last spur
        for i, (za, zb) in enumerate(zip(cuts, cuts[1:])):
            if zb - za > 12:
                lips.append(slab(f"Lip{i}", hi - 0.35, hi, za + 4, zb - 4, y, y + 0.45, "stone"))
        parts = [node("Rock", children=rock), node("Floor", children=floor), node("Lips", children=lips),
                 tunnel("Tunnel", x0, y)]
        # The drill truck's climb from this terrace's last rows to the next terrace's first: a
        # plank on legs up to a portal in the cliff.
        if g < 4:
            ramps = []
            for w, zc in enumerate(zcs):
                zr = zc + half_w
                a = (x0 - area_len + desc["block"]["drillOffset"], y)
                b = (x0_of(g + 1) + desc["block"]["drillOffset"], heights[g])
                face = x0_of(g + 1) + lr["spineOffsetX"] + 1.75
                y_face = a[1] + (a[0] - face) / (a[0] - b[0]) * (b[1] - a[1])
                # The plank starts at the far end of the area, clear of the truck and its drill
                # boom working at the last row's spots (a[0]); the climb leaps onto it.
                foot = x0 - area_len - 1.3
                y_foot = a[1] + (a[0] - foot) / (a[0] - b[0]) * (b[1] - a[1])
                rp = [ramp("Plank", (foot, y_foot, zr), (face, y_face, zr), 3.2, "haul", thickness=0.35)]
                leg_x = x0 - area_len - 3.5 + 1.0
                leg_top = a[1] + (a[0] - leg_x) / (a[0] - b[0]) * (b[1] - a[1]) - 0.9
                for side in (-1, 1):
                    rp.append(slab(f"Leg{'N' if side > 0 else 'S'}", leg_x - 0.2, leg_x + 0.2, zr + side * 1.2 - 0.2,
                                   zr + side * 1.2 + 0.2, y, leg_top, "steel"))
                rp += [slab("Dark", face, face + 0.1, zr - 1.9, zr + 1.9, y_face - 0.6, y_face + 3.6, "dark"),
                       slab("PostS", face, face + 0.45, zr - 2.4, zr - 1.9, y_face - 0.6, y_face + 3.6, "hazard"),
                       slab("PostN", face, face + 0.45, zr + 1.9, zr + 2.4, y_face - 0.6, y_face + 3.6, "hazard"),
                       slab("Lintel", face, face + 0.45, zr - 2.4, zr + 2.4, y_face + 3.6, y_face + 4.1, "hazard")]
                ramps.append(node(f"Climb{w + 1}", children=rp))
            parts.append(node("Climbs", children=ramps))
        out.append(node(f"Terrace{g}", children=parts))
        street = town["streetX"][g - 1]
        out.append(bridge(f"Bridge{g}", hi, street - 15, y, lane_z))

    # The back wall of the pit and the land above it, the plateau the ships leave over, the
    # plain to the south (the museum's ground), the bay and the open sea.
    west = desc["shipExit"]["vanish"][0] - 15
    x4 = x0_of(4) - area_len - 14
    rim = [slab("Core", west, x0_of(1) + lr["spineOffsetX"] + 1.75, z_north + 0.3, z_north + 60, OCEAN_FLOOR,
                RIM_Y - FLOOR_THICK, "cliff")]
    rim += strata("Face", west, x0_of(1) + lr["spineOffsetX"] + 1.75, z_north, z_north + 0.3, OCEAN_FLOOR,
                  RIM_Y - FLOOR_THICK, plain_y)
    rim += floor_tiles("F", (west, x0_of(1) + lr["spineOffsetX"] + 1.75, z_north, z_north + 60), RIM_Y, "grass", [])
    out.append(node("BackWall", children=rim))
    plateau = [slab("Core", west, x4, z_south + 0.3, z_north, OCEAN_FLOOR, heights[3] - FLOOR_THICK, "cliff")]
    plateau += strata("South", west, x4, z_south, z_south + 0.3, OCEAN_FLOOR, heights[3] - FLOOR_THICK, plain_y)
    plateau += floor_tiles("F", (west, x4, z_south, z_north), heights[3], "grass", [])
    out.append(node("Plateau", children=plateau))
    plain = [slab("Core", west, 175, -300, z_south, OCEAN_FLOOR, plain_y - FLOOR_THICK, "cliff")]
    plain += floor_tiles("F", (west, 175, -300, z_south), plain_y, "grass", [])
    out.append(node("SouthPlain", children=plain))
    sea = desc["sea"]
    out.append(slab("BayFloor", x0_of(1) + lr["spineOffsetX"] + 1.75, town["streetX"][0] - 15, -110, 101,
                    OCEAN_FLOOR + 1, -1.5, "sand"))
    out.append(box("SeaBed", (0, OCEAN_FLOOR, 0), (4000, 1, 4000), "seabed", shape="Plane"))
    out.append(node("OpenSea", position=(0, SEA_LEVEL, 0),
                    components=[mesh((4000, 1, 4000), "water", shape="Plane", material="Water")]))
    # Trees on the land round the pit.
    trees, k = [], 0
    for x in range(-95, 110, 12):
        for z in (z_north + 6 + (x % 4), z_north + 18 - (x % 5)):
            trees.append(tree(f"Tree{k}", x + (k % 3), RIM_Y, z, k))
            k += 1
    for z in range(-100, 120, 16):
        trees.append(tree(f"Tree{k}", west + 6 + (k % 4), heights[3], z, k))
        k += 1
    for x, z in [(100, -120), (112, -131), (124, -118), (160, -122), (168, -140), (118, -172),
                 (163, -180), (171, -236), (110, -240), (126, -262), (150, -270), (-30, -130),
                 (-45, -160), (-60, -125), (-25, -250)]:
        trees.append(tree(f"Tree{k}", x, plain_y, z, k))
        k += 1
    out.append(node("Trees", children=trees))
    return out


def town_terrain(desc, town_lots):
    heights, town, lr = desc["terraceHeights"], desc["town"], desc["layerRoads"]
    z_lo, z_hi = town["z"]
    out = []
    for t in range(1, 5):
        y, xs = heights[t - 1], town["streetX"][t - 1]
        lane_z = lr["laneZ"][t - 1]
        x0, x1, z0, z1 = xs - 15, xs + 15, z_lo - 5, lane_z + 3
        feats = [(xs - 3.75, xs + 3.75, z_lo - 2.5, lane_z + 2.6, "street", 0.03),
                 (x0, xs + 3.75, lane_z - 2.6, lane_z + 2.6, "haul")]
        for bx, lz, hx, hz in town_lots[t]:
            feats.append((bx - hx - 0.6, bx + hx + 0.6, lz - hz - 0.6, lz + hz + 0.6, "pave"))
        rock = []
        ramp_parts = []
        if t > 1:
            # The ramp from the terrace below: the lower half built up on that terrace, the upper
            # half cut into this one, one slope from street to street.
            yb, xb = heights[t - 2], town["streetX"][t - 2]
            mid, end = (x0, (yb + y) / 2), (xs, y)
            ramp_parts.append(ramp("Fill", (xb, yb - 0.03, z_lo), (mid[0], mid[1], z_lo), 5.0, "haul"))
            ramp_parts.append(ramp("Cut", (mid[0], mid[1], z_lo), (end[0], end[1], z_lo), 5.0, "haul"))
            rock.append(slab("UnderCut", x0, xs, z_lo - 2.5, z_lo + 2.5, OCEAN_FLOOR, mid[1], "cliff"))
            rock.append(slab("CoreS", x0, x1, z0 + 0.3, z_lo - 2.5, OCEAN_FLOOR, y - FLOOR_THICK, "cliff"))
            rock.append(slab("CoreRamp", xs, x1, z_lo - 2.5, z_lo + 2.5, OCEAN_FLOOR, y - FLOOR_THICK, "cliff"))
            rock.append(slab("Core", x0, x1, z_lo + 2.5, z1, OCEAN_FLOOR, y - FLOOR_THICK, "cliff"))
            feats.append((x0, xs, z_lo - 2.5, z_lo + 2.5, None))
        else:
            rock.append(slab("Core", x0, x1, z0 + 0.3, z1, OCEAN_FLOOR, y - FLOOR_THICK, "cliff"))
        rock += strata("South", x0, x1, z0, z0 + 0.3, OCEAN_FLOOR, y - FLOOR_THICK, SEA_LEVEL)
        if t == 4:
            rock += strata("East", x1, x1 + 0.3, z0, z1, OCEAN_FLOOR, y - FLOOR_THICK, SEA_LEVEL)
        floor = floor_tiles("F", (x0, x1, z0, z1), y, "grass", feats)
        out.append(node(f"Terrace{t}", children=[node("Rock", children=rock), node("Floor", children=floor),
                                                  node("Ramp", children=ramp_parts)]))
    return out


# Height of a chamber's water column (more than the highest rise between two terraces).
WATER_COLUMN = 40.0


def water_box(name, centre, size, **kw):
    """Water: the shiny transparent material, untinted, so the painter ripples it."""
    return node(name, position=centre, components=[mesh(size, "#FFFFFF", material="Water")], **kw)


def museum(mus, pts):
    """The fossil museum on the south plain: a hall with a door in its east wall, ten booths in two
    columns either side of a carpeted aisle (graph 6, the museum floor), the visitors' spawn
    points and the bus's road outside the door. Each booth is a plinth with rope posts, a crate
    while locked, a skeleton in three variants (money, diamond, ad) whose every piece is a direct
    child of its variant, the "P1" effects and its tip (the FossilBoothTips prefab)."""
    mcx, my, mcz = mus["centre"]
    mw, md = mus["size"]
    west, east = mcx - mw / 2, mcx + mw / 2
    north_z, south_z = mcz + md / 2, mcz - md / 2
    door_z = mus["doorZ"]
    wall_h = 8.0
    aisle_x = (mus["boothColumnsX"][0] + mus["boothColumnsX"][1]) / 2
    out = [
        box("Floor", (mcx, my + 0.1, mcz), (mw - 0.4, 0.2, md - 0.4), "museumFloor"),  # edges inside the walls
        box("Carpet", (aisle_x, my + 0.22, mcz), (9, 0.04, md - 8), "carpet"),
        box("CarpetDoor", ((aisle_x + east) / 2, my + 0.22, door_z), (east - aisle_x, 0.04, 9), "carpet"),
        box("WallW", (west, my + wall_h / 2, mcz), (1.2, wall_h, md), "wall"),
        box("WallN", (mcx, my + wall_h / 2, north_z), (mw + 1.2, wall_h, 1.2), "wall"),
        box("WallS", (mcx, my + wall_h / 2, south_z), (mw + 1.2, wall_h, 1.2), "wall"),
        # the east wall, with the door facing the bus stop
        box("WallE1", (east, my + wall_h / 2, (north_z + door_z + 7) / 2), (1.2, wall_h, north_z - door_z - 7), "wall"),
        box("WallE2", (east, my + wall_h / 2, (south_z + door_z - 7) / 2), (1.2, wall_h, door_z - 7 - south_z), "wall"),
    ]
    # A cornice along the top of the walls and pilasters every 20 units.
    for name, c, s in (("CorniceW", (west, my + wall_h + 0.3, mcz), (2.0, 0.6, md + 1)),
                       ("CorniceN", (mcx, my + wall_h + 0.3, north_z), (mw + 1, 0.6, 2.0)),
                       ("CorniceS", (mcx, my + wall_h + 0.3, south_z), (mw + 1, 0.6, 2.0)),
                       ("CorniceE", (east, my + wall_h + 0.3, mcz), (2.0, 0.6, md + 1))):
        out.append(box(name, c, s, "cornice"))
    k = 0
    z = north_z - 10
    while z > south_z + 5:
        for x, nm in ((west + 1.2, "W"), (east - 1.2, "E")):
            if nm == "E" and abs(z - door_z) < 10:
                continue
            out.append(box(f"Pilaster{nm}{k}", (x, my + (wall_h - 0.5) / 2, z), (1.4, wall_h - 0.5, 2.2), "cornice"))
        k += 1
        z -= 20
    # The portico over the door: two columns, a lintel and a pediment with a bone on it.
    for side in (-1, 1):
        out.append(box(f"Column{'N' if side > 0 else 'S'}", (east + 3, my + 4, door_z + side * 7.5), (2, 8, 2),
                       "white", shape="Cylinder"))
    out += [
        box("Lintel", (east + 2.6, my + 8.6, door_z), (5, 1.2, 18), "white"),
        box("Pediment", (east + 2.6, my + 10.4, door_z), (4.4, 2.4, 18), "white", shape="Wedge", rotation=(0, 90, 0)),
        box("SignBone", (east + 5.3, my + 9.2, door_z), (0.6, 0.8, 6), "bone"),
        box("SignBoneN", (east + 5.3, my + 9.2, door_z + 3.2), (0.8, 1.6, 1.6), "bone", shape="Sphere"),
        box("SignBoneS", (east + 5.3, my + 9.2, door_z - 3.2), (0.8, 1.6, 1.6), "bone", shape="Sphere"),
        box("Steps", (east + 2.6, my + 0.25, door_z), (5, 0.5, 16), "pave"),
    ]
    # Plants and benches along the aisle.
    for i, zz in enumerate(mus["benchesZ"]):
        out.append(box(f"Bench{i}", (aisle_x, my + 0.7, zz), (3, 0.5, 7), "wood"))
        out.append(box(f"BenchLegs{i}", (aisle_x, my + 0.35, zz), (2.4, 0.7, 6), "dark"))
    for i, (x, zz) in enumerate([(west + 4, north_z - 4), (east - 4, north_z - 4), (west + 4, south_z + 4),
                                 (east - 4, south_z + 4), (east - 4, door_z + 11), (east - 4, door_z - 11)]):
        out.append(box(f"Pot{i}", (x, my + 1, zz), (2.6, 2, 2.6), "brick", shape="Cylinder"))
        out.append(box(f"Plant{i}", (x, my + 3.2, zz), (3.6, 3.4, 3.6), "leaf", shape="Sphere"))

    # The floor graph: the aisle, one cross point per booth row, the door and the points outside.
    aisle_z = sorted(set([north_z - 5, south_z + 5, door_z] + mus["boothRowsZ"]), reverse=True)
    aisle = [pts.add(f"Aisle{int(-z)}", (aisle_x, my, z), graph=GRAPH_MUSEUM, named=False) for z in aisle_z]
    pts.chain(aisle)
    door = pts.add("MuseumDoor", (east + 2, my, door_z), graph=GRAPH_MUSEUM, named=False)
    pts.link(door, f"Aisle{int(-door_z)}")
    pts.add("观光巴士下车点", (east + 4, my, door_z), graph=GRAPH_MUSEUM)
    pts.add("顾客生成点1", (east + 4, my, door_z + 11), graph=GRAPH_MUSEUM)
    pts.add("顾客生成点2", (east + 4, my, door_z - 11), graph=GRAPH_MUSEUM)
    pts.add("观光巴士停靠点", (east + 10, my, door_z), graph=GRAPH_MUSEUM)
    # The bus comes in from the east, turns south along the museum's east wall to park at
    # the door (so it stands in the view, parallel to the wall) and leaves to the east again.
    pts.add("观光巴士进入点", (east + 80, my, door_z + 28), graph=GRAPH_MUSEUM)
    pts.add("观光巴士离开点", (east + 80, my, door_z - 28), graph=GRAPH_MUSEUM)
    turn_in = pts.add("BusTurnIn", (east + 10, my, door_z + 28), graph=GRAPH_MUSEUM, named=False)
    turn_out = pts.add("BusTurnOut", (east + 10, my, door_z - 28), graph=GRAPH_MUSEUM, named=False)
    for p in ("观光巴士下车点", "顾客生成点1", "顾客生成点2"):
        pts.link(door, p)
    pts.chain(["观光巴士进入点", turn_in, "观光巴士停靠点", turn_out, "观光巴士离开点"])
    pts.link("观光巴士停靠点", "观光巴士下车点")
    out.append(box("BusRoadIn", (east + 45, my + 0.03, door_z + 28), (80, 0.05, 9), "road"))
    out.append(box("BusRoadOut", (east + 45, my + 0.03, door_z - 28), (80, 0.05, 9), "road"))
    out.append(box("BusLane", (east + 10, my + 0.04, door_z), (9, 0.05, 47), "road"))
    out.append(box("BusStopSign", (east + 6, my + 2, door_z + 13), (0.3, 4, 0.3), "steel"))
    out.append(box("BusStopPlate", (east + 6, my + 4.2, door_z + 13), (0.2, 1.4, 1.8), "flag"))

    tints = {"LV1": "bone", "LV2": "boneDiamond", "LV3": "boneGold"}
    booths = []
    k = 0
    for bx in mus["boothColumnsX"]:
        for bz in mus["boothRowsZ"]:
            k += 1
            fid = f"恐龙{k}"
            front = 1 if bx < aisle_x else -1
            for i in range(6):
                vp = pts.add(f"{fid}观看点{i}", (bx + front * (12 + 2 * (i % 2)), my, bz - 7.5 + 3 * i),
                             graph=GRAPH_MUSEUM)
                pts.link(vp, f"Aisle{int(-bz)}")
            booths.append(node(f"Booth{k}", position=(bx, my, bz), layer=LAYER_BOOTH, components=[
                {"type": "FossilBase", "ID": fid},
                {"type": "BoxCollider", "center": vec(0, 3, 0), "size": vec(20, 6, 24)},
            ], children=[
                node("Base", children=booth_base(front)),
                node("未解锁", children=[
                    box("Crate", (0, 3.2, 0), (14, 5, 10), "crate"),
                    box("CrateBandA", (-4, 3.2, 0), (1, 5.1, 10.1), "wood"),
                    box("CrateBandB", (4, 3.2, 0), (1, 5.1, 10.1), "wood"),
                    box("CrateLid", (0, 5.8, 0), (14.6, 0.3, 10.6), "wood"),
                ]),
                # The booth's effects named "P1": the first glows over the booth, the second
                # (under the unlocked look) marks every bone placed.
                node("P1", position=(0, 3, 0), components=[{"type": "ParticleEffect", "Duration": 2.0,
                                                             "Color": "#FFE9A0"}]),
                node("已解锁", active=False, children=[
                    box("Glow", (0, 1.28, 0), (15, 0.04, 11), "plinthTop"),
                    node("P1", position=(0, 6, 0), components=[{"type": "ParticleEffect", "Duration": 1.0,
                                                                 "Color": "#FFFFFF", "Size": 0.5, "Count": 24}]),
                ]),
                node("Bones", components=[{"type": "BoneTag"}], position=(0, 1.3, 0), scale=1.7, children=[
                    node(lv, active=(lv == "LV1"), children=skeleton(k, tints[lv]))
                    for lv in ("LV1", "LV2", "LV3")]),
                {"name": "Tips", "position": vec(0, 13, 0), "scale": vec(0.09, 0.09, 0.09),
                 "prefab": "FossilBoothTips"},
            ]))
    out.append(node("Booths", children=booths))
    return out


def booth_base(front):
    """A two-step plinth with a rope on brass posts along its front and a name plate."""
    parts = [box("Step", (0, 0.35, 0), (19, 0.7, 15), "wood"),
             box("Plinth", (0, 0.95, 0), (17, 0.6, 13), "slate"),
             box("Plate", (front * 8.9, 0.9, 0), (0.3, 0.8, 3), "flag")]
    for i, z in enumerate((-7, -2.4, 2.4, 7)):
        parts.append(box(f"Post{i}", (front * 10.2, 1.3, z), (0.5, 2.6, 0.5), "flag", shape="Cylinder"))
    parts.append(box("Rope", (front * 10.2, 2.3, 0), (0.25, 0.25, 14), "carpet"))
    return parts


def skeleton(k, tint):
    """A dinosaur skeleton along +x (head first), every piece a direct child so that a booth shows
    one more of them for every ten bones. Three builds in turn: a long-neck, a big-headed hunter
    and a horned grazer; the spine is 4 to 6 vertebrae long."""
    kind = k % 3
    n = 4 + k % 3
    half = n / 2
    parts = []
    if kind == 0:    # long neck raised high, small head, long tail
        parts += [box("Skull", (half + 3.3, 6.3, 0), (1.6, 1.0, 1.0), tint),
                  box("Jaw", (half + 3.5, 5.7, 0), (1.2, 0.4, 0.8), tint),
                  box("Neck", (half + 1.7, 4.8, 0), (0.8, 3.8, 0.8), tint, rotation=(0, 0, -40))]
    elif kind == 1:  # big skull, short neck
        parts += [box("Skull", (half + 1.9, 4.4, 0), (2.6, 1.8, 1.5), tint),
                  box("Jaw", (half + 2.1, 3.3, 0), (2.2, 0.5, 1.2), tint),
                  box("Neck", (half + 0.5, 3.6, 0), (1.4, 0.8, 0.8), tint, rotation=(0, 0, -25))]
    else:            # low head with a frill and horns
        parts += [box("Skull", (half + 1.7, 3.0, 0), (2.0, 1.4, 1.6), tint),
                  box("Frill", (half + 0.7, 3.7, 0), (0.4, 2.2, 3.0), tint),
                  box("Horns", (half + 2.6, 3.8, 0), (1.6, 0.35, 1.8), tint, rotation=(0, 0, 30))]
    for s in range(n):
        rib = 1.4 + 0.6 * (1 - abs((s + 0.5) - half) / half)
        parts.append(box(f"Spine{s}", (half - s - 0.5, 3.1, 0), (0.85, 0.6 + 0.7 * rib, rib + 0.4), tint))
    for s, lx in enumerate((half - 1.0, -half + 0.8)):
        for side in (-1, 1):
            h = 3.0 if kind != 1 or s == 1 else 1.9
            parts.append(box(f"Leg{s}{'L' if side > 0 else 'R'}", (lx, 0.1 + h / 2, side * 0.9), (0.7, h, 0.7),
                             tint))
    tail = 3.5 if kind == 0 else 2.6
    parts.append(box("Tail0", (-half - tail / 2, 2.8, 0), (tail, 0.7, 0.7), tint, rotation=(0, 0, 8)))
    parts.append(box("Tail1", (-half - tail - 1.2, 2.3, 0), (2.6, 0.45, 0.45), tint, rotation=(0, 0, 14)))
    return parts


def reach_points(buildings, roads, pts, desc):
    """The places the player must be able to bring under the camera: every building site and
    road strip, every heap and arm spot, both ends of every area, the factory."""
    out = [tuple(b["position"]) for b in buildings + roads]
    for e in pts.plain:
        if e["name"].startswith(("土块堆存放点", "机械臂定位点")):
            out.append(tuple(e["pos"]))
    for e in pts.graphs[GRAPH_SHIPS]:
        if "升降点" in e["name"]:
            out.append(tuple(e["pos"]))
    out.append(tuple(desc["factory"]["position"]))
    return out


def camera_rig(cam, targets):
    """The map camera hangs in a rig turned `yaw` degrees about y and laid flat, so the touch
    controller pans it over the ground in the rig's own x (across the screen) and y (into the
    screen); it looks `pitch` degrees down. The rig's origin and scale are chosen so the
    controller's fixed pan rectangle reaches every target with the view centred on it, and
    the camera starts centred on the start view. Returns rig position, rotation, scale and
    the camera's local position and rotation."""
    yaw, pitch = math.radians(cam["yaw"]), math.radians(cam["pitch"])
    across = (math.cos(yaw), -math.sin(yaw))          # rig x on the ground (x, z)
    into = (math.sin(yaw), math.cos(yaw))             # rig y: the view's direction on the ground
    lift = cam["height"]                              # rig units above the rig's origin
    cot = 1 / math.tan(pitch)
    (x_lo, y_lo), (x_hi, y_hi) = cam["panMin"], cam["panMax"]

    def coords(p, s):
        u = p[0] * across[0] + p[2] * across[1]
        # The view's centre lies ahead of the camera by its height over the ground x cot(pitch).
        w = p[0] * into[0] + p[2] * into[1] - (lift * s - p[1]) * cot
        return u, w

    s = 1.0
    for _ in range(20):  # the height depends on the scale: settle both
        us, ws = zip(*[coords(p, s) for p in targets])
        need = max((max(us) - min(us)) / (x_hi - x_lo), (max(ws) - min(ws)) / (y_hi - y_lo))
        s = need * 1.02
    us, ws = zip(*[coords(p, s) for p in targets])
    ou = (max(us) + min(us)) / 2 - s * (x_lo + x_hi) / 2
    ow = (max(ws) + min(ws)) / 2 - s * (y_lo + y_hi) / 2
    origin = (ou * across[0] + ow * into[0], 0.0, ou * across[1] + ow * into[1])
    fu, fw = coords(cam["views"]["Start"], s)
    local = ((fu - ou) / s, (fw - ow) / s, -lift)
    assert x_lo <= local[0] <= x_hi and y_lo <= local[1] <= y_hi, local
    return origin, (90, cam["yaw"], 0), r4(s), local, (-(90 - cam["pitch"]), 0, 0)


# ---------------------------------------------------------------------------------------
def build(desc):
    heights = desc["terraceHeights"]
    pitch = desc["block"]["pitch"]
    rows, cols = desc["area"]["rows"], desc["area"]["columns"]
    first_x, step_x = desc["area"]["firstRowX"], desc["area"]["areaStepX"]
    ww = desc["waterways"]
    zc_of = [ww["firstCentreZ"] + ww["stepZ"] * w for w in range(ww["count"])]
    area_len = (rows - 1) * pitch          # row 0 to row 10
    half_w = (cols - 1) * pitch / 2        # column 0 to the waterway's centre line
    bs = desc["block"]["size"]
    lr = desc["layerRoads"]
    sea = desc["sea"]
    town = desc["town"]
    pts = Points()

    def x0_of(g):
        return first_x - step_x * (g - 1)

    def spine_x(g):
        return x0_of(g) + lr["spineOffsetX"]

    # --- waterways, areas and their slots ---------------------------------------------
    waterways, area_objs, walls, locks = [], [node("AreaObj0", active=False)], [], []
    for w, zc in enumerate(zc_of):
        wname = f"WaterWay{w + 1}"
        areas, waters, gates = [], [], []
        for g in range(1, 5):
            n = 4 * w + g
            x0, y = x0_of(g), heights[g - 1]
            xc = x0 - area_len / 2
            slots = []
            for r in range(rows):
                for c in range(cols):
                    slots.append(node(f"Slot{r * cols + c}", position=(-pitch * r, bs / 2, -pitch * c),
                                      components=[{"type": "BlockPos"}]))
            comps = [{"type": "Area"}]
            tree = desc.get("chamberTree")
            if tree and os.path.exists(os.path.join(CONTENT, "Trees", tree + ".json")):
                comps.append({"type": "BehaviorTreeRunner", "Tree": tree, "enabled": False})
            # The untouched area as one piece: a soil body under a turf top, over the same
            # ground the locked blocks cover once digging starts.
            cell = bs - 0.04
            x_lo, x_hi = -area_len - cell / 2, cell / 2
            z_lo, z_hi = -2 * half_w - cell / 2, cell / 2
            slab_children = [slab("Body", x_lo, x_hi, z_lo, z_hi, 0.01, bs - 0.01 - 0.4, "soilSide"),
                             slab("Top", x_lo, x_hi, z_lo, z_hi, bs - 0.01 - 0.4, bs - 0.01, "turf")]
            areas.append(node(f"Area{n}", position=(x0, y, half_w), components=comps, children=[
                node("完整土块", children=slab_children),
                node("Slots", children=slots),
            ]))
            # Chamber water: surface, the step towards the next chamber, and the pieces the
            # lock cycle hides (child paths 2/0/0, and 3/0/0 on the fourth chamber).
            # The surface is the top of a column of water reaching far below the ground, so a chamber
            # raised to the next terrace's level shows a body of water under its ships.
            wchildren = [
                water_box("Surface", (0, 1.1 - WATER_COLUMN / 2, 0), (area_len + bs, WATER_COLUMN, 2 * half_w + bs)),
                water_box("SeaUp", (-area_len / 2 - 5, 1.0, 0), (8, 0.2, 2 * half_w)),
                node("Piece", children=[node("Inner", children=[
                    water_box("P2", (area_len / 2 + 2, 1.0, 0), (4, 0.2, 2 * half_w))])]),
            ]
            if g == 4:
                wchildren.append(node("Overflow", children=[node("Inner", children=[
                    water_box("Obj", (-area_len / 2 - 4, 1.0, 0), (6, 0.2, 2 * half_w))])]))
            waters.append(node(f"Water{g}", position=(xc, y, 0), components=[{"type": "Water"}],
                               children=wchildren, active=False))
            # Entry gate of chamber g, on the chamber's +x face; doors hinge on the walls.
            gx = x0 + bs / 2 + 1.0
            door = lambda nm, zsign, yaw: node(nm, position=(gx, y + 2.0, zsign * (half_w + bs / 2)),
                                               rotation=(0, yaw, 0), children=[
                box("Leaf", (0, 0, -zsign * (half_w + bs / 2) / 2), (0.6, 4.0, half_w + bs / 2), "wood")])
            gates.append(node(f"Gate{g}", components=[{"type": "Gate"}], active=False, children=[
                door("LeftDoor", 1, -20), door("RightDoor", -1, 20)]))
            # Per-area marker, hidden once the area is dug out: survey poles and a flag, clear of
            # the drill truck's spots in front of row 0 and of its climb at the far end.
            poles = []
            for i, (px, pz) in enumerate([(x0 + 3.2, zc - half_w - 2), (x0 - area_len - 2, zc + half_w + 2),
                                          (x0 - area_len - 2, zc - half_w - 2)]):
                poles.append(box(f"Pole{i}", (px, y + 2, pz), (0.3, 4, 0.3), "white"))
                poles.append(box(f"Band{i}", (px, y + 3.2, pz), (0.34, 0.5, 0.34), "#D9463B"))
            poles.append(box("Flag", (x0 - area_len - 1.2, y + 3.5, zc + half_w + 2), (1.4, 0.9, 0.1), "flag"))
            area_objs.append(node(f"AreaObj{n}", children=poles))

            # Way points of the area (heap, arm, truck) and its chamber (lift points).
            # The heap sits beyond the area's north side at its front (row 0) end: the drill
            # truck moves in straight lines, and from any drilling spot the way to the heap
            # then crosses only rows already dug. The arm slides from its spot to the trucks'
            # loading point (its WorkPos, content/Prefabs/MechanicalArm.json).
            hp = desc["heap"]
            at = lambda key: (x0 + hp[key][0], y, zc + hp[key][1])
            pts.add(f"土块堆存放点{n}", at("storage"))
            pts.add(f"土块堆交互点{n}", at("unload"))
            pts.add(f"土块堆交互点{n}_{n}", at("unload2"))
            pts.add(f"运输车交互点{n}", at("loading"), graph=g + 1)
            lx, _, lz = at("loading")
            pts.add(f"机械臂定位点{n}", (lx - hp["armSlideX"], y, lz))
            for side, dz in (("左", 3.5), ("", 0.0), ("右", -3.5)):
                pts.add(f"闸道{w + 1}{side}升降点{g}", (xc, y + 1.0, zc + dz), graph=GRAPH_SHIPS)

        # Dry channel shown while the waterway is locked, and the channel plot.
        x_lo, x_hi = x0_of(4) - area_len - 6, x0_of(1) + 4
        channel = box("航道解锁水路", ((x_lo + x_hi) / 2, 0.3, 0), (x_hi - x_lo, 0.6, 3), "dry")
        plot = box("航道地块", (x0_of(1) + 4, 0.2, 0), (4, 0.4, 2 * half_w + 4), "sand")
        collider = {"type": "BoxCollider", "center": vec((x_lo + x_hi) / 2, 55, 0),
                    "size": vec(x_hi - x_lo, 110, 2 * half_w + bs)}
        waterways.append(node(wname, position=(0, 0, zc), layer=LAYER_WATERWAY,
                              components=[{"type": "WaterWay", "ID": w}, collider],
                              children=areas + [channel, plot, node("Waters", children=waters),
                                                node("Gates", children=gates)]))
        # Shown once the waterway's first area is dug into: work lights beyond the far end of each
        # area, clear of the drill truck's climb.
        wall_parts = []
        for g in range(1, 5):
            x0, y = x0_of(g), heights[g - 1]
            for side in (1, -1):
                lx, lz = x0 - area_len - 3.5, zc + side * 11
                tag = f"{g}{'L' if side > 0 else 'R'}"
                wall_parts += [
                    box(f"LampPole{tag}", (lx, y + 3, lz), (0.3, 6, 0.3), "steel", shape="Cylinder"),
                    box(f"LampFoot{tag}", (lx, y + 0.2, lz), (1.0, 0.4, 1.0), "concrete"),
                    box(f"LampArm{tag}", (lx + 0.6, y + 5.9, lz), (1.4, 0.18, 0.18), "steel"),
                    node(f"LampHead{tag}", position=(lx + 1.2, y + 5.7, lz),
                         components=[mesh((0.7, 0.3, 0.5), "lamp", material="Glow")]),
                ]
        walls.append(node(f"WallObj{w}", children=wall_parts, active=False))
        # Shown once the group is dug out: the chambers' side walls and the gate towers.
        lock_parts = []
        for g in range(1, 5):
            x0, y = x0_of(g), heights[g - 1]
            for side in (1, -1):
                tag = f"{g}{'L' if side > 0 else 'R'}"
                lock_parts.append(box(f"Tower{tag}", (x0 + bs / 2 + 1, y + 3, zc + side * (half_w + bs / 2 + 1.2)),
                                      (1.6, 6, 1.6), "steel"))
                lock_parts.append(box(f"TowerCap{tag}", (x0 + bs / 2 + 1, y + 6.3, zc + side * (half_w + bs / 2 + 1.2)),
                                      (2.0, 0.6, 2.0), "hazard"))
                lock_parts.append(box(f"Wall{tag}", (x0 - area_len / 2, y + 1.5, zc + side * (half_w + bs / 2 + 0.4)),
                                      (area_len + bs, 3, 0.6), "concrete"))
        locks.append(node(f"CanalLock{w}", children=lock_parts, active=False))

        # Ships: spawn -> entrance -> chambers 1..4 (middle points chained) -> exit -> vanish.
        pts.add(f"闸道{w + 1}入口", (sea["x"][0] + 3, sea["rootY"], zc), graph=GRAPH_SHIPS)
        pts.add(f"闸道{w + 1}出口", (desc["shipExit"]["x"], heights[3] + 1.0, zc), graph=GRAPH_SHIPS)

    # --- ship graph links ---------------------------------------------------------------
    pts.add("船生成点", tuple(sea["shipSpawn"]), graph=GRAPH_SHIPS)
    pts.add("船消失点", tuple(desc["shipExit"]["vanish"]), graph=GRAPH_SHIPS)
    for w in range(len(zc_of)):
        wn = w + 1
        mids = [f"闸道{wn}升降点{g}" for g in range(1, 5)]
        pts.chain(["船生成点", f"闸道{wn}入口"] + mids + [f"闸道{wn}出口", "船消失点"])
        for g in range(1, 5):
            pts.link(f"闸道{wn}升降点{g}", f"闸道{wn}左升降点{g}")
            pts.link(f"闸道{wn}升降点{g}", f"闸道{wn}右升降点{g}")
        # A raised chamber holds its ships level with the next one: from each lift point a lift
        # edge up to that level, and from there a level edge into the next chamber's lane, so a
        # ship sails out of a raised chamber straight ahead instead of back down to its node.
        zc = zc_of[w]
        for g in range(1, 4):
            xc = x0_of(g) - area_len / 2
            for side, dz in (("左", 3.5), ("", 0.0), ("右", -3.5)):
                high = pts.add(f"W{wn}Raised{g}{side or '中'}", (xc, heights[g] + 1.0, zc + dz), graph=GRAPH_SHIPS,
                               named=False)
                pts.link(f"闸道{wn}{side}升降点{g}", high)
                pts.link(high, f"闸道{wn}{side}升降点{g + 1}")

    # --- the truck roads of the quarry terraces (graphs 2..5) ---------------------------
    for g in range(1, 5):
        gr, y, sx = g + 1, heights[g - 1], spine_x(g)
        lane_z = lr["laneZ"][g - 1]
        spine = [pts.add(f"运输车生成点{g}", (sx, y, lr["southZ"]), graph=gr)]
        pts.add(f"运输车{g}层瞬移点", (sx - 3, y, lr["southZ"] - 3), graph=gr)
        pts.link(spine[0], f"运输车{g}层瞬移点")
        for w in reversed(range(len(zc_of))):   # south to north
            zc, n = zc_of[w], 4 * w + g
            j = pts.add(f"L{g}_J{w + 1}", (sx, y, zc + desc["heap"]["loading"][1]), graph=gr, named=False)
            pts.link(j, f"运输车交互点{n}")
            if g == 1 and w == 0:
                spine.append(pts.add("挖掘交互点1", (sx, y, zc), graph=gr))
            spine.append(j)
        spine.append(pts.add(f"运输车路径拐弯点{g}", (sx, y, lane_z), graph=gr))
        spine.append(pts.add(f"运输车路径拐弯点结束点{g}", (sx + 8, y, lane_z), graph=gr))
        street = town["streetX"][g - 1]
        x = sx + 8
        while street - x > 40:            # a node every 40 units along the bridge
            x += 40
            spine.append(pts.add(f"L{g}_Bridge{len(spine)}", (x, y, lane_z), graph=gr, named=False))
        spine.append(pts.add(f"运输车{g}层检测点", (street, y, lane_z), graph=gr))
        pts.chain(spine)

    # --- the town: four terraces of building sites and road strips (graph 1) -------------
    buildings, roads, layouts, town_ground, town_lots = [], [], {}, [], {}
    first_id = town["firstId"]
    next_id = first_id
    bno = 0
    scale = desc["buildingScale"]
    # The building's cube layers start on the ground: the lowest storey's cubes (1.5 units at
    # the building's scale) stand with their feet on the floor.
    root_y = 0.15
    lot = town["lotPitch"]
    z_lo, z_hi = town["z"]
    road_rows, road_cols = town["roadSize"]
    piece_len = road_rows * 1.25
    pieces = int(round((z_hi - z_lo) / piece_len))
    prev_south = None
    for t in range(1, 5):
        y, xs = heights[t - 1], town["streetX"][t - 1]
        lane_z = lr["laneZ"][t - 1]
        twin = pts.add(f"城镇_运输车{t}层检测点", (xs, y, lane_z), graph=GRAPH_TOWN, named=False)
        north = pts.add(f"T{t}_N", (xs, y, z_hi), graph=GRAPH_TOWN, named=False)
        pts.link(twin, north)
        street = [north]
        town_lots[t] = []
        for k in range(pieces):
            z_top = z_hi - piece_len * k
            rid = next_id
            next_id += 1
            # A road strip: Size.x rows along +z, Size.y columns along -x, 1.25 apart. It lies
            # ROAD_SINK below the street, so the cubes laid while it is built stay under the
            # trucks' wheels with only their tops showing; the stop is raised by as much, so it
            # stays on the street.
            rpos = (xs + (road_cols * 1.25) / 2 - 0.625, y - ROAD_SINK, z_top - piece_len + 0.625)
            roads.append(node(f"Road{rid}", position=rpos, components=[
                {"type": "Road", "_id": rid, "Size": vec(road_rows, road_cols),
                 "CarPos": [vec(xs - rpos[0], ROAD_SINK, z_top - lot / 2 - rpos[2])]},
            ], children=[node("Model", position=(-(road_cols - 1) * 1.25 / 2, ROAD_SINK, (road_rows - 1) * 1.25 / 2),
                              children=road_surface(road_cols * 1.25, piece_len))]))
            for lz in (z_top - lot / 2, z_top - 3 * lot / 2):
                c = pts.add(f"T{t}_S{int(lz)}", (xs, y, lz), graph=GRAPH_TOWN, named=False)
                street.append(c)
                for side in (-1, 1):
                    bno += 1
                    bid = next_id
                    next_id += 1
                    name = f"建筑{bno}"
                    kind, layout = building_layout(name, bno)
                    layouts[name] = layout
                    bx = xs + side * town["lotOffsetX"]
                    town_lots[t].append((bx, lz) + footprint(layout))
                    stop = pts.add(f"T{t}_Stop{bno}", (xs + side * 2.5, y, lz), graph=GRAPH_TOWN, named=False)
                    pts.link(c, stop)
                    top = max(cb["ZPos"] for cb in layout["Cubes"]) + 1
                    buildings.append(node(name, position=(bx, y, lz), scale=scale, layer=LAYER_BUILDING, components=[
                        {"type": "BuildingBase", "_id": bid, "Name": name,
                         "CarPos": [vec(xs + side * 2.5 - bx, 0, 0)],
                         "RootNodeRotate": vec(-90, 0, 0), "RootNodePostion": vec(0, root_y, 0),
                         "BuildingHight": r4(root_y * scale), "v3PosTestX": 0, "v3PosTestY": 0, "v3PosTestZ": 0},
                        {"type": "BoxCollider", "center": vec(0, root_y + 0.15 * top, 0),
                         "size": vec(1.6, 0.3 * top + 0.3, 1.6)},
                    ], children=[node("Complete", children=finished_model(layout, root_y))]))
        south = pts.add(f"T{t}_S", (xs, y, z_lo), graph=GRAPH_TOWN, named=False)
        street.append(south)
        pts.chain(street)
        if prev_south:       # ramps join the terraces at their south ends
            pts.link(prev_south, south)
        prev_south = south

    terrain = quarry_terrain(desc, x0_of, spine_x)
    town_ground += town_terrain(desc, town_lots)

    # --- the museum (graph 6) -----------------------------------------------------------
    museum_children = museum(desc["museum"], pts)

    # --- the factory beside the sea -------------------------------------------------------
    fx, fy, fz = desc["factory"]["position"]
    factory = node("Factory", position=(fx, fy, fz), layer=LAYER_BUILDING, components=[
        {"type": "Factory", "Fan1": "Factory/FactoryObj/Fan1", "Fan2": "Factory/FactoryObj/Fan2",
         "Water": "Factory/FactoryObj/Water", "WaterValve": "Factory/FactoryObj/WaterValve",
         "WaterVFX": "Factory/FactoryObj/WaterVFX", "WaterValveRotate": vec(0, 0, 120),
         "WaterValveRotateTime": 0.6},
        {"type": "BoxCollider", "center": vec(0, 5, 0), "size": vec(18, 10, 14)},
    ], children=[
        node("Ruin", children=[box("Rubble", (0, 1, 0), (14, 2, 10), "rock")]),
        node("FactoryObj", active=False, children=[
            box("Hall", (0, 4, 0), (16, 8, 12), "brick"),
            box("Chimney", (5, 11, 3), (2, 6, 2), "rock", shape="Cylinder"),
            box("Fan1", (-4, 6, 6.2), (3, 3, 0.3), "steel", shape="Cylinder", rotation=(90, 0, 0)),
            box("Fan2", (2, 6, 6.2), (3, 3, 0.3), "steel", shape="Cylinder", rotation=(90, 0, 0)),
            box("WaterValve", (-8.4, 3, 0), (2, 0.3, 2), "flag", shape="Cylinder", rotation=(0, 0, 90)),
            water_box("Water", (-10, 0.3, 0), (4, 0.2, 3), active=False),
            node("WaterVFX", position=(-9, 2, 0), scale=0, components=[
                {"type": "ParticleEffect", "Duration": 1.5, "Loop": True, "Color": "#9CC9E6"}]),
        ]),
    ])

    # --- the mechanical arm, the sea, the cameras --------------------------------------
    ax, ay, az = next(e["pos"] for e in pts.plain if e["name"] == "机械臂定位点1")
    # The arm's model, clips and claw rocks are the prefab "MechanicalArm" (content/Prefabs).
    arm = node("MechanicalArm", position=(ax, ay, az))
    arm["prefab"] = "MechanicalArm"
    # The raised sea fills the bay between the quarry's lowest terrace and the town.
    sea_root = ((sea["x"][0] + sea["x"][1]) / 2, sea["rootY"], (sea["z"][0] + sea["z"][1]) / 2)
    bay_x = (x0_of(1) + lr["spineOffsetX"] + 1.75, town["streetX"][0] - 15)
    bay_z = (-110, 101)
    sea_obj = node("Sea", position=sea_root, children=[
        water_box("SeaObj", ((bay_x[0] + bay_x[1]) / 2 - sea_root[0], -8, (bay_z[0] + bay_z[1]) / 2 - sea_root[2]),
                  (bay_x[1] - bay_x[0], 0.4, bay_z[1] - bay_z[0]), active=False)])
    views = node("Views", children=[node(name, position=p) for name, p in desc["camera"]["views"].items()])
    cam = desc["camera"]
    rig_pos, rig_rot, rig_scale, cam_local, cam_tilt = camera_rig(cam, reach_points(buildings, roads, pts, desc))
    cameras = node("Cameras", children=[
        node("MapCameraRig", position=rig_pos, rotation=rig_rot, scale=rig_scale, children=[
            tagged(node("MainCamera", position=cam_local, rotation=cam_tilt, components=[
                {"type": "Camera", "orthographic": True, "orthographicSize": cam["size"], "nearClip": 1,
                 "farClip": 2000},
                {"type": "TouchCamera", "minOrthographicSize": cam["zoom"][0],
                 "maxOrthographicSize": cam["zoom"][1], "panMin": cam["panMin"], "panMax": cam["panMax"]}]),
                "MainCamera")]),
        # The museum's own camera; the camera service switches to it.
        node("FossilCamera", position=cam["fossilCamera"]["position"], rotation=cam["fossilCamera"]["rotation"],
             components=[{"type": "Camera", "enabled": False, "orthographic": True, "orthographicSize": 100,
                          "nearClip": 1, "farClip": 2000},
                         {"type": "TouchCamera", "enabled": False, "minOrthographicSize": 100,
                          "maxOrthographicSize": 100, "panMin": [0, 0], "panMax": [0, 0]}]),
    ])

    root = node("Map", components=[
        {"type": "MapManager", "FactoryObj": "Factory/FactoryObj", "detectionRadius": 20, "coinLayer": 262144,
         "Area4IsFinished": False},
        {"type": "BlockManager",
         "AreaObj": [f"AreaObjs/AreaObj{n}" for n in range(25)],
         "WallObj": [f"Walls/WallObj{w}" for w in range(6)],
         "CanalLocks": [f"CanalLocks/CanalLock{w}" for w in range(6)],
         "SeaObj": "Sea/SeaObj"},
        {"type": "FossilManager"},
    ], children=[
        node("Terrain", children=terrain),
        node("WaterWays", children=waterways),
        node("AreaObjs", children=area_objs),
        node("Walls", children=walls),
        node("CanalLocks", children=locks),
        sea_obj,
        factory,
        arm,
        node("Town", children=[node("Ground", children=town_ground), node("Buildings", children=buildings),
                               node("Roads", children=roads)]),
        node("Museum", children=museum_children),
        pts.build(),
        cameras,
        views,
    ])
    return root, layouts


def dump(doc):
    return json.dumps(doc, ensure_ascii=False, indent=1) + "\n"


def outputs():
    with open(os.path.join(HERE, "map.json"), encoding="utf-8") as f:
        desc = json.load(f)
    root, layouts = build(desc)
    files = {
        os.path.join(CONTENT, "Prefabs", "Map.json"): dump(root),
        os.path.join(CONTENT, "Prefabs", "Block.json"): dump(block_prefab(desc)),
        os.path.join(CONTENT, "Prefabs", "BlockHeap.json"): dump(heap_prefab(desc)),
    }
    for name, layout in layouts.items():
        files[os.path.join(CONTENT, "BuildingData", name + ".json")] = dump(layout)
    return files


def main(argv):
    files = outputs()
    if "--check" in argv:
        stale = []
        for path, text in files.items():
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        layout_dir = os.path.join(CONTENT, "BuildingData")
        if os.path.isdir(layout_dir):
            for fn in sorted(os.listdir(layout_dir)):
                if os.path.join(layout_dir, fn) not in files:
                    stale.append(os.path.join(layout_dir, fn) + " (not generated)")
        for p in stale:
            print("stale:", os.path.relpath(p, os.path.join(CONTENT, "..")))
        return 1 if stale else 0
    os.makedirs(os.path.join(CONTENT, "BuildingData"), exist_ok=True)
    for path, text in files.items():
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    print(f"wrote {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
