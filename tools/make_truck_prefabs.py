#!/usr/bin/env python3
"""Writes the vehicles and the building-cube pool templates into content/Prefabs/.

    python3 tools/make_truck_prefabs.py          # rewrite the files
    python3 tools/make_truck_prefabs.py --check  # exit 1 when a committed file differs

Output: DrillTruck.json, MechanicalArm.json, TransportTruck.json, Cube_1.json, Cube_2.json, Cube_3.json (building cubes named by
the layouts), Road_Cube.json (road cubes and a truck's flying cubes), TempCube1.json (the load
cubes on a truck's bed, one child per heap pile kind) and TX_Pr_Build.json (completion effect).

Vehicles are built from primitives with their wheels on the ground (local y 0) and their front
along +z; each has a soft shadow under it. Parts an animator moves sit on the paths its
controller names (content/Animators): "Body" for the drive bob, "Drill" for the auger's spin,
"Boom" and "Boom/Claw" for the arm.
"""
import math
import os
import sys

from generated import write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "content", "Prefabs"))

LAYER_TRUCK = 13
SKIN_COLOURS = ["#3A7BD5", "#2E9E6A", "#D9822B", "#8E44AD"]
DRILL_COLOURS = ["#E8B33A", "#D9822B", "#C0392B", "#6C3483"]
ARM_COLOUR = "#F2C12E"
# Kinds of soil (heap piles 0, 1, 2), as the cube materials Mat_jianshefangkuai_3, _2, _1 show them.
PILE_COLOURS = ["#D9C08C", "#8C8C84", "#B5824F"]
TYRE, STEEL, DARK, GLASS, SHADOW = "#2B2B30", "#8E969E", "#3E4147", "#2F4A60", [0, 0, 0, 0.28]


def mesh(shape, size, colour=None, material=None):
    c = {"type": "MeshRenderer", "Shape": shape, "Size": size}
    if colour:
        c["Color"] = colour
    if material:
        c["Material"] = material
    return c


def part(name, position, shape, size, colour=None, material=None, rotation=None, children=None, active=None):
    n = {"name": name, "position": [round(v, 4) for v in position],
         "components": [mesh(shape, [round(v, 4) for v in size], colour, material)]}
    if rotation:
        n["rotation"] = [round(v, 4) for v in rotation]
    if children:
        n["children"] = children
    if active is not None:
        n["active"] = active
    return n


def group(name, children, position=None, active=None, components=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if position:
        n["position"] = position
    if components:
        n["components"] = components
    n["children"] = children
    return n


def shadow(length, width):
    """A soft dark ellipse on the ground, a hair above it."""
    return part("Shadow", [0, 0.02, 0], "Cylinder", [width, 0.02, length], SHADOW)


def wheels(xs, zs, radius, width):
    out = []
    for i, z in enumerate(zs):
        for side, x in (("L", -xs), ("R", xs)):
            out.append(part(f"Wheel{i}{side}", [x, radius, z], "Cylinder", [radius * 2, width, radius * 2], TYRE,
                            rotation=[0, 0, 90], children=[
                                part("Hub", [0, 0, 0], "Cylinder", [radius, width + 0.04, radius], STEEL)]))
    return out


def beam(name, a, b, thickness, colour, material=None):
    """A box from point a to point b."""
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(v * v for v in d))
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.asin(d[1] / length))
    centre = [(a[i] + b[i]) / 2 for i in range(3)]
    return part(name, centre, "Cube", [thickness, thickness, length], colour, material, rotation=[pitch, yaw, 0])


