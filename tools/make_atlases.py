#!/usr/bin/env python3
"""Draws the interface's sprite atlases: content/Atlases/<Atlas>.png and the
atlas files that cut them (<Atlas>.json). Python 3 standard library only.

    python3 tools/make_atlases.py           # rewrite the images and atlas files
    python3 tools/make_atlases.py --check   # exit 1 if the committed ones are stale

Every sprite is drawn here from shapes (tools/atlas_draw.py): outlined,
shaded with gradients and a highlight, at the size it shows on a 1080 x 1920
screen. Buttons, frames and bars carry nine-slice borders. To add a sprite,
write a function under the atlas it belongs to with @sprite(...), run the
script, and commit the images and the atlas files.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atlas_draw import (Canvas, capsule, circle, clamp, ellipse, half_plane, hexc, mix, polygon,  # noqa: E402
                        read_png, rect, rgrad, rrect, shade, star_points, union, vgrad, with_alpha,
                        write_png)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content', 'Atlases')
ATLASES = ['UIAtlas', 'IconAtlas', 'RewardAtlas']
WIDTH = {'UIAtlas': 1024, 'IconAtlas': 1024, 'RewardAtlas': 512}
PAD = 4  # transparent pixels between sprites (linear filtering stays inside)

SPRITES = []  # (atlas, name, w, h, border or None, draw)
FLAT = []     # (atlas, name, colour text)


def sprite(atlas, name, w, h, border=None):
    def register(fn):
        SPRITES.append((atlas, name, w, h, border, fn))
        return fn
    return register


OUTLINE = hexc('3B2414')
WHITE = (1.0, 1.0, 1.0, 1.0)


def W(a):
    return (1.0, 1.0, 1.0, a)


def BLACK(a):
    return (0.0, 0.0, 0.0, a)


# ------------------------------------------------------------ drawing helpers

def body(cv, shape, fill, outline=OUTLINE, width=4.0, shadow=0.25, drop=3.0):
    """A shape with a dark outline and a soft shadow below it."""
    if shadow:
        cv.draw(shape.grow(width).move(0, drop), BLACK(shadow), soft=4.0)
    if width:
        cv.draw(shape.grow(width), outline)
    cv.draw(shape, fill)


def gloss(cv, shape, y0, y1, alpha=0.5, inset=3.0):
    """A highlight over the top of a shape, fading downwards."""
    x0, _, x1, _ = shape.bbox
    cv.draw(rrect(x0, y0, x1, y1, max(1.0, (y1 - y0) / 2)), vgrad(y0, W(alpha), y1, W(0.0)),
            clip=shape.grow(-inset))


def grad(top, bottom, y0, y1):
    return vgrad(y0, top, y1, bottom)


def coin(cv, cx, cy, r, shadow=0.25):
    face = circle(cx, cy, r)
    body(cv, face, grad(hexc('FFE680'), hexc('F2A000'), cy - r, cy + r), hexc('7A4300'),
         max(2.0, r * 0.09), shadow, max(1.5, r * 0.06))
    cv.draw(circle(cx, cy, r * 0.74).ring(max(1.5, r * 0.08)), hexc('D98A00', 0.9))
    star = polygon(star_points(cx, cy + r * 0.03, r * 0.44, r * 0.19), round_by=r * 0.03)
    cv.draw(star.move(-r * 0.04, -r * 0.05), hexc('FFF1B0'))
    cv.draw(star, hexc('E99600'))
    cv.draw(ellipse(cx - r * 0.28, cy - r * 0.48, r * 0.46, r * 0.24), W(0.55), clip=circle(cx, cy, r * 0.92))


def diamond(cv, cx, cy, r, shadow=0.25):
    L, R, T, B, mid = cx - 0.95 * r, cx + 0.95 * r, cy - 0.72 * r, cy + 0.9 * r, cy - 0.22 * r
    tl, tr, il, ir = cx - 0.5 * r, cx + 0.5 * r, cx - 0.3 * r, cx + 0.3 * r
    gem = polygon([(L, mid), (tl, T), (tr, T), (R, mid), (cx, B)], round_by=r * 0.02)
    body(cv, gem, hexc('4FC3F7'), hexc('0B3D6B'), max(2.0, r * 0.08), shadow, max(1.5, r * 0.06))
    facets = [
        ([(tl, T), (tr, T), (ir, mid), (il, mid)], 'DDFDFF'),
        ([(L, mid), (tl, T), (il, mid)], '8BE6FB'),
        ([(R, mid), (tr, T), (ir, mid)], '4DB8EC'),
        ([(L, mid), (il, mid), (cx, B)], '3BB3EA'),
        ([(il, mid), (ir, mid), (cx, B)], '74D8F7'),
        ([(ir, mid), (R, mid), (cx, B)], '1F86C6'),
    ]
    for pts, colour in facets:
        cv.draw(polygon(pts), hexc(colour), clip=gem)
    cv.draw(polygon([(L, mid), (tl, T), (tr, T), (R, mid), (cx, B)]).ring(max(1.0, r * 0.05)),
            hexc('0B3D6B', 0.55), clip=gem.grow(1))
    sparkle(cv, cx - 0.45 * r, cy - 0.42 * r, r * 0.22)


def sparkle(cv, cx, cy, r):
    cv.draw(polygon(star_points(cx, cy, r, r * 0.28, 4, -90)), W(0.95))


def bone(cv, cx, cy, r, angle=-35.0, shadow=0.25):
    shape = union(capsule(cx - 0.55 * r, cy, cx + 0.55 * r, cy, 0.2 * r),
                  circle(cx - 0.64 * r, cy - 0.19 * r, 0.25 * r), circle(cx - 0.64 * r, cy + 0.19 * r, 0.25 * r),
                  circle(cx + 0.64 * r, cy - 0.19 * r, 0.25 * r), circle(cx + 0.64 * r, cy + 0.19 * r, 0.25 * r))
    shape = shape.rotate(angle, cx, cy)
    body(cv, shape, grad(hexc('FFFFFA'), hexc('E3D3B0'), cy - r * 0.6, cy + r * 0.6), hexc('6D5B45'),
         max(2.0, r * 0.08), shadow, max(1.5, r * 0.05))
    shine = capsule(cx - 0.5 * r, cy - 0.08 * r, cx + 0.5 * r, cy - 0.08 * r, 0.06 * r).rotate(angle, cx, cy)
    cv.draw(shine, W(0.8))


def star(cv, cx, cy, r, light, dark, edge, shadow=0.25):
    shape = polygon(star_points(cx, cy + r * 0.05, r * 0.9, r * 0.42), round_by=r * 0.08)
    body(cv, shape, grad(light, dark, cy - r, cy + r), edge, max(2.0, r * 0.08), shadow, max(1.5, r * 0.05))
    inner = polygon(star_points(cx, cy + r * 0.05, r * 0.52, r * 0.24), round_by=r * 0.04)
    cv.draw(inner, with_alpha(shade(light, 0.5), 0.7))
    gloss(cv, shape, cy - r, cy, 0.45, r * 0.1)


def arrow(cv, cx, cy, k, light, dark, edge, down=False):
    pts = [(0, -48), (44, 0), (18, 0), (18, 44), (-18, 44), (-18, 0), (-44, 0)]
    sign = -1 if down else 1
    shape = polygon([(cx + x * k, cy + sign * y * k) for x, y in pts], round_by=3 * k)
    top, bottom = (cy - 48 * k, cy + 44 * k) if not down else (cy - 44 * k, cy + 48 * k)
    body(cv, shape, grad(light, dark, top, bottom), edge, max(2.0, 5 * k), 0.2, 2 * k)


def plus_badge(cv, cx, cy, r):
    body(cv, circle(cx, cy, r), grad(hexc('9CFF57'), hexc('2E9E1F'), cy - r, cy + r), hexc('1B4D12'),
         max(2.0, r * 0.12), 0.2, 2)
    cv.draw(capsule(cx - r * 0.5, cy, cx + r * 0.5, cy, r * 0.16), WHITE)
    cv.draw(capsule(cx, cy - r * 0.5, cx, cy + r * 0.5, r * 0.16), WHITE)


def chevrons(cv, cx, cy, k, count):
    for i in range(count):
        x = cx + (i - (count - 1) / 2.0) * 16 * k
        pts = [(x - 8 * k, cy - 16 * k), (x + 6 * k, cy), (x - 8 * k, cy + 16 * k)]
        line = capsule(pts[0][0], pts[0][1], pts[1][0], pts[1][1], 4.5 * k) | \
            capsule(pts[1][0], pts[1][1], pts[2][0], pts[2][1], 4.5 * k)
        cv.draw(line.grow(3 * k), hexc('00363D'))
        cv.draw(line, hexc('FFFFFF'))


def badge(cv, cx, cy, r, colour):
    body(cv, circle(cx, cy, r), grad(shade(colour, 0.35), colour, cy - r, cy + r), shade(colour, -0.6),
         max(2.0, r * 0.12), 0.2, 2)


def wheel(cv, cx, cy, r):
    body(cv, circle(cx, cy, r), hexc('37474F'), hexc('1B1B1B'), max(2.0, r * 0.15), 0.0)
    cv.draw(circle(cx, cy, r * 0.48), grad(hexc('ECEFF1'), hexc('90A4AE'), cy - r, cy + r))
    cv.draw(circle(cx, cy, r * 0.16), hexc('455A64'))


def truck(cv, cx, cy, k, colour=None, load=True):
    """A transport truck side on, facing right; (cx, cy) is the middle of its box."""
    yellow = colour or hexc('FFC107')
    def P(x, y):
        return (cx + x * k, cy + y * k)
    bed = polygon([P(-56, -20), P(16, -20), P(12, 22), P(-52, 22)], round_by=2 * k)
    cab = rrect(*P(20, -14), *P(56, 26), 9 * k)
    chassis = rrect(*P(-58, 20), *P(58, 32), 4 * k)
    body(cv, chassis, hexc('546E7A'), OUTLINE, max(2.0, 4 * k), 0.2)
    if load:
        soil = ellipse(*P(-20, -20), 34 * k, 14 * k) & rect(*P(-60, -40), *P(20, -20))
        body(cv, soil, grad(hexc('A1887F'), hexc('6D4C41'), cy - 34 * k, cy - 20 * k), OUTLINE,
             max(2.0, 4 * k), 0.0)
    body(cv, bed, grad(shade(yellow, 0.35), shade(yellow, -0.15), cy - 20 * k, cy + 22 * k), OUTLINE,
         max(2.0, 4 * k), 0.0)
    cv.draw(rect(*P(-50, -4), *P(10, 0)), with_alpha(shade(yellow, -0.35), 0.8), clip=bed)
    body(cv, cab, grad(shade(yellow, 0.35), shade(yellow, -0.15), cy - 14 * k, cy + 26 * k), OUTLINE,
         max(2.0, 4 * k), 0.0)
    cv.draw(rrect(*P(28, -8), *P(50, 8), 4 * k), grad(hexc('E1F5FE'), hexc('4FC3F7'), cy - 8 * k, cy + 8 * k))
    gloss(cv, cab, cy - 14 * k, cy + 2 * k, 0.4, 2 * k)
    wheel(cv, *P(-32, 32), 13 * k)
    wheel(cv, *P(36, 32), 13 * k)


def gate(cv, cx, cy, k):
    """A canal lock gate over water."""
    def P(x, y):
        return (cx + x * k, cy + y * k)
    water = rrect(*P(-46, 18), *P(46, 42), 8 * k)
    body(cv, water, grad(hexc('81D4FA'), hexc('0277BD'), cy + 18 * k, cy + 42 * k), hexc('01345A'),
         max(2.0, 3 * k), 0.0)
    for i in range(3):
        x0 = cx + (-36 + i * 28) * k
        cv.draw(capsule(x0, cy + 28 * k, x0 + 12 * k, cy + 28 * k, 2.2 * k), W(0.7), clip=water)
    wood = grad(hexc('C58B4E'), hexc('7B4A24'), cy - 34 * k, cy + 30 * k)
    for side in (-1, 1):
        leaf = rect(*sorted_box(P(side * 2, -26), P(side * 30, 30)))
        body(cv, leaf, wood, OUTLINE, max(2.0, 3.5 * k), 0.0)
        for y in (-12, 2, 16):
            cv.draw(rect(*sorted_box(P(side * 3, y), P(side * 29, y + 2))), hexc('5D3A1A', 0.7))
        cv.draw(capsule(*P(side * 6, 24), *P(side * 26, -20), 2.5 * k), hexc('4E2E12'))
    for side in (-1, 1):
        post = rrect(*sorted_box(P(side * 30, -36), P(side * 42, 34)), 3 * k)
        body(cv, post, grad(hexc('B0BEC5'), hexc('546E7A'), cy - 36 * k, cy + 34 * k), OUTLINE,
             max(2.0, 3.5 * k), 0.0)


def sorted_box(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1]))


def ship(cv, cx, cy, k):
    def P(x, y):
        return (cx + x * k, cy + y * k)
    cv.draw(rrect(*P(-50, 26), *P(50, 40), 6 * k), hexc('29B6F6', 0.9))
    hull = polygon([P(-48, 4), P(48, 4), P(36, 30), P(-38, 30)], round_by=2 * k)
    body(cv, hull, grad(hexc('FF6E5A'), hexc('B71C1C'), cy + 4 * k, cy + 30 * k), OUTLINE, max(2.0, 4 * k), 0.15)
    cv.draw(rect(*P(-50, 4), *P(50, 11)), hexc('FFFFFF'), clip=hull)
    cabin = rrect(*P(-26, -18), *P(22, 6), 5 * k)
    body(cv, cabin, grad(hexc('FFFFFF'), hexc('CFD8DC'), cy - 18 * k, cy + 6 * k), OUTLINE, max(2.0, 3.5 * k), 0.0)
    for x in (-18, -4, 10):
        cv.draw(circle(*P(x + 2, -6), 4 * k), hexc('4FC3F7'))
    chimney = rrect(*P(2, -36), *P(16, -16), 3 * k)
    body(cv, chimney, grad(hexc('FFD54F'), hexc('F57F17'), cy - 36 * k, cy - 16 * k), OUTLINE,
         max(2.0, 3.5 * k), 0.0)
    cv.draw(rect(*P(2, -30), *P(16, -26)), hexc('B71C1C'), clip=chimney)


def banknote(cv, cx, cy, k, angle):
    def P(x, y):
        return (cx + x * k, cy + y * k)
    note = rrect(*P(-40, -22), *P(40, 22), 5 * k).rotate(angle, cx, cy)
    body(cv, note, grad(hexc('A5D6A7'), hexc('388E3C'), cy - 24 * k, cy + 24 * k), hexc('1B4D1E'),
         max(2.0, 3.5 * k), 0.15)
    cv.draw(rrect(*P(-33, -15), *P(33, 15), 4 * k).ring(2 * k).rotate(angle, cx, cy), hexc('E8F5E9', 0.8))
    cv.draw(circle(cx, cy, 10 * k), hexc('E8F5E9'))
    cv.draw(circle(cx, cy, 5 * k), hexc('43A047'))


def clock(cv, cx, cy, r):
    face = circle(cx, cy, r)
    body(cv, face, grad(hexc('FFFFFF'), hexc('E0E0E0'), cy - r, cy + r), OUTLINE, max(2.0, r * 0.1), 0.2)
    cv.draw(circle(cx, cy, r * 0.86).ring(max(1.5, r * 0.08)), hexc('FF7043'))
    for i in range(12):
        a = math.radians(i * 30)
        x0, y0 = cx + math.cos(a) * r * 0.66, cy + math.sin(a) * r * 0.66
        cv.draw(circle(x0, y0, r * (0.06 if i % 3 else 0.09)), hexc('455A64'))
    cv.draw(capsule(cx, cy, cx, cy - r * 0.52, r * 0.07), hexc('263238'))
    cv.draw(capsule(cx, cy, cx + r * 0.38, cy + r * 0.12, r * 0.07), hexc('263238'))
    cv.draw(circle(cx, cy, r * 0.1), hexc('FF7043'))


def person(cv, cx, cy, k, colour):
    def P(x, y):
        return (cx + x * k, cy + y * k)
    torso = rrect(*P(-22, 2), *P(22, 44), 18 * k) & rect(*P(-30, 0), *P(30, 36))
    body(cv, torso, grad(shade(colour, 0.3), colour, cy, cy + 36 * k), OUTLINE, max(2.0, 3.5 * k), 0.15)
    head = circle(*P(0, -14), 15 * k)
    body(cv, head, grad(hexc('FFE0B2'), hexc('FFB74D'), cy - 30 * k, cy), OUTLINE, max(2.0, 3.5 * k), 0.0)


def clover(cv, cx, cy, k):
    leaf_colour = grad(hexc('B9F6CA'), hexc('1B8E3A'), cy - 40 * k, cy + 40 * k)
    leaves = []
    for i in range(4):
        a = math.radians(45 + i * 90)
        ox, oy = math.cos(a) * 20 * k, math.sin(a) * 20 * k
        leaves.append(circle(cx + ox * 1.0 + math.cos(a + 1.2) * 6 * k, cy + oy + math.sin(a + 1.2) * 6 * k, 13 * k))
        leaves.append(circle(cx + ox * 1.0 + math.cos(a - 1.2) * 6 * k, cy + oy + math.sin(a - 1.2) * 6 * k, 13 * k))
    stem = capsule(cx, cy, cx + 16 * k, cy + 42 * k, 3.5 * k)
    shape = union(*leaves) | stem
    body(cv, shape, leaf_colour, hexc('0D3B1A'), max(2.0, 3.5 * k), 0.2)
    for i in range(4):
        a = math.radians(45 + i * 90)
        cv.draw(capsule(cx, cy, cx + math.cos(a) * 22 * k, cy + math.sin(a) * 22 * k, 1.6 * k), hexc('E8F5E9', 0.7))


def speedometer(cv, cx, cy, k):
    r = 40 * k
    dial = circle(cx, cy, r) & rect(cx - r - 8, cy - r - 8, cx + r + 8, cy + 10 * k)
    body(cv, dial, grad(hexc('FFFFFF'), hexc('D7DCE0'), cy - r, cy), OUTLINE, max(2.0, 4 * k), 0.2)
    arc = circle(cx, cy, r * 0.78).ring(r * 0.16) & rect(cx - r, cy - r, cx + r, cy)
    spectrum = lambda x, y: mix(hexc('43A047'), hexc('E53935'), clamp((x - (cx - r)) / (2 * r))) \
        if x < cx else mix(hexc('FDD835'), hexc('E53935'), clamp((x - cx) / r))
    cv.draw(arc, spectrum)
    cv.draw(capsule(cx, cy, cx + r * 0.52, cy - r * 0.58, 3.5 * k), hexc('263238'))
    cv.draw(circle(cx, cy, 7 * k), hexc('263238'))


def pillars(cv, cx, cy, k):
    def P(x, y):
        return (cx + x * k, cy + y * k)
    stone = grad(hexc('FFF8E1'), hexc('C9B189'), cy - 46 * k, cy + 46 * k)
    edge = hexc('4E3B25')
    w = max(2.0, 3.5 * k)
    body(cv, polygon([P(0, -46), P(48, -18), P(-48, -18)], round_by=2 * k), stone, edge, w, 0.2)
    body(cv, rect(*P(-46, -18), *P(46, -10)), stone, edge, w, 0.0)
    for x in (-36, -14, 8, 30):
        body(cv, rect(*P(x - 1, -8), *P(x + 7, 28)), stone, edge, w, 0.0)
    body(cv, rect(*P(-46, 28), *P(46, 36)), stone, edge, w, 0.0)
    body(cv, rect(*P(-52, 36), *P(52, 44)), stone, edge, w, 0.0)


def shield(cv, cx, cy, k):
    def P(x, y):
        return (cx + x * k, cy + y * k)
    s = polygon([P(-24, -28), P(24, -28), P(24, 0), P(0, 30), P(-24, 0)], round_by=4 * k)
    body(cv, s, grad(hexc('90CAF9'), hexc('1565C0'), cy - 28 * k, cy + 30 * k), hexc('0D2B52'), max(2.0, 3.5 * k), 0.2)
    cv.draw(polygon([P(0, -22), P(18, -22), P(18, 0), P(0, 22)]), W(0.3), clip=s)


def play(cv, cx, cy, r):
    cv.draw(polygon([(cx - r * 0.35, cy - r * 0.55), (cx - r * 0.35, cy + r * 0.55), (cx + r * 0.6, cy)],
                    round_by=r * 0.1), WHITE)


def tile(cv, colour, size=128):
    t = rrect(6, 6, size - 6, size - 6, 26)
    body(cv, t, grad(shade(colour, 0.35), shade(colour, -0.1), 6, size - 6), shade(colour, -0.65), 4.0, 0.25, 3)
    gloss(cv, t, 10, size * 0.42, 0.35, 5)


def button(cv, w, h, base):
    dark = shade(base, -0.62)
    cv.draw(rrect(5, 9, w - 5, h - 3, 30), BLACK(0.25), soft=4)
    cv.draw(rrect(4, 4, w - 4, h - 6, 32), dark)
    cv.draw(rrect(8, 8, w - 8, h - 10, 28), shade(base, -0.3))
    face = rrect(8, 8, w - 8, h - 18, 28)
    cv.draw(face, grad(shade(base, 0.3), base, 8, h - 18))
    cv.draw(rrect(16, 12, w - 16, h * 0.42, 14), vgrad(12, W(0.5), h * 0.42, W(0.06)), clip=face)


# ---------------------------------------------------------------- UIAtlas

BUTTON = [40, 36, 40, 46]
for _name, _colour in [('btn_green', '5CC43A'), ('btn_yellow', 'FFC21A'), ('btn_blue', '2F8FEA'),
                       ('btn_red', 'E8453C'), ('btn_grey', 'A3A3A3'), ('btn_ad', 'A64FD6'),
                       ('btn_orange', 'FF8A1F')]:
    sprite('UIAtlas', _name, 128, 128, BUTTON)(lambda cv, c=_colour: button(cv, 128, 128, hexc(c)))


@sprite('UIAtlas', 'btn_close', 112, 112)
def btn_close(cv):
    c = circle(56, 53, 44)
    cv.draw(c.grow(4).move(0, 4), BLACK(0.25), soft=4)
    cv.draw(c.grow(4), hexc('5C0F0A'))
    cv.draw(c, hexc('B3261E'))
    face = circle(56, 50, 41)
    cv.draw(face, grad(hexc('FF7B6B'), hexc('E53935'), 9, 91))
    x = capsule(40, 34, 72, 66, 8) | capsule(72, 34, 40, 66, 8)
    cv.draw(x.grow(3), hexc('7A1510'))
    cv.draw(x, WHITE)
    gloss(cv, face, 10, 46, 0.45, 4)


@sprite('UIAtlas', 'panel_bg', 160, 160, [52, 52, 52, 58])
def panel_bg(cv):
    cv.draw(rrect(6, 12, 154, 158, 44), BLACK(0.3), soft=6)
    cv.draw(rrect(4, 4, 156, 152, 46), hexc('5E3518'))
    rim = rrect(9, 9, 151, 147, 41)
    cv.draw(rim, grad(hexc('FFD68A'), hexc('D9913F'), 9, 147))
    cv.draw(rrect(12, 11, 148, 40, 20), vgrad(11, W(0.5), 40, W(0.0)), clip=rim)
    inner = rrect(19, 19, 141, 137, 31)
    cv.draw(inner.grow(2), hexc('A8692E'))
    cv.draw(inner, grad(hexc('FFF9EA'), hexc('F6E3BC'), 19, 137))


@sprite('UIAtlas', 'panel_title', 224, 112, [52, 40, 52, 50])
def panel_title(cv):
    cv.draw(rrect(6, 10, 218, 108, 36), BLACK(0.28), soft=5)
    cv.draw(rrect(4, 4, 220, 104, 38), hexc('7A3000'))
    cv.draw(rrect(8, 8, 216, 100, 34), hexc('D65A00'))
    face = rrect(8, 8, 216, 90, 34)
    cv.draw(face, grad(hexc('FFC95E'), hexc('FF8A00'), 8, 90))
    cv.draw(rrect(18, 12, 206, 46, 16), vgrad(12, W(0.5), 46, W(0.05)), clip=face)


@sprite('UIAtlas', 'item_bg', 128, 128, [36, 36, 36, 40])
def item_bg(cv):
    cv.draw(rrect(5, 10, 123, 126, 28), BLACK(0.2), soft=4)
    cv.draw(rrect(4, 4, 124, 122, 30), hexc('C49A5E'))
    face = rrect(7, 7, 121, 119, 27)
    cv.draw(face, grad(hexc('FFFFFF'), hexc('FBEFD6'), 7, 119))
    cv.draw(rect(0, 104, 128, 128), hexc('EBD5AC', 0.7), clip=face)


@sprite('UIAtlas', 'panel_inner', 96, 96, [28, 28, 28, 28])
def panel_inner(cv):
    face = rrect(2, 2, 94, 94, 24)
    cv.draw(face, hexc('EDD6AB'))
    cv.draw(rrect(-4, -6, 100, 20, 12), BLACK(0.14), soft=8, clip=face)
    cv.draw(face.ring(2.5), hexc('BF9457'))


@sprite('UIAtlas', 'progress_bg', 96, 48, [24, 24, 24, 24])
def progress_bg(cv):
    cv.draw(rrect(2, 2, 94, 46, 22), hexc('3A2414'))
    inner = rrect(5, 5, 91, 43, 19)
    cv.draw(inner, hexc('6E4B30'))
    cv.draw(rrect(0, -8, 96, 20, 10), BLACK(0.3), soft=6, clip=inner)


def bar(cv, light, dark):
    face = rrect(2, 2, 94, 38, 18)
    cv.draw(face, grad(light, dark, 2, 38))
    cv.draw(rect(0, 28, 96, 40), with_alpha(shade(dark, -0.25), 0.7), clip=face)
    cv.draw(rrect(9, 6, 87, 17, 5), vgrad(6, W(0.6), 17, W(0.12)), clip=face)


sprite('UIAtlas', 'progress_fill', 96, 40, [20, 20, 20, 20])(
    lambda cv: bar(cv, hexc('D4FF5C'), hexc('46A935')))
sprite('UIAtlas', 'exp_fill', 96, 40, [20, 20, 20, 20])(
    lambda cv: bar(cv, hexc('9EEBFF'), hexc('1E7FE0')))
sprite('UIAtlas', 'time_fill', 96, 40, [20, 20, 20, 20])(
    lambda cv: bar(cv, hexc('FFE27A'), hexc('F08A00')))


@sprite('UIAtlas', 'counter_bg', 96, 72, [36, 36, 36, 36])
def counter_bg(cv):
    shape = rrect(3, 3, 93, 69, 33)
    cv.draw(shape, BLACK(0.45))
    cv.draw(shape.ring(3), W(0.3))


@sprite('UIAtlas', 'tip_bg', 64, 64, [22, 22, 22, 22])
def tip_bg(cv):
    shape = rrect(2, 2, 62, 62, 18)
    cv.draw(shape, hexc('263238', 0.9))
    cv.draw(shape.ring(2), W(0.25))


@sprite('UIAtlas', 'dialog_bubble', 128, 128, [40, 40, 40, 44])
def dialog_bubble(cv):
    shape = rrect(6, 6, 122, 118, 32)
    cv.draw(shape.grow(1).move(0, 4), BLACK(0.2), soft=4)
    cv.draw(shape.grow(4), hexc('607D8B'))
    cv.draw(shape, grad(hexc('FFFFFF'), hexc('ECEFF1'), 6, 118))


def tab(cv, base):
    shape = rrect(4, 4, 124, 140, 26) & rect(0, 0, 128, 94)
    cv.draw(shape.grow(3), shade(base, -0.6))
    cv.draw(shape, grad(shade(base, 0.3), base, 4, 94))
    cv.draw(rrect(12, 9, 116, 40, 14), vgrad(9, W(0.4), 40, W(0.0)), clip=shape)


sprite('UIAtlas', 'tab_on', 128, 96, [36, 36, 36, 12])(lambda cv: tab(cv, hexc('FFA726')))
sprite('UIAtlas', 'tab_off', 128, 96, [36, 36, 36, 12])(lambda cv: tab(cv, hexc('A1887F')))


def switch(cv, on):
    track = rrect(6, 10, 154, 78, 34)
    base = hexc('5CC43A') if on else hexc('9E9E9E')
    cv.draw(track.grow(4), shade(base, -0.6))
    cv.draw(track, grad(shade(base, -0.2), shade(base, 0.2), 10, 78))
    cv.draw(rrect(6, 10, 154, 30, 12), BLACK(0.2), soft=6, clip=track)
    kx = 116 if on else 44
    knob = circle(kx, 44, 30)
    cv.draw(knob.move(0, 3), BLACK(0.3), soft=4)
    cv.draw(knob.grow(3), hexc('37474F'))
    cv.draw(knob, grad(hexc('FFFFFF'), hexc('CFD8DC'), 14, 74))
    gloss(cv, knob, 14, 40, 0.6, 4)


sprite('UIAtlas', 'toggle_on', 160, 88)(lambda cv: switch(cv, True))
sprite('UIAtlas', 'toggle_off', 160, 88)(lambda cv: switch(cv, False))


@sprite('UIAtlas', 'red_dot', 48, 48)
def red_dot(cv):
    c = circle(24, 24, 18)
    cv.draw(c.grow(3), WHITE)
    cv.draw(c, grad(hexc('FF8A80'), hexc('E53935'), 6, 42))
    gloss(cv, c, 7, 22, 0.55, 3)


# The ring the tutorial's finger pulses around the control it points at: a
# white band with a soft halo inside and out, hollow so the control shows
# through; the layout tints it.
@sprite('UIAtlas', 'finger_ring', 96, 96)
def finger_ring(cv):
    c = circle(48, 48, 36)
    cv.draw(c.ring(10), hexc('FFFFFF', 0.25))
    cv.draw(c.ring(5), WHITE)


@sprite('UIAtlas', 'icon_money', 128, 128)
def icon_money(cv):
    coin(cv, 64, 62, 52)


@sprite('UIAtlas', 'icon_coin', 96, 96)
def icon_coin(cv):
    coin(cv, 48, 46, 38)


@sprite('UIAtlas', 'icon_diamond', 128, 128)
def icon_diamond(cv):
    diamond(cv, 64, 64, 54)


@sprite('UIAtlas', 'icon_bone', 128, 128)
def icon_bone(cv):
    bone(cv, 64, 62, 56)


@sprite('UIAtlas', 'icon_exp', 128, 128)
def icon_exp(cv):
    star(cv, 64, 62, 56, hexc('B3F0FF'), hexc('1E88E5'), hexc('0D2F6B'))


@sprite('UIAtlas', 'icon_star', 128, 128)
def icon_star(cv):
    star(cv, 64, 62, 56, hexc('FFF59D'), hexc('FF9800'), hexc('7A3B00'))


@sprite('UIAtlas', 'icon_lock', 128, 128)
def icon_lock(cv):
    shackle = (circle(64, 52, 28).ring(12) & rect(0, 0, 128, 54)) | capsule(36, 50, 36, 70, 6) | \
        capsule(92, 50, 92, 70, 6)
    body(cv, shackle, grad(hexc('ECEFF1'), hexc('78909C'), 18, 70), hexc('263238'), 4, 0.2)
    case = rrect(24, 58, 104, 116, 16)
    body(cv, case, grad(hexc('FFE27A'), hexc('E69500'), 58, 116), hexc('6B3D00'), 4.5, 0.25)
    gloss(cv, case, 60, 82, 0.45, 4)
    cv.draw(circle(64, 82, 9) | capsule(64, 84, 64, 100, 4.5), hexc('4A2A00'))


@sprite('UIAtlas', 'icon_ad', 128, 128)
def icon_ad(cv):
    t = rrect(10, 10, 118, 118, 28)
    body(cv, t, grad(hexc('E1A6F0'), hexc('7B1FA2'), 10, 118), hexc('3A0A52'), 4, 0.25)
    gloss(cv, t, 14, 56, 0.4, 5)
    play(cv, 66, 64, 40)


@sprite('UIAtlas', 'icon_finger', 128, 128)
def icon_finger(cv):
    hand = capsule(58, 20, 58, 70, 13) | rrect(32, 54, 100, 118, 22) | capsule(34, 76, 50, 92, 11) | \
        capsule(72, 58, 96, 58, 11)
    body(cv, hand, grad(hexc('FFF0DC'), hexc('FFB870'), 10, 118), hexc('5D4037'), 4.5, 0.25)
    cv.draw(rrect(51, 14, 65, 28, 6), hexc('FFFFFF', 0.85))
    cv.draw(capsule(40, 100, 92, 100, 2), hexc('C77B3A', 0.6))


@sprite('UIAtlas', 'icon_check', 96, 96)
def icon_check(cv):
    mark = capsule(20, 50, 40, 72, 9) | capsule(40, 72, 78, 26, 9)
    cv.draw(mark.grow(5).move(0, 3), BLACK(0.25), soft=4)
    cv.draw(mark.grow(5), hexc('1B4D12'))
    cv.draw(mark, grad(hexc('B2FF59'), hexc('2E9E1F'), 20, 80))


@sprite('UIAtlas', 'icon_truck', 128, 128)
def icon_truck(cv):
    truck(cv, 64, 58, 1.0)


@sprite('UIAtlas', 'icon_drill', 128, 128)
def icon_drill(cv):
    def P(x, y):
        return (64 + x, 62 + y)
    orange = hexc('FF8F1F')
    drill = polygon([P(22, -16), P(58, -2), P(22, 12)], round_by=2)
    body(cv, drill, grad(hexc('ECEFF1'), hexc('78909C'), 46, 74), hexc('263238'), 4, 0.15)
    for x in (30, 40, 50):
        cv.draw(capsule(*P(x - 4, -10), *P(x + 2, 8), 1.6), hexc('455A64'), clip=drill)
    frame = rrect(*P(-56, -8), *P(26, 22), 8)
    body(cv, frame, grad(shade(orange, 0.3), shade(orange, -0.15), 54, 84), OUTLINE, 4, 0.2)
    cab = rrect(*P(-48, -36), *P(-10, -4), 7)
    body(cv, cab, grad(shade(orange, 0.3), shade(orange, -0.15), 26, 58), OUTLINE, 4, 0.0)
    cv.draw(rrect(*P(-40, -30), *P(-18, -16), 4), grad(hexc('E1F5FE'), hexc('4FC3F7'), 32, 46))
    cv.draw(rect(*P(-56, 6), *P(26, 10)), hexc('4E342E', 0.6), clip=frame)
    body(cv, rrect(*P(-58, 20), *P(28, 30), 4), hexc('546E7A'), OUTLINE, 4, 0.0)
    wheel(cv, *P(-36, 30), 12)
    wheel(cv, *P(8, 30), 12)


@sprite('UIAtlas', 'icon_research', 128, 128)
def icon_research(cv):
    glass = rect(52, 14, 76, 48) | polygon([(52, 46), (76, 46), (108, 106), (20, 106)], round_by=10)
    body(cv, glass, grad(W(0.95), hexc('D9F4FF'), 14, 116), hexc('17323F'), 5, 0.25)
    liquid = glass.grow(-3) & rect(0, 68, 128, 128)
    cv.draw(liquid, grad(hexc('A4FF5E'), hexc('1E9E4A'), 68, 114))
    cv.draw(rect(0, 68, 128, 73), hexc('E8FFD6', 0.8), clip=glass.grow(-3))
    for x, y, r in ((48, 92, 6), (70, 84, 4), (82, 98, 5), (60, 60, 3.5), (66, 40, 3)):
        cv.draw(circle(x, y, r), W(0.75))
    body(cv, rrect(44, 8, 84, 20, 5), grad(hexc('B0BEC5'), hexc('607D8B'), 8, 20), hexc('17323F'), 4, 0.0)
    cv.draw(capsule(36, 96, 52, 62, 3), W(0.5), clip=glass.grow(-5))


@sprite('UIAtlas', 'icon_task', 128, 128)
def icon_task(cv):
    board = rrect(20, 16, 108, 118, 14)
    body(cv, board, grad(hexc('D7A066'), hexc('8D5524'), 16, 118), OUTLINE, 4.5, 0.25)
    body(cv, rrect(30, 30, 98, 108, 6), grad(hexc('FFFFFF'), hexc('ECEFF1'), 30, 108), hexc('6D5B45'), 2.5, 0.0)
    body(cv, rrect(44, 8, 84, 30, 8), grad(hexc('ECEFF1'), hexc('78909C'), 8, 30), hexc('263238'), 4, 0.0)
    for i, y in enumerate((50, 70, 90)):
        cv.draw(rrect(56, y - 3, 88, y + 3, 3), hexc('90A4AE'))
        if i < 2:
            mark = capsule(38, y, 43, y + 5, 3) | capsule(43, y + 5, 51, y - 6, 3)
            cv.draw(mark, hexc('2E9E1F'))
        else:
            cv.draw(rrect(38, y - 6, 50, y + 6, 3).ring(2.5), hexc('90A4AE'))


@sprite('UIAtlas', 'icon_gift', 128, 128)
def icon_gift(cv):
    red = grad(hexc('FF7B6B'), hexc('C62828'), 40, 118)
    for angle, cx in ((-25, 44), (25, 84)):
        loop = ellipse(cx, 32, 20, 13).rotate(angle, cx, 32)
        body(cv, loop, grad(hexc('FFF176'), hexc('F9A825'), 18, 46), hexc('6B4A00'), 4, 0.2)
        cv.draw(ellipse(cx, 32, 9, 5).rotate(angle, cx, 32), hexc('B77F00'))
    box = rrect(22, 56, 106, 116, 8)
    body(cv, box, red, hexc('5C0F0A'), 4.5, 0.25)
    lid = rrect(14, 40, 114, 62, 8)
    body(cv, lid, grad(hexc('FF9A8C'), hexc('D32F2F'), 40, 62), hexc('5C0F0A'), 4.5, 0.0)
    ribbon = grad(hexc('FFF176'), hexc('F9A825'), 40, 116)
    cv.draw(rect(55, 0, 73, 128), ribbon, clip=box)
    cv.draw(rect(55, 0, 73, 128), ribbon, clip=lid)
    cv.draw(rect(55, 0, 73, 128).ring(2.5), hexc('8A6100'), clip=box | lid)
    body(cv, circle(64, 38, 9), ribbon, hexc('6B4A00'), 3.5, 0.0)
    gloss(cv, lid, 42, 54, 0.45, 3)


@sprite('UIAtlas', 'icon_shop', 128, 128)
def icon_shop(cv):
    handle = circle(64, 46, 24).ring(9) & rect(0, 0, 128, 46)
    body(cv, handle, grad(hexc('8D6E63'), hexc('4E342E'), 20, 46), OUTLINE, 4, 0.2)
    bag = polygon([(24, 44), (104, 44), (112, 114), (16, 114)], round_by=8)
    body(cv, bag, grad(hexc('FFB74D'), hexc('EF6C00'), 36, 122), hexc('5A2500'), 4.5, 0.25)
    gloss(cv, bag, 40, 70, 0.35, 4)
    coin(cv, 64, 82, 18, shadow=0.0)


@sprite('UIAtlas', 'icon_settings', 128, 128)
def icon_settings(cv):
    teeth = [rrect(55, 10, 73, 40, 4).rotate(i * 45, 64, 64) for i in range(8)]
    gear = union(circle(64, 64, 36), *teeth) - circle(64, 64, 15)
    body(cv, gear, grad(hexc('E3ECF0'), hexc('6F8794'), 10, 118), hexc('1F2D33'), 4.5, 0.25)
    cv.draw(circle(64, 64, 26).ring(4), hexc('546E7A', 0.6))
    gloss(cv, gear, 12, 58, 0.35, 4)


@sprite('UIAtlas', 'icon_museum', 128, 128)
def icon_museum(cv):
    pillars(cv, 64, 64, 1.15)


@sprite('UIAtlas', 'icon_booster', 128, 128)
def icon_booster(cv):
    bolt = polygon([(76, 8), (26, 70), (58, 70), (46, 120), (102, 50), (70, 50), (88, 8)], round_by=4)
    body(cv, bolt, grad(hexc('FFF59D'), hexc('FF8F00'), 8, 120), hexc('6B2E00'), 5, 0.25)
    cv.draw(polygon([(76, 14), (40, 62), (52, 62)]), W(0.5), clip=bolt)


@sprite('UIAtlas', 'icon_bus', 128, 128)
def icon_bus(cv):
    shell = rrect(10, 28, 118, 96, 16)
    body(cv, shell, grad(hexc('FFE082'), hexc('FF9800'), 28, 96), OUTLINE, 4.5, 0.25)
    for x in (20, 44, 68):
        cv.draw(rrect(x, 38, x + 18, 58, 4), grad(hexc('E1F5FE'), hexc('4FC3F7'), 38, 58))
    cv.draw(rrect(94, 38, 110, 82, 4), grad(hexc('E1F5FE'), hexc('4FC3F7'), 38, 82))
    cv.draw(rect(10, 66, 94, 74), hexc('E65100', 0.9), clip=shell)
    gloss(cv, shell, 30, 48, 0.4, 4)
    wheel(cv, 34, 96, 13)
    wheel(cv, 92, 96, 13)


@sprite('UIAtlas', 'icon_home', 128, 128)
def icon_home(cv):
    walls = rect(26, 54, 102, 112)
    body(cv, walls, grad(hexc('FFF8E1'), hexc('E6CFA0'), 54, 112), OUTLINE, 4.5, 0.25)
    body(cv, rrect(54, 76, 74, 112, 4), grad(hexc('A1887F'), hexc('5D4037'), 76, 112), OUTLINE, 3, 0.0)
    body(cv, rrect(80, 66, 96, 82, 3), grad(hexc('E1F5FE'), hexc('4FC3F7'), 66, 82), OUTLINE, 3, 0.0)
    roof = polygon([(64, 12), (118, 60), (10, 60)], round_by=4)
    body(cv, roof, grad(hexc('FF8A65'), hexc('C62828'), 12, 60), hexc('4A0E08'), 4.5, 0.2)
    gloss(cv, roof, 16, 40, 0.35, 4)


FLAT.append(('UIAtlas', 'mask_black', '#000000B3'))
FLAT.append(('UIAtlas', 'white', '#FFFFFF'))


# ---------------------------------------------------------------- IconAtlas

def icon(name, colour):
    def register(glyph):
        @sprite('IconAtlas', name, 128, 128)
        def draw(cv):
            tile(cv, hexc(colour))
            glyph(cv)
        return glyph
    return register


@icon('icon_study_brick', 'C8743A')
def _(cv):
    brick = grad(hexc('FF9A62'), hexc('C4461A'), 30, 100)
    rows = [(30, [(18, 50), (54, 90), (94, 110)]), (54, [(18, 34), (38, 74), (78, 110)]),
            (78, [(18, 50), (54, 90), (94, 110)])]
    for y, spans in rows:
        for x0, x1 in spans:
            b = rrect(x0, y, x1, y + 20, 3)
            body(cv, b, brick, hexc('4A1A06'), 3, 0.0)
            cv.draw(rect(x0, y, x1, y + 5), W(0.3), clip=b)


@icon('icon_study_cost', '7CB342')
def _(cv):
    coin(cv, 56, 58, 34)
    arrow(cv, 94, 88, 0.36, hexc('FF8A80'), hexc('D32F2F'), hexc('5C0F0A'), down=True)


@icon('icon_study_lock_income', '1E88E5')
def _(cv):
    gate(cv, 60, 62, 0.9)
    coin(cv, 94, 36, 20)


@icon('icon_study_lock_speed', '00ACC1')
def _(cv):
    gate(cv, 60, 62, 0.9)
    badge(cv, 94, 36, 20, hexc('26C6DA'))
    chevrons(cv, 95, 36, 0.7, 2)


@icon('icon_study_lock_income2', '3949AB')
def _(cv):
    gate(cv, 60, 64, 0.9)
    coin(cv, 98, 42, 17)
    coin(cv, 88, 28, 17)


@icon('icon_study_lock_speed2', '00897B')
def _(cv):
    gate(cv, 60, 64, 0.9)
    badge(cv, 94, 36, 20, hexc('26A69A'))
    chevrons(cv, 94, 36, 0.6, 3)


@icon('icon_study_ship', '5C6BC0')
def _(cv):
    ship(cv, 64, 62, 0.95)


@icon('icon_study_cash', '43A047')
def _(cv):
    banknote(cv, 60, 70, 0.85, -12)
    banknote(cv, 66, 58, 0.85, 8)


@icon('icon_study_double_time', 'FB8C00')
def _(cv):
    clock(cv, 58, 62, 38)
    arrow(cv, 96, 90, 0.32, hexc('B2FF59'), hexc('2E9E1F'), hexc('1B4D12'))


@icon('icon_study_gate', '6D4C41')
def _(cv):
    gate(cv, 58, 62, 0.9)
    shield(cv, 94, 40, 0.75)


@icon('icon_study_diamond', '29B6F6')
def _(cv):
    diamond(cv, 58, 62, 36)
    arrow(cv, 96, 88, 0.32, hexc('B2FF59'), hexc('2E9E1F'), hexc('1B4D12'))


@icon('icon_upgrade_price', 'FDD835')
def _(cv):
    coin(cv, 58, 62, 36)
    arrow(cv, 96, 86, 0.34, hexc('B2FF59'), hexc('2E9E1F'), hexc('1B4D12'))


@icon('icon_upgrade_speed', 'EF6C00')
def _(cv):
    speedometer(cv, 64, 76, 1.0)


@icon('icon_upgrade_hire', '8D6E63')
def _(cv):
    truck(cv, 60, 62, 0.78)
    plus_badge(cv, 96, 34, 16)


@icon('icon_museum_income', 'FFCA28')
def _(cv):
    pillars(cv, 56, 66, 0.78)
    coin(cv, 94, 38, 20)


@icon('icon_museum_visitors', 'EC407A')
def _(cv):
    person(cv, 80, 54, 0.9, hexc('42A5F5'))
    person(cv, 50, 62, 1.0, hexc('FFB300'))


@icon('icon_museum_lucky', 'AB47BC')
def _(cv):
    clover(cv, 62, 58, 1.0)


@icon('icon_unlock_money', 'FFD54F')
def _(cv):
    coin(cv, 64, 62, 42)


@icon('icon_unlock_diamond', '4FC3F7')
def _(cv):
    diamond(cv, 64, 64, 42)


@icon('icon_unlock_ad', 'AB47BC')
def _(cv):
    c = circle(64, 64, 36)
    body(cv, c, grad(hexc('FFFFFF'), hexc('E1BEE7'), 28, 100), hexc('3A0A52'), 4, 0.2)
    cv.draw(polygon([(54, 44), (54, 84), (88, 64)], round_by=5), hexc('8E24AA'))


# ---------------------------------------------------------------- RewardAtlas

@sprite('RewardAtlas', 'reward_money', 160, 160)
def reward_money(cv):
    coin(cv, 54, 100, 36)
    coin(cv, 106, 100, 36)
    coin(cv, 80, 60, 40)


@sprite('RewardAtlas', 'reward_diamond', 160, 160)
def reward_diamond(cv):
    diamond(cv, 50, 102, 32)
    diamond(cv, 110, 102, 32)
    diamond(cv, 80, 62, 40)


@sprite('RewardAtlas', 'reward_box', 160, 160)
def reward_box(cv):
    wood = grad(hexc('C98B52'), hexc('7A4420'), 40, 144)
    base = rrect(20, 78, 140, 142, 10)
    body(cv, base, wood, OUTLINE, 5, 0.3)
    lid = rrect(20, 34, 140, 120, 36) & rect(0, 0, 160, 80)
    body(cv, lid, grad(hexc('D99A60'), hexc('8D5024'), 34, 80), OUTLINE, 5, 0.0)
    gold = grad(hexc('FFE27A'), hexc('D98A00'), 34, 142)
    for x in (36, 110):
        cv.draw(rect(x, 0, x + 14, 160), gold, clip=base | lid)
        cv.draw(rect(x, 0, x + 14, 160).ring(2.5), hexc('6B3D00'), clip=base | lid)
    cv.draw(rect(0, 76, 160, 84), hexc('4A2A10'), clip=base | lid)
    plate = rrect(66, 66, 94, 100, 6)
    body(cv, plate, gold, hexc('6B3D00'), 3.5, 0.0)
    cv.draw(circle(80, 80, 5) | capsule(80, 82, 80, 92, 2.5), hexc('4A2A00'))
    gloss(cv, lid, 38, 60, 0.35, 4)
    sparkle(cv, 130, 40, 12)
    sparkle(cv, 30, 56, 8)


# ---------------------------------------------------------------- output

def pack(atlas):
    """Places the atlas's sprites in rows, tallest first. Returns the image
    height and {name: (x, y)}."""
    items = [s for s in SPRITES if s[0] == atlas]
    items.sort(key=lambda s: (-s[3], s[1]))
    width = WIDTH[atlas]
    x = y = PAD
    row_h = 0
    places = {}
    for _, name, w, h, _, _ in items:
        if x + w + PAD > width:
            x = PAD
            y += row_h + PAD
            row_h = 0
        places[name] = (x, y)
        x += w + PAD
        row_h = max(row_h, h)
    height = y + row_h + PAD
    return (height + 3) // 4 * 4, places


def build(atlas):
    """(json text, width, height, rows) of one atlas."""
    height, places = pack(atlas)
    width = WIDTH[atlas]
    image = [bytearray(width * 4) for _ in range(height)]
    entries = []
    for at, name, w, h, border, draw in SPRITES:
        if at != atlas:
            continue
        cv = Canvas(w, h)
        draw(cv)
        x, y = places[name]
        for row, line in enumerate(cv.rgba_rows()):
            image[y + row][x * 4:(x + w) * 4] = line
        entry = {'name': name, 'rect': [x, y, w, h]}
        if border:
            entry['border'] = border
        entries.append(entry)
    for at, name, colour in FLAT:
        if at == atlas:
            entries.append({'name': name, 'color': colour})
    entries.sort(key=lambda e: e['name'])
    doc = {'image': 'Atlases/%s.png' % atlas, 'sprites': entries}
    text = '{\n  "image": %s,\n  "sprites": [\n%s\n  ]\n}\n' % (
        json.dumps(doc['image']), ',\n'.join('    ' + json.dumps(e, ensure_ascii=False) for e in entries))
    return text, width, height, image


def main():
    check = '--check' in sys.argv[1:]
    only = [a for a in sys.argv[1:] if not a.startswith('--')]
    stale = []
    for atlas in ATLASES:
        if only and atlas not in only:
            continue
        text, width, height, image = build(atlas)
        json_path = os.path.join(ROOT, atlas + '.json')
        png_path = os.path.join(ROOT, atlas + '.png')
        if check:
            try:
                committed = open(json_path, encoding='utf-8').read()
            except OSError:
                committed = None
            if committed != text:
                stale.append(json_path)
            png = read_png(png_path)
            same = png is not None and png[0] == width and png[1] == height and all(
                max((abs(a - b) for a, b in zip(r1, r2)), default=0) <= 1 for r1, r2 in zip(png[2], image))
            if not same:
                stale.append(png_path)
        else:
            with open(json_path, 'w', encoding='utf-8') as f:
                f.write(text)
            write_png(png_path, width, height, image)
            print('wrote %s (%dx%d) and %s' % (os.path.relpath(png_path), width, height, os.path.relpath(json_path)))
    if stale:
        for p in stale:
            print('stale: %s (run tools/make_atlases.py)' % os.path.relpath(p))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
