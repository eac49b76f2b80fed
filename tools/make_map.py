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
    "grass": "#6DA544", "cliff": "#8E7B62", "soil": "#8B5A2B", "slab": "#A0703C",
    "rock": "#7A7A7A", "sand": "#D8C48C", "road": "#4A4A4F", "water": [0.2, 0.5, 0.85, 0.8],
    "wood": "#8A5A33", "steel": "#9AA3AD", "brick": "#B5524A", "white": "#EDEAE0",
    "flag": "#E8B23A", "bone": "#EEE6CF", "tarp": "#4E6E8E", "plinth": "#B9B2A5",
    "wall": "#C9C1B0", "glass": "#9CC9E6", "dry": "#9C8A6A",
}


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


ASSET_COLOUR = {"Cube_1": "wall", "Cube_2": "brick", "Cube_3": "glass"}


def finished_model(layout, root_y):
    """The finished building as one box per storey and cube kind (building-local units)."""
    groups = {}
    for c in layout["Cubes"]:
        groups.setdefault((c["ZPos"], c["AssetName"]), []).append(c)
    children = []
    for (z, asset), cs in sorted(groups.items(), key=lambda kv: (kv[0][0], kv[0][1])):
        xs = [c["Pos"]["x"] for c in cs]
        ys = [c["Pos"]["y"] for c in cs]
        x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
        # Layout (x, y, z) turns into building-local (x, z, -y) at a third of a unit per cube.
        centre = (0.3 * (x0 + x1) / 2, root_y + 0.3 * z, -0.3 * (y0 + y1) / 2)
        size = (0.3 * (x1 - x0 + 1), 0.3, 0.3 * (y1 - y0 + 1))
        children.append(box(f"L{z}_{asset}", centre, size, ASSET_COLOUR[asset]))
    return children


# ---------------------------------------------------------------------------------------
def block_prefab(desc):
    """One soil block: the pillar shown while locked, the stone shown while dug, the
    animated part whose twelve rocks disappear one per marked frame of the dig."""
    size = desc["block"]["size"]
    d = desc["block"]["drillOffset"]
    rocks = []
    q = size / 2  # a rock is a quarter of the footprint and a third of the height
    i = 0
    for level in range(3):      # top storey first: the drill bites from above
        for iz in range(2):
            for ix in range(2):
                centre = ((ix - 0.5) * q, size / 3 * (1 - level), (iz - 0.5) * q)
                rocks.append(box(f"Rock{i}", centre, (q * 0.96, size / 3 * 0.96, q * 0.96),
                                 "soil" if level == 0 else "slab"))
                i += 1
    frames = [{"Index": n, "Frame": 5 + 10 * n, "Fname": f"Rock{n}"} for n in range(12)]
    return node("Block", components=[
        {"type": "Block", "未解锁石柱": "Pillar", "解锁石块": "Stone", "DrillingPos": "DrillingPos",
         "Animators": ["Anim"], "VFXs": ["VFX_LV2", "VFX_LV3"]},
    ], children=[
        box("Pillar", (0, 0, 0), (size * 0.6, size, size * 0.6), "rock", shape="Cylinder", active=False),
        box("Stone", (0, 0, 0), (size, size, size), "slab", active=False),
        node("Anim", active=False, components=[
            {"type": "Animator", "Controller": "Block"},
            {"type": "BlockAnimController", "Block": "",
             "animationClips": [{"clip": "Dig", "frames": frames}],
             "Rocks": [f"Anim/Rock{n}" for n in range(12)]},
        ], children=rocks),
        node("DrillingPos", position=(0, -size / 2, -d)),
        node("VFX_LV2", components=[{"type": "ParticleEffect", "Duration": 1.0, "Color": "#C8A878"}]),
        node("VFX_LV3", components=[{"type": "ParticleEffect", "Duration": 1.5, "Color": "#A08060"}]),
    ])


def heap_prefab(desc):
    piles = []
    colours = ["soil", "slab", "rock"]
    for big in (0, 1):
        for kind in range(3):
            s = 1.6 + big * 1.4
            piles.append(box(f"{'Large' if big else 'Small'}{kind}", ((kind - 1) * 2.2, s / 2, 0),
                             (s, s, s), colours[kind], shape="Sphere", active=False))
    return node("BlockHeap", components=[
        {"type": "BlockHeap",
         "BlockHeapStateObjs": [f"Piles/{n['name']}" for n in piles],
         "FlyPos": ["FlyPos0"], "AllObjShow": True},
    ], children=[
        box("Base", (0, 0.1, 0), (7.5, 0.2, 4.5), "dry"),
        node("Piles", children=piles),
        node("FlyPos0", position=(0, 2.5, 0)),
    ])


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
            areas.append(node(f"Area{n}", position=(x0, y, half_w), components=comps, children=[
                box("完整土块", (-area_len / 2, bs / 2, -half_w), (area_len + bs, bs, 2 * half_w + bs), "slab"),
                node("Slots", children=slots),
            ]))
            # Chamber water: surface, the step towards the next chamber, and the pieces the
            # lock cycle hides (child paths 2/0/0, and 3/0/0 on the fourth chamber).
            wchildren = [
                box("Surface", (0, 1.0, 0), (area_len + bs, 0.2, 2 * half_w + bs), "water"),
                box("SeaUp", (-area_len / 2 - 5, 1.0, 0), (8, 0.2, 2 * half_w), "water"),
                node("Piece", children=[node("Inner", children=[
                    box("P2", (area_len / 2 + 2, 1.0, 0), (4, 0.2, 2 * half_w), "water")])]),
            ]
            if g == 4:
                wchildren.append(node("Overflow", children=[node("Inner", children=[
                    box("Obj", (-area_len / 2 - 4, 1.0, 0), (6, 0.2, 2 * half_w), "water")])]))
            waters.append(node(f"Water{g}", position=(xc, y, 0), components=[{"type": "Water"}],
                               children=wchildren, active=False))
            # Entry gate of chamber g, on the chamber's +x face; doors hinge on the walls.
            gx = x0 + bs / 2 + 1.0
            door = lambda nm, zsign, yaw: node(nm, position=(gx, y + 2.0, zsign * (half_w + bs / 2)),
                                               rotation=(0, yaw, 0), children=[
                box("Leaf", (0, 0, -zsign * (half_w + bs / 2) / 2), (0.6, 4.0, half_w + bs / 2), "wood")])
            gates.append(node(f"Gate{g}", components=[{"type": "Gate"}], active=False, children=[
                door("LeftDoor", 1, -20), door("RightDoor", -1, 20)]))
            # Per-area marker, hidden once the area is dug out: survey poles and a flag.
            poles = []
            for i, (px, pz) in enumerate([(x0 + 2, zc + half_w + 2), (x0 + 2, zc - half_w - 2),
                                          (x0 - area_len - 2, zc + half_w + 2), (x0 - area_len - 2, zc - half_w - 2)]):
                poles.append(box(f"Pole{i}", (px, y + 2, pz), (0.3, 4, 0.3), "wood"))
            poles.append(box("Flag", (x0 + 2.8, y + 3.5, zc + half_w + 2), (1.4, 0.9, 0.1), "flag"))
            area_objs.append(node(f"AreaObj{n}", children=poles))

            # Way points of the area (heap, arm, truck) and its chamber (lift points).
            hx, hz = xc + desc["heap"]["offsetX"], zc + desc["heap"]["offsetZ"]
            pts.add(f"土块堆存放点{n}", (hx, y, hz))
            pts.add(f"土块堆交互点{n}", (hx, y, zc + half_w + bs))
            pts.add(f"土块堆交互点{n}_{n}", (hx - 5, y, zc + half_w + bs))
            pts.add(f"机械臂定位点{n}", (hx + 3.5, y, hz + 2))
            pts.add(f"运输车交互点{n}", (hx + 7, y, hz), graph=g + 1)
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
        wall_parts = []
        for g in range(1, 5):
            x0, y = x0_of(g), heights[g - 1]
            for side in (1, -1):
                wall_parts.append(box(f"Wall{g}{'L' if side > 0 else 'R'}",
                                      (x0 - area_len / 2, y + 1.5, zc + side * (half_w + bs / 2 + 0.4)),
                                      (area_len + bs, 3, 0.6), "rock"))
        walls.append(node(f"WallObj{w}", children=wall_parts, active=False))
        lock_parts = []
        for g in range(1, 5):
            x0, y = x0_of(g), heights[g - 1]
            for side in (1, -1):
                lock_parts.append(box(f"Tower{g}{'L' if side > 0 else 'R'}",
                                      (x0 + bs / 2 + 1, y + 3, zc + side * (half_w + bs / 2 + 1.2)),
                                      (1.6, 6, 1.6), "steel"))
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

    # --- the truck roads of the quarry terraces (graphs 2..5) ---------------------------
    for g in range(1, 5):
        gr, y, sx = g + 1, heights[g - 1], spine_x(g)
        lane_z = lr["laneZ"][g - 1]
        spine = [pts.add(f"运输车生成点{g}", (sx, y, lr["southZ"]), graph=gr)]
        pts.add(f"运输车{g}层瞬移点", (sx - 3, y, lr["southZ"] - 3), graph=gr)
        pts.link(spine[0], f"运输车{g}层瞬移点")
        for w in reversed(range(len(zc_of))):   # south to north
            zc, n = zc_of[w], 4 * w + g
            j = pts.add(f"L{g}_J{w + 1}", (sx, y, zc + desc["heap"]["offsetZ"]), graph=gr, named=False)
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
    buildings, roads, layouts, town_ground = [], [], {}, []
    first_id = town["firstId"]
    next_id = first_id
    bno = 0
    scale = desc["buildingScale"]
    root_y = 0.48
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
        town_ground.append(ground(f"Terrace{t}", xs - 15, xs + 15, y, z_lo - 5, lane_z + 3, "grass"))
        town_ground.append(box(f"Street{t}", (xs, y + 0.02, (z_lo + lane_z) / 2), (7.5, 0.04, lane_z - z_lo), "road"))
        for k in range(pieces):
            z_top = z_hi - piece_len * k
            rid = next_id
            next_id += 1
            # A road strip: Size.x rows along +z, Size.y columns along -x, 1.25 apart.
            rpos = (xs + (road_cols * 1.25) / 2 - 0.625, y + 0.05, z_top - piece_len + 0.625)
            roads.append(node(f"Road{rid}", position=rpos, components=[
                {"type": "Road", "_id": rid, "Size": vec(road_rows, road_cols),
                 "CarPos": [vec(xs - rpos[0], 0, z_top - lot / 2 - rpos[2])]},
            ], children=[box("Model", (-(road_cols - 1) * 1.25 / 2, 0.05, (road_rows - 1) * 1.25 / 2),
                             (road_cols * 1.25, 0.1, piece_len), "road")]))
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
            town_ground.append(box(f"Ramp{t}", ((xs + town["streetX"][t - 2]) / 2, (y + heights[t - 2]) / 2, z_lo - 2),
                                   (30, 1, 5), "road"))
        prev_south = south

    # --- terrain: quarry terraces, sea floor, bridges -----------------------------------
    terrain = []
    for g in range(1, 5):
        hi = x0_of(g) + lr["spineOffsetX"] + 1.75
        lo = x0_of(g + 1) + lr["spineOffsetX"] + 1.75 if g < 4 else x0_of(4) - area_len - 14
        terrain.append(ground(f"Terrace{g}", lo, hi, heights[g - 1], -108, lr["laneZ"][g - 1] + 3,
                              "grass" if g % 2 else "cliff"))
        sx, y, lane_z = spine_x(g), heights[g - 1], lr["laneZ"][g - 1]
        street = town["streetX"][g - 1]
        terrain.append(box(f"Bridge{g}", ((sx + street) / 2, y - 0.5, lane_z), (street - sx, 1, 6), "road"))
        for i, px in enumerate(range(int(sx) + 20, int(street) - 10, 30)):
            terrain.append(box(f"Pier{g}_{i}", (px, (y - 1) / 2, lane_z), (2, y - 1, 2), "rock"))
        terrain.append(box(f"Tunnel{g}", (sx - 3, y + 3, lr["southZ"] - 6), (7, 6, 3), "rock"))
    terrain.append(ground("SeaFloor", sea["x"][0], sea["x"][1] + 10, 0.5, sea["z"][0] - 10, sea["z"][1] + 8, "sand",
                          y_bottom=-1))
    terrain.append(ground("MuseumGround", -20, 175, 10, -300, -108, "grass"))
    terrain.append(ground("ShipExitGround", desc["shipExit"]["vanish"][0] - 10, x0_of(4) - area_len - 14,
                          heights[3] - 0.5, -110, 110, "grass"))

    # --- the museum (graph 6) -----------------------------------------------------------
    mus = desc["museum"]
    mcx, my, mcz = mus["centre"]
    mw, md = mus["size"]
    museum_children = [
        box("Floor", (mcx, my + 0.1, mcz), (mw, 0.2, md), "plinth"),
        box("WallW", (mcx - mw / 2, my + 2, mcz), (1, 4, md), "wall"),
        box("WallN", (mcx, my + 2, mcz + md / 2), (mw, 4, 1), "wall"),
        box("WallS", (mcx, my + 2, mcz - md / 2), (mw, 4, 1), "wall"),
    ]
    door_z = -150
    north_z, south_z = mcz + md / 2, mcz - md / 2
    museum_children += [  # the east wall, with the door facing the bus stop
        box("WallE1", (mcx + mw / 2, my + 2, (north_z + door_z + 6) / 2), (1, 4, north_z - door_z - 6), "wall"),
        box("WallE2", (mcx + mw / 2, my + 2, (south_z + door_z - 6) / 2), (1, 4, door_z - 6 - south_z), "wall"),
    ]
    aisle_x = (mus["boothColumnsX"][0] + mus["boothColumnsX"][1]) / 2
    aisle_z = sorted(set([mcz + md / 2 - 5, mcz - md / 2 + 5, door_z] + mus["boothRowsZ"]), reverse=True)
    aisle = [pts.add(f"Aisle{int(-z)}", (aisle_x, my, z), graph=GRAPH_MUSEUM, named=False) for z in aisle_z]
    pts.chain(aisle)
    door = pts.add("MuseumDoor", (mcx + mw / 2 + 2, my, door_z), graph=GRAPH_MUSEUM, named=False)
    pts.link(door, f"Aisle{int(-door_z)}")
    pts.add("观光巴士下车点", (mcx + mw / 2 + 8, my, door_z), graph=GRAPH_MUSEUM)
    pts.add("顾客生成点1", (mcx + mw / 2 + 8, my, door_z + 10), graph=GRAPH_MUSEUM)
    pts.add("顾客生成点2", (mcx + mw / 2 + 8, my, door_z - 10), graph=GRAPH_MUSEUM)
    pts.add("观光巴士停靠点", (mcx + mw / 2 + 14, my, door_z), graph=GRAPH_MUSEUM)
    pts.add("观光巴士进入点", (mcx + mw / 2 + 75, my, door_z + 25), graph=GRAPH_MUSEUM)
    pts.add("观光巴士离开点", (mcx + mw / 2 + 75, my, door_z - 25), graph=GRAPH_MUSEUM)
    for p in ("观光巴士下车点", "顾客生成点1", "顾客生成点2"):
        pts.link(door, p)
    pts.chain(["观光巴士进入点", "观光巴士停靠点", "观光巴士离开点"])
    pts.link("观光巴士停靠点", "观光巴士下车点")
    museum_children.append(box("BusRoad", (mcx + mw / 2 + 45, my + 0.02, door_z), (60, 0.04, 8), "road"))
    booths = []
    k = 0
    for ci, bx in enumerate(mus["boothColumnsX"]):
        for bz in mus["boothRowsZ"]:
            k += 1
            fid = f"恐龙{k}"
            front = 1 if bx < aisle_x else -1
            for i in range(6):
                vp = pts.add(f"{fid}观看点{i}", (bx + front * (12 + 2 * (i % 2)), my, bz - 7.5 + 3 * i),
                             graph=GRAPH_MUSEUM)
                pts.link(vp, f"Aisle{int(-bz)}")
            spine_len = 4 + k % 3
            def skeleton(level):
                parts = [box("Skull", (spine_len / 2 + 1.2, 3.6, 0), (1.6, 1.2, 1.0), "bone"),
                         box("Neck", (spine_len / 2 + 0.3, 3.1, 0), (1.0, 0.4, 0.4), "bone")]
                for s in range(spine_len):
                    parts.append(box(f"Spine{s}", (spine_len / 2 - s - 0.5, 2.8, 0), (0.9, 0.5, 0.5 + 0.1 * level), "bone"))
                for s, lx in enumerate((spine_len / 2 - 1, -spine_len / 2 + 1)):
                    for side in (-1, 1):
                        parts.append(box(f"Leg{s}{'L' if side > 0 else 'R'}", (lx, 1.4, side * 0.6), (0.4, 2.8, 0.4), "bone"))
                parts.append(box("Tail", (-spine_len / 2 - 1.5, 2.5, 0), (3, 0.3, 0.3), "bone"))
                return parts
            booths.append(node(f"Booth{k}", position=(bx, my, bz), layer=LAYER_BOOTH, components=[
                {"type": "FossilBase", "ID": fid},
                {"type": "BoxCollider", "center": vec(0, 3, 0), "size": vec(20, 6, 24)},
            ], children=[
                node("未解锁", children=[box("Tarp", (0, 2, 0), (14, 4, 10), "tarp")]),
                node("已解锁", active=False, children=[box("Plinth", (0, 0.3, 0), (16, 0.6, 12), "plinth")]),
                node("Bones", components=[{"type": "BoneTag"}], position=(0, 0.6, 0), children=[
                    node("LV1", children=skeleton(1)),
                    node("LV2", active=False, children=skeleton(2)),
                    node("LV3", active=False, children=skeleton(3)),
                ]),
                node("P1", position=(0, 4, 0), components=[{"type": "ParticleEffect", "Duration": 2.0,
                                                             "Color": "#FFE9A0"}]),
            ]))
    museum_children.append(node("Booths", children=booths))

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
            box("Water", (-10, 0.3, 0), (4, 0.2, 3), "water", active=False),
            node("WaterVFX", position=(-9, 2, 0), scale=0, components=[
                {"type": "ParticleEffect", "Duration": 1.5, "Loop": True, "Color": "#9CC9E6"}]),
        ]),
    ])

    # --- the mechanical arm, the sea, the cameras --------------------------------------
    ax, ay, az = next(e["pos"] for e in pts.plain if e["name"] == "机械臂定位点1")
    # The arm's model, clips and claw rocks are the prefab "MechanicalArm" (content/Prefabs).
    arm = node("MechanicalArm", position=(ax, ay, az))
    arm["prefab"] = "MechanicalArm"
    sea_obj = node("Sea", position=((sea["x"][0] + sea["x"][1]) / 2, sea["rootY"], (sea["z"][0] + sea["z"][1]) / 2),
                   children=[box("SeaObj", (0, -8, 0), (sea["x"][1] - sea["x"][0], 0.4, sea["z"][1] - sea["z"][0]),
                                 "water", active=False)])
    cam = desc["camera"]
    rig = cam["rig"]
    cameras = node("Cameras", children=[
        node("MapCameraRig", position=rig["position"], rotation=rig["rotation"], scale=rig["scale"], children=[
            tagged(node("MainCamera", position=cam["mainCameraLocal"], rotation=cam["mainCameraTilt"], components=[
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
