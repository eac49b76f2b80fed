#!/usr/bin/env python3
"""Writes the transport truck and the building-cube pool templates into content/Prefabs/.

    python3 tools/make_truck_prefabs.py          # rewrite the files
    python3 tools/make_truck_prefabs.py --check  # exit 1 when a committed file differs

Output: TransportTruck.json, Cube_1.json, Cube_2.json, Cube_3.json (building cubes named by
the layouts), Road_Cube.json (road cubes and a truck's flying cubes), TempCube1.json (the load
cubes on a truck's bed, one child per heap pile kind) and TX_Pr_Build.json (completion effect).
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "content", "Prefabs"))

LAYER_TRUCK = 13
SKIN_COLOURS = ["#3A7BD5", "#2E9E6A", "#D9822B", "#8E44AD"]
PILE_COLOURS = ["#8B5A2B", "#A0522D", "#5D4037"]


def mesh(shape, size, colour=None, material=None):
    c = {"type": "MeshRenderer", "Shape": shape, "Size": size}
    if colour:
        c["Color"] = colour
    if material:
        c["Material"] = material
    return c


def truck():
    skins, centres, fly, loads = [], [], [], {1: [], 2: [], 3: [], 4: []}
    children = []
    skin_nodes = []
    for t in range(4):
        length = 4.0 + 0.4 * t
        skin_nodes.append({"name": f"Skin{t}", "active": t == 0, "components": [
            {"type": "Animator", "Controller": "TransportTruckSkin"}], "children": [
            {"name": "Body", "position": [0, 0.8, 0], "components": [mesh("Cube", [2.0, 1.0, length], SKIN_COLOURS[t])]},
            {"name": "Cab", "position": [0, 1.7, length / 2 - 0.6], "components": [mesh("Cube", [1.8, 1.0, 1.1], "#3B4A5A")]},
            {"name": "Bed", "position": [0, 1.4, -0.5], "components": [mesh("Cube", [1.9, 0.3, length - 1.4], "#5A5A5A")]},
        ]})
        skins.append(f"Skins/Skin{t}")
        centres.append(f"Bed/Centre{t}")
        fly.append(f"Fly/Fly{t}")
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
    "TransportTruck.json": truck(),
    "Cube_1.json": building_cube("Cube_1", "#C9C1B0"),
    "Cube_2.json": building_cube("Cube_2", "#B5524A"),
    "Cube_3.json": building_cube("Cube_3", "#9CC9E6"),
    "Road_Cube.json": road_cube(),
    "TempCube1.json": temp_cube(),
    "TX_Pr_Build.json": build_effect(),
}


def main():
    check = "--check" in sys.argv
    bad = 0
    for name, doc in FILES.items():
        text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
        path = os.path.join(OUT, name)
        if check:
            try:
                same = open(path, encoding="utf-8").read() == text
            except OSError:
                same = False
            if not same:
                print(f"{path} differs from the generator")
                bad += 1
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
