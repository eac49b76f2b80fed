"""Drawing for the atlas generator: shapes as signed distance functions,
painted with analytic anti-aliasing onto RGBA canvases, and a PNG writer and
reader (zlib from the standard library).

Coordinates are image pixels, origin at the top left, y down. A shape's
distance is negative inside; a pixel is covered by 0.5 - d (clamped), so
edges are smooth at any size. Colours are (r, g, b, a) in 0..1.
"""
import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def hexc(text, alpha=1.0):
    text = text.lstrip('#')
    r, g, b = (int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    a = int(text[6:8], 16) / 255.0 if len(text) == 8 else alpha
    return (r, g, b, a)


def shade(c, k):
    """Darker (k < 0) or lighter (k > 0) by mixing with black or white."""
    target = (0.0, 0.0, 0.0) if k < 0 else (1.0, 1.0, 1.0)
    k = abs(k)
    return (c[0] + (target[0] - c[0]) * k, c[1] + (target[1] - c[1]) * k,
            c[2] + (target[2] - c[2]) * k, c[3])


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


# ---------------------------------------------------------------- shapes

class Shape:
    def __init__(self, d, bbox):
        self.d = d
        self.bbox = bbox  # x0, y0, x1, y1

    def grow(self, k):
        d = self.d
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: d(x, y) - k, (x0 - k, y0 - k, x1 + k, y1 + k))

    def move(self, dx, dy):
        d = self.d
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: d(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))

    def rotate(self, degrees, cx, cy):
        d = self.d
        a = math.radians(degrees)
        c, s = math.cos(a), math.sin(a)
        x0, y0, x1, y1 = self.bbox
        pts = [(x0, y0), (x1, y0), (x0, y1), (x1, y1)]
        rx = [cx + (px - cx) * c - (py - cy) * s for px, py in pts]
        ry = [cy + (px - cx) * s + (py - cy) * c for px, py in pts]

        def f(x, y):
            ux, uy = x - cx, y - cy
            return d(cx + ux * c + uy * s, cy - ux * s + uy * c)
        return Shape(f, (min(rx), min(ry), max(rx), max(ry)))

    def scale(self, k, cx, cy):
        d = self.d
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: d(cx + (x - cx) / k, cy + (y - cy) / k) * k,
                     (cx + (x0 - cx) * k, cy + (y0 - cy) * k, cx + (x1 - cx) * k, cy + (y1 - cy) * k))

    def __or__(self, o):
        a, b = self.d, o.d
        return Shape(lambda x, y: min(a(x, y), b(x, y)), union_box(self.bbox, o.bbox))

    def __and__(self, o):
        a, b = self.d, o.d
        return Shape(lambda x, y: max(a(x, y), b(x, y)), meet_box(self.bbox, o.bbox))

    def __sub__(self, o):
        a, b = self.d, o.d
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.bbox)

    def ring(self, width):
        """The band of `width` centred on the outline."""
        d = self.d
        h = width / 2.0
        return Shape(lambda x, y: abs(d(x, y)) - h, grow_box(self.bbox, h))