def drill_truck():
    """The drill truck: a cab at the front, a tipping bed at the back and a drill on a boom at the
    back right. It digs standing with its right side to the block and 4.8 past it (the drilling
    spot is 3 units in front of the block, the last stroke's point 4.8 further along -z, and the
    truck faces -z there), so the auger hangs 3 units right of it and 4.8 behind. It swings round
    on its spot 3 units from a block: everything below the boom stays within 1.8 of its middle,
    so it never touches the block it works on."""
    skins = []
    auger_at = [3.0, 4.1, -4.8]
    for t, colour in enumerate(DRILL_COLOURS):
        body = group("Body", [
            part("Chassis", [0, 0.72, 0], "Cube", [1.7, 0.42, 3.1], DARK),
            part("BedFloor", [0, 1.02, -0.65], "Cube", [1.8, 0.15, 1.8], colour, "Paint"),
            part("BedLeft", [-0.85, 1.4, -0.65], "Cube", [0.1, 0.62, 1.8], colour, "Paint"),
            part("BedRight", [0.85, 1.4, -0.65], "Cube", [0.1, 0.62, 1.8], colour, "Paint"),
            part("BedBack", [0, 1.4, -1.5], "Cube", [1.6, 0.62, 0.1], colour, "Paint"),
            part("Cab", [0, 1.55, 0.9], "Cube", [1.6, 1.15, 1.2], colour, "Paint"),
            part("Roof", [0, 2.17, 0.88], "Cube", [1.64, 0.1, 1.26], DARK),
            part("Windscreen", [0, 1.7, 1.52], "Cube", [1.36, 0.5, 0.05], GLASS, "Glass"),
            part("WindowL", [-0.82, 1.7, 0.9], "Cube", [0.05, 0.46, 0.8], GLASS, "Glass"),
            part("WindowR", [0.82, 1.7, 0.9], "Cube", [0.05, 0.46, 0.8], GLASS, "Glass"),
            part("Beacon", [0.45, 2.34, 0.7], "Cube", [0.26, 0.22, 0.26], "#FF9A1F", "Glow"),
            part("LightL", [-0.55, 0.82, 1.53], "Cube", [0.3, 0.18, 0.05], "#FFF2B0", "Glow"),
            part("LightR", [0.55, 0.82, 1.53], "Cube", [0.3, 0.18, 0.05], "#FFF2B0", "Glow"),
            part("Mast", [0.65, 2.35, -1.3], "Cube", [0.32, 3.0, 0.32], colour, "Paint"),
            beam("Boom", [0.65, 3.8, -1.3], [auger_at[0], auger_at[1] + 0.2, auger_at[2]], 0.3, colour, "Paint"),
        ])
        # The auger spins about its own (vertical) axis: the animator turns "Drill" about y. Its bit
        # stops just above a block's top.
        drill = {"name": "Drill", "position": auger_at, "children": [
            part("Motor", [0, 0.05, 0], "Cube", [0.6, 0.5, 0.6], DARK),
            part("Shaft", [0, -0.8, 0], "Cylinder", [0.26, 1.3, 0.26], STEEL, "Metal"),
            part("Flight0", [0, -0.45, 0], "Cube", [0.8, 0.08, 0.22], STEEL, "Metal", rotation=[0, 0, 0]),
            part("Flight1", [0, -0.85, 0], "Cube", [0.8, 0.08, 0.22], STEEL, "Metal", rotation=[0, 60, 0]),
            part("Flight2", [0, -1.25, 0], "Cube", [0.8, 0.08, 0.22], STEEL, "Metal", rotation=[0, 120, 0]),
            part("Bit", [0, -1.53, 0], "Cone", [0.36, 0.28, 0.36], STEEL, "Metal", rotation=[180, 0, 0]),
        ]}
        skins.append(group(f"Skin{t}", [body, drill] + wheels(0.8, [1.0, -1.0], 0.45, 0.36), active=(t == 0),
                           components=[{"type": "Animator", "Controller": "DrillTruck"}]))
    rocks = []
    for n, x in enumerate([-0.675, -0.225, 0.225, 0.675], start=1):
        for k in range(3):
            rocks.append(part(f"Rock{n}_{k}", [x * 0.8, 1.33, -0.65], "Cube", [0.06, 0.06, 0.06], PILE_COLOURS[k],
                              active=False))
    tips = {"name": "HeadTips", "position": [0, 5.6, 0], "scale": [0.075, 0.075, 0.075], "components": [
        {"type": "HeadTips", "_imgProgress": "HeadTips/Bar/Fill", "_txtMsg": "HeadTips/Pay/Text"},
        {"type": "RectTransform", "sizeDelta": [200, 60]}], "children": [
        {"name": "Bar", "active": False, "components": [
            {"type": "RectTransform", "sizeDelta": [160, 24]},
            {"type": "Image", "color": [0.1, 0.1, 0.1, 0.7], "raycastTarget": False}], "children": [
            {"name": "Fill", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "color": [0.3, 0.85, 0.3, 1], "filled": True, "fillMethod": "Horizontal", "fillAmount": 0,
                 "raycastTarget": False}]}]},
        {"name": "Pay", "active": False, "components": [
            {"type": "RectTransform", "sizeDelta": [200, 60]},
            {"type": "CanvasGroup", "alpha": 1, "interactable": False, "blocksRaycasts": False}], "children": [
            {"name": "Text", "position": [0, -15, 0], "components": [
                {"type": "RectTransform", "sizeDelta": [200, 60]},
                {"type": "Text", "text": "", "fontSize": 40, "color": [1, 0.85, 0.2, 1], "raycastTarget": False}]}]}]}
    comp = {
        "type": "DrillTruck", "MoveSpeed": 25, "Walk": "Walk", "Idle": "Idle",
        "Skin": [f"Skins/Skin{t}" for t in range(4)], "SkinAnim": [f"Skins/Skin{t}" for t in range(4)],
        "EffectObjs": ["Effects/DrillDust", "Effects/DrillSparks"],
    }
    for n in range(1, 5):
        comp[f"RocksLv{n}"] = [f"Rocks/Rock{n}_{k}" for k in range(3)]
    tip = [auger_at[0], 2.5, auger_at[2]]
    return {"name": "DrillTruck", "components": [comp], "children": [
        shadow(3.9, 2.4),
        group("Skins", skins),
        group("Rocks", rocks),
        group("Effects", [
            {"name": "DrillDust", "active": False, "position": tip, "components": [
                {"type": "ParticleEffect", "Duration": 0.5, "Loop": True, "Color": "#C8A165", "Size": 0.4, "Count": 30}]},
            {"name": "DrillSparks", "active": False, "position": [tip[0], 2.6, tip[2]], "components": [
                {"type": "ParticleEffect", "Duration": 0.3, "Loop": True, "Color": "#FFD54F", "Size": 0.15,
                 "Count": 12}]}]),
        {"name": "VFX", "position": [0, 2.5, 0], "children": [
            {"name": "LevelUp", "components": [
                {"type": "ParticleEffect", "Duration": 1.5, "Loop": False, "Color": "#FFF176", "Size": 0.6, "Count": 40}]}]},
        tips,
    ]}


# The arm's own origin moves between its spot at the heap and the trucks' loading point, ARM_SLIDE
# east of it (the map places both: tools/map.json, "heap"). Its carrier stands west of the origin,
# clear of the piles and of the truck it loads, and its boom turns from there. Poses are claw
# positions relative to the origin.
ARM_SLIDE = 4.0
ARM_BASE = [-4.3, 0.0, 0.3]
ARM_PIVOT = [-4.3, 2.6, 0.3]
ARM_POSES = {
    # the claw over the truck's bed at the loading point (the truck turns to face +x there, so
    # its bed is 0.6 west of it)
    "rest": [-0.6, 3.0, 0.0],
    "put": [-0.6, 2.5, 0.0],
    # over and at the first pile: 0.2 west and 4.2 south of the arm's spot
    "over": [-0.2, 3.2, -4.2],
    "grab": [-0.2, 2.1, -4.2],
}


def arm_pose(name):
    """Boom rotation (pitch, yaw) and the claw's distance along the boom for a claw position."""
    p = ARM_POSES[name]
    d = [p[i] - ARM_PIVOT[i] for i in range(3)]
    flat = math.hypot(d[0], d[2])
    yaw = math.degrees(math.atan2(-d[0], -d[2]))   # the boom points along its local -z
    pitch = math.degrees(math.atan2(d[1], flat))
    return round(pitch, 2), round(yaw, 2), round(math.sqrt(flat * flat + d[1] * d[1]), 3)


def mechanical_arm():
    base = [ARM_BASE[0], 0, ARM_BASE[2]]
    bx, bz = base[0], base[2]
    carrier = [
        part("TrackL", [bx - 1.05, 0.38, bz], "Cube", [0.7, 0.76, 3.2], TYRE),
        part("TrackR", [bx + 1.05, 0.38, bz], "Cube", [0.7, 0.76, 3.2], TYRE),
        part("Frame", [bx, 0.95, bz], "Cube", [1.5, 0.4, 2.4], DARK),
        part("Turret", [bx, 1.75, bz], "Cube", [2.2, 1.2, 2.2], ARM_COLOUR, "Paint"),
        part("Counterweight", [bx, 1.9, bz + 1.35], "Cube", [2.0, 0.8, 0.6], DARK),
        part("Cab", [bx - 0.55, 2.85, bz - 0.45], "Cube", [1.0, 1.0, 1.1], ARM_COLOUR, "Paint"),
        part("CabGlass", [bx - 0.55, 2.95, bz - 1.02], "Cube", [0.8, 0.5, 0.06], GLASS, "Glass"),
        part("Beacon", [bx - 0.55, 3.45, bz - 0.3], "Cube", [0.25, 0.2, 0.25], "#FF9A1F", "Glow"),
    ]
    pitch, yaw, reach = arm_pose("rest")
    boom = {"name": "Boom", "position": ARM_PIVOT, "rotation": [pitch, yaw, 0], "components": [], "children": [
        part("Arm", [0, 0, -1.6], "Cube", [0.45, 0.45, 3.2], ARM_COLOUR, "Paint"),
        part("Joint", [0, 0, 0], "Cube", [0.6, 0.6, 0.6], DARK),
        {"name": "Claw", "position": [0, 0, -reach], "children": [
            part("Stick", [0, 0, 1.8], "Cube", [0.3, 0.3, 3.6], DARK),
            part("Head", [0, -0.15, 0], "Cube", [0.7, 0.4, 0.7], DARK),
            part("JawL", [-0.32, -0.55, 0], "Cube", [0.12, 0.6, 0.8], STEEL, "Metal", rotation=[0, 0, -12]),
            part("JawR", [0.32, -0.55, 0], "Cube", [0.12, 0.6, 0.8], STEEL, "Metal", rotation=[0, 0, 12]),
        ] + [part(f"Rock{k}", [0, -0.6, 0], "Cube", [0.5, 0.4, 0.5], PILE_COLOURS[k], active=False)
             for k in range(3)]},
    ]}
    del boom["components"]
    return {"name": "MechanicalArm", "components": [
        {"type": "MechanicalArm", "ArmMoveSpeed": 3, "Walk": "Idle", "Idle": "Idle",
         "Rocks": [f"Boom/Claw/Rock{k}" for k in range(3)], "WorkPos": "WorkPos"},
        {"type": "Animator", "Controller": "MechanicalArm"},
        {"type": "MechanicalArmAnimController", "Arm": ""},
    ], "children": [
        dict(shadow(3.8, 3.2), position=[bx, 0.02, bz]),
        group("Carrier", carrier),
        boom,
        # From the arm's spot at a heap to that heap's truck loading point.
        {"name": "WorkPos", "position": [ARM_SLIDE, 0, 0]},
    ]}


def arm_animator():
    """The arm's clips: Take swings the boom over the first pile, grabs (Rock1_0 at 0.9 s) and
    swings back while the arm moves to the truck (Rock1_0_1 at 1.2 s); Put lowers the claw into
    the bed (Rock1_1 at 0.6 s)."""
    def keys(seq):
        rot = [[t, p[0], p[1], 0] for t, p in seq]
        pos = [[t, 0, 0, -p[2]] for t, p in seq]
        return [{"path": "Boom", "property": "rotation", "keys": rot},
                {"path": "Boom/Claw", "property": "position", "keys": pos}]
    rest, put, over, grab = (arm_pose(n) for n in ("rest", "put", "over", "grab"))
    lifted = (rest[0] + 2, rest[1] + 3, rest[2] - 0.05)
    return {
        "comment": "Written by tools/make_truck_prefabs.py from the arm's model.",
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "length": 2.0, "loop": True, "curves": keys([(0, rest), (1, lifted), (2, rest)])},
            {"name": "Take", "length": 1.5, "frameRate": 30,
             "events": [{"time": 0.9, "name": "Rock1_0"}, {"time": 1.2, "name": "Rock1_0_1"}],
             "curves": keys([(0, rest), (0.4, over), (0.8, grab), (1.15, over), (1.5, rest)])},
            {"name": "Put", "length": 1.0, "frameRate": 30, "events": [{"time": 0.6, "name": "Rock1_1"}],
             "curves": keys([(0, rest), (0.5, put), (1.0, rest)])},
        ],
    }


def truck():
    skins, centres, fly, loads = [], [], [], {1: [], 2: [], 3: [], 4: []}
    children = []
    skin_nodes = []
    for t in range(4):
        length = 4.0 + 0.4 * t
        colour = SKIN_COLOURS[t]
        front, back = length / 2, -length / 2
        cab_z = front - 0.7
        bed_len = length - 1.5
        bed_z = back + bed_len / 2 + 0.05
        body = group("Body", [
            part("Chassis", [0, 0.7, 0], "Cube", [1.8, 0.4, length - 0.1], DARK),
            part("Cab", [0, 1.55, cab_z], "Cube", [1.9, 1.3, 1.3], colour, "Paint"),
            part("Roof", [0, 2.25, cab_z], "Cube", [1.94, 0.1, 1.36], "#EDEAE0"),
            part("Windscreen", [0, 1.75, front - 0.02], "Cube", [1.6, 0.55, 0.06], GLASS, "Glass"),
            part("WindowL", [-0.97, 1.75, cab_z], "Cube", [0.06, 0.5, 0.9], GLASS, "Glass"),
            part("WindowR", [0.97, 1.75, cab_z], "Cube", [0.06, 0.5, 0.9], GLASS, "Glass"),
            part("LightL", [-0.65, 0.95, front - 0.02], "Cube", [0.32, 0.18, 0.06], "#FFF2B0", "Glow"),
            part("LightR", [0.65, 0.95, front - 0.02], "Cube", [0.32, 0.18, 0.06], "#FFF2B0", "Glow"),
            part("Bed", [0, 1.4, bed_z], "Cube", [1.9, 0.2, bed_len], "#6A6E74"),
            part("SideL", [-0.92, 1.75, bed_z], "Cube", [0.1, 0.5, bed_len], colour, "Paint"),
            part("SideR", [0.92, 1.75, bed_z], "Cube", [0.1, 0.5, bed_len], colour, "Paint"),
            part("Tail", [0, 1.75, back + 0.1], "Cube", [1.74, 0.5, 0.1], colour, "Paint"),
        ])
        axles = [front - 0.9, back + 0.9] if t < 2 else [front - 0.9, back + 1.7, back + 0.75]
        skin_nodes.append(group(f"Skin{t}", [body] + wheels(0.9, axles, 0.42, 0.36), active=(t == 0),
                                components=[{"type": "Animator", "Controller": "TransportTruckSkin"}]))
        skins.append(f"Skins/Skin{t}")
        centres.append(f"Bed/Centre{t}")
        fly.append(f"Fly/Fly{t}")
    children.append(shadow(5.4, 2.6))
    children.append({"name": "Skins", "children": skin_nodes})
    children.append({"name": "Bed", "children": [
        {"name": f"Centre{t}", "position": [0, 1.75, -0.6]} for t in range(4)]})
    children.append({"name": "Fly", "children": [
        {"name": f"Fly{t}", "position": [0, 2.2, -0.6]} for t in range(4)]})
    # Load models per skin tier, one per heap pile kind: only ever hidden by the truck.
    load_nodes = []
    for tier in range(1, 5):
        for k in range(3):
            name = f"Lv{tier}_{k}"
            load_nodes.append({"name": name, "active": False, "position": [0, 1.8, -0.6],
                               "components": [mesh("Cube", [1.6, 0.5, 2.0], PILE_COLOURS[k])]})
            loads[tier].append(f"Loads/{name}")
    children.append({"name": "Loads", "children": load_nodes})
    children.append({"name": "RayPos", "position": [0, 1.0, 1.5]})
    children.append({"name": "VFX", "position": [0, 3.0, 0], "children": [
        {"name": "LevelUp", "components": [{"type": "ParticleEffect", "Duration": 1.5, "Loop": False,
                                             "Color": "#FFF176", "Count": 40}]},
        {"name": "Exhaust", "position": [0.6, -0.8, -2.0], "components": [
            {"type": "ParticleEffect", "Duration": 1.0, "Loop": True, "Color": "#9E9E9E", "Count": 6}]},
    ]})
    comp = {
        "type": "TransportTruck", "MoveSpeed": 20,
        "Skin": skins, "SkinAnim": skins, "RayPos": "RayPos",
        "CapacityBlockObjs_Lv1": loads[1], "CapacityBlockObjs_Lv2": loads[2],
        "CapacityBlockObjs_Lv3": loads[3], "CapacityBlockObjs_Lv4": loads[4],
        "Group_CubeFlyPos": fly, "SizeList": [[2, 1, 3], [2, 2, 3], [2, 2, 4], [3, 2, 4]],
        "Offset": [0.6, 0.5, 0.6], "CubeCenters": centres,
        "CubeCount": 50, "Interval": 0.1, "MoveTime": 1.0, "MovePower": 0.5,
    }
    return {"name": "TransportTruck", "layer": LAYER_TRUCK, "components": [
        comp,
        {"type": "NavAgent", "maxSpeed": 20, "endReachedDistance": 0.5, "rotationSpeed": 10},
        {"type": "BoxCollider", "center": [0, 1.0, 0], "size": [2.0, 2.0, 4.0]},
    ], "children": children}


def building_cube(name, colour):
    return {"name": name, "components": [{"type": "CubeInfo"}], "children": [
        {"name": "Mesh", "components": [mesh("Cube", [1.0, 1.0, 1.0], colour)]}]}


def road_cube():
    return {"name": "Road_Cube", "components": [
        {"type": "CubeInfo", "Effect": "Effect", "Materials": ["Road"]}], "children": [
        {"name": "Mesh", "components": [mesh("Cube", [0.8, 0.8, 0.8], None, "Road")]},
        {"name": "Effect", "active": False, "components": [
            {"type": "ParticleEffect", "Duration": 0.3, "Loop": False, "Color": "#D9C08C", "Count": 6}]},
    ]}


def temp_cube():
    return {"name": "TempCube1", "components": [{"type": "PoolObj"}], "children": [
        {"name": f"Kind{k}", "components": [mesh("Cube", [0.25, 0.2, 0.25], PILE_COLOURS[k])]} for k in range(3)]}


def build_effect():
    return {"name": "TX_Pr_Build", "components": [{"type": "PoolObj"}], "children": [
        {"name": "Dust", "position": [0, 1, 0], "components": [
            {"type": "ParticleEffect", "Duration": 2.0, "Loop": False, "Color": "#FFF2B0", "Count": 60}]}]}


FILES = {
    "DrillTruck.json": drill_truck(),
    "MechanicalArm.json": mechanical_arm(),
    "../Animators/MechanicalArm.json": arm_animator(),
    "TransportTruck.json": truck(),
    "Cube_1.json": building_cube("Cube_1", "#F2E7CF"),
    "Cube_2.json": building_cube("Cube_2", "#CF5B3E"),
    "Cube_3.json": building_cube("Cube_3", "#8FC3E8"),
    "Road_Cube.json": road_cube(),
    "TempCube1.json": temp_cube(),
    "TX_Pr_Build.json": build_effect(),
}


def main():
    return write_or_check(FILES, OUT)


if __name__ == "__main__":
    sys.exit(main())