def union_box(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def meet_box(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def grow_box(a, k):
    return (a[0] - k, a[1] - k, a[2] + k, a[3] + k)


def union(*shapes):
    s = shapes[0]
    for o in shapes[1:]:
        s = s | o
    return s


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    k = min(rx, ry)
    return Shape(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * k,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def rrect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return Shape(f, (x0, y0, x1, y1))


def rect(x0, y0, x1, y1):
    return rrect(x0, y0, x1, y1, 0.0)


def capsule(ax, ay, bx, by, r):
    ex, ey = bx - ax, by - ay
    ee = ex * ex + ey * ey or 1e-9

    def f(x, y):
        wx, wy = x - ax, y - ay
        t = clamp((wx * ex + wy * ey) / ee)
        return math.hypot(wx - ex * t, wy - ey * t) - r
    return Shape(f, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polygon(points, round_by=0.0):
    pts = list(points)
    n = len(pts)
    edges = []
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        edges.append((ax, ay, bx, by, ex, ey, ex * ex + ey * ey or 1e-9))

    def f(x, y):
        best = 1e18
        inside = False
        for ax, ay, bx, by, ex, ey, ee in edges:
            wx, wy = x - ax, y - ay
            t = clamp((wx * ex + wy * ey) / ee)
            dx, dy = wx - ex * t, wy - ey * t
            dd = dx * dx + dy * dy
            if dd < best:
                best = dd
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-12):
                inside = not inside
        dist = math.sqrt(best)
        return (-dist if inside else dist) - round_by
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(f, (min(xs) - round_by, min(ys) - round_by, max(xs) + round_by, max(ys) + round_by))


def star_points(cx, cy, r_out, r_in, n=5, turn=-90.0):
    pts = []
    for i in range(2 * n):
        a = math.radians(turn + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def half_plane(nx, ny, px, py, box):
    """Inside where (x - px, y - py) . (nx, ny) < 0."""
    length = math.hypot(nx, ny)
    nx, ny = nx / length, ny / length
    return Shape(lambda x, y: (x - px) * nx + (y - py) * ny, box)


# ---------------------------------------------------------------- paints

def vgrad(y0, c0, y1, c1):
    span = (y1 - y0) or 1e-9
    return lambda x, y: mix(c0, c1, clamp((y - y0) / span))


def hgrad(x0, c0, x1, c1):
    span = (x1 - x0) or 1e-9
    return lambda x, y: mix(c0, c1, clamp((x - x0) / span))


def rgrad(cx, cy, r, c0, c1):
    return lambda x, y: mix(c0, c1, clamp(math.hypot(x - cx, y - cy) / r))


# ---------------------------------------------------------------- canvas

class Canvas:
    """Premultiplied RGBA floats."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        n = w * h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(n)]

    def draw(self, shape, paint, soft=1.0, clip=None):
        """Paints `shape` with a colour or a paint function. `soft` widens the
        anti-aliased edge (soft shadows); `clip` limits it to another shape."""
        x0, y0, x1, y1 = shape.bbox
        if clip is not None:
            x0, y0, x1, y1 = meet_box((x0, y0, x1, y1), clip.bbox)
        pad = soft
        ix0 = max(0, int(math.floor(x0 - pad)))
        iy0 = max(0, int(math.floor(y0 - pad)))
        ix1 = min(self.w, int(math.ceil(x1 + pad)))
        iy1 = min(self.h, int(math.ceil(y1 + pad)))
        d = shape.d
        cd = clip.d if clip is not None else None
        solid = None if callable(paint) else paint
        half = 0.5 * soft
        w = self.w
        px = self.px
        for iy in range(iy0, iy1):
            y = iy + 0.5
            row = iy * w
            for ix in range(ix0, ix1):
                x = ix + 0.5
                dist = d(x, y)
                if dist >= half:
                    continue
                cov = 1.0 if dist <= -half else 0.5 - dist / soft
                if cd is not None:
                    dc = cd(x, y)
                    if dc >= 0.5:
                        continue
                    if dc > -0.5:
                        cov *= 0.5 - dc
                c = solid if solid is not None else paint(x, y)
                a = c[3] * cov
                if a <= 0.0:
                    continue
                p = px[row + ix]
                inv = 1.0 - a
                p[0] = c[0] * a + p[0] * inv
                p[1] = c[1] * a + p[1] * inv
                p[2] = c[2] * a + p[2] * inv
                p[3] = a + p[3] * inv

    def rgba_rows(self):
        """Straight (not premultiplied) 8-bit rows."""
        rows = []
        for iy in range(self.h):
            row = bytearray()
            for ix in range(self.w):
                r, g, b, a = self.px[iy * self.w + ix]
                if a > 1e-6:
                    r, g, b = r / a, g / a, b / a
                else:
                    r = g = b = 0.0
                row += bytes((int(clamp(r) * 255 + 0.5), int(clamp(g) * 255 + 0.5),
                              int(clamp(b) * 255 + 0.5), int(clamp(a) * 255 + 0.5)))
            rows.append(row)
        return rows


# ---------------------------------------------------------------- PNG

def write_png(path, width, height, rows):
    raw = b''.join(b'\x00' + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG, or None."""
    try:
        data = open(path, 'rb').read()
    except OSError:
        return None
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return None
    pos, idat, width, height = 8, b'', 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour != 6:
                return None
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows
