#!/usr/bin/python3
"""The web game's app icons, drawn at build time from the game's own character.

  make_icons.py SCENE.json OUT_DIR

Writes icon-192.png, icon-512.png and icon-maskable-512.png: the scene object "Player"
(its shapes and those of its children: circles, boxes and convex polygons with their
colours and outlines, in layer order) on the splash screen's night-blue gradient. The
maskable icon keeps the character inside the central circle that every mask leaves.
Standard library only; nothing binary is kept in the repository.
"""
import json
import math
import os
import struct
import sys
import zlib

TOP, BOTTOM = (0x0b, 0x1a, 0x2e), (0x16, 0x3a, 0x48)


def fail(message):
    print(f'make_icons: {message}', file=sys.stderr)
    sys.exit(1)


def colour(text):
    text = text.lstrip('#')
    if len(text) not in (6, 8):
        raise ValueError(f'bad colour #{text}')
    values = [int(text[i:i + 2], 16) for i in range(0, len(text), 2)]
    return tuple(values[:3]), (values[3] / 255 if len(values) == 4 else 1.0)


def find(objects, name):
    for o in objects:
        if o.get('name') == name:
            return o
        hit = find(o.get('children', []), name)
        if hit:
            return hit
    return None


def shapes_of(obj, origin=(0.0, 0.0)):
    """(layer, order, kind, data, colour, outline, width) of obj and its children, in
    the object's own units (positions below the character are relative to it)."""
    found = []

    def walk(o, at):
        p = o.get('position', [0, 0, 0])
        here = (at[0] + p[0], at[1] + p[1]) if o is not obj else at
        for c in o.get('components', []):
            if c.get('type') != 'Shape':
                continue
            g = c.get('geometry', {})
            off = g.get('offset', [0, 0])
            cx, cy = here[0] + off[0], here[1] + off[1]
            kind = g.get('kind')
            if kind == 'circle':
                data = ('circle', (cx, cy, g.get('radius', 0.5)))
            elif kind == 'box':
                w, h = g.get('size', [1, 1])
                data = ('polygon', [(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2),
                                    (cx + w / 2, cy + h / 2), (cx - w / 2, cy + h / 2)])
            elif kind == 'polygon':
                data = ('polygon', [(cx + x, cy + y) for x, y in g.get('vertices', [])])
            else:
                continue
            found.append((c.get('layer', 0), len(found), data, c.get('color', '#ffffff'),
                          c.get('outline'), c.get('outlineWidth', 0)))
        for child in o.get('children', []):
            walk(child, here)

    walk(obj, origin)
    return sorted(found)


def distance(kind, data, x, y):
    """Signed distance from the shape's edge (negative inside)."""
    if kind == 'circle':
        cx, cy, r = data
        return math.hypot(x - cx, y - cy) - r
    worst = -1e9
    n = len(data)
    area = sum(data[i][0] * data[(i + 1) % n][1] - data[(i + 1) % n][0] * data[i][1] for i in range(n))
    sign = 1 if area > 0 else -1
    for i in range(n):
        (ax, ay), (bx, by) = data[i], data[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey) or 1
        # Outside is to the right of a counter-clockwise edge.
        worst = max(worst, sign * ((x - ax) * ey - (y - ay) * ex) / length)
    return worst


def bounds(kind, data, grow):
    if kind == 'circle':
        cx, cy, r = data
        return cx - r - grow, cy - r - grow, cx + r + grow, cy + r + grow
    xs, ys = [p[0] for p in data], [p[1] for p in data]
    return min(xs) - grow, min(ys) - grow, max(xs) + grow, max(ys) + grow


def render(shapes, size, span):
    """RGB rows: the gradient, then the shapes scaled so `span` units fill the icon."""
    pixels = []
    for y in range(size):
        t = y / (size - 1)
        row = [tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3))] * size
        pixels.append(list(row))
    lo_x = min(bounds(d[0], d[1], s[5])[0] for s in shapes for d in [s[2]])
    hi_x = max(bounds(d[0], d[1], s[5])[2] for s in shapes for d in [s[2]])
    lo_y = min(bounds(d[0], d[1], s[5])[1] for s in shapes for d in [s[2]])
    hi_y = max(bounds(d[0], d[1], s[5])[3] for s in shapes for d in [s[2]])
    centre = ((lo_x + hi_x) / 2, (lo_y + hi_y) / 2)
    scale = size * span / max(hi_x - lo_x, hi_y - lo_y)  # pixels per unit

    def to_pixel(wx, wy):
        return size / 2 + (wx - centre[0]) * scale, size / 2 - (wy - centre[1]) * scale

    def paint(kind, data, grow, rgb, alpha):
        x0, y0, x1, y1 = bounds(kind, data, grow)
        px0, py1 = to_pixel(x0, y0)
        px1, py0 = to_pixel(x1, y1)
        for py in range(max(0, int(py0) - 1), min(size, int(py1) + 2)):
            wy = centre[1] - (py + 0.5 - size / 2) / scale
            row = pixels[py]
            for px in range(max(0, int(px0) - 1), min(size, int(px1) + 2)):
                wx = centre[0] + (px + 0.5 - size / 2) / scale
                d = (distance(kind, data, wx, wy) - grow) * scale
                cover = min(1.0, max(0.0, 0.5 - d)) * alpha
                if cover > 0:
                    old = row[px]
                    row[px] = tuple(old[i] + (rgb[i] - old[i]) * cover for i in range(3))

    for _, _, (kind, data), fill, outline, width in shapes:
        if outline and width > 0:
            paint(kind, data, width, *colour(outline))
        paint(kind, data, 0, *colour(fill))
    return pixels


def png(pixels):
    size = len(pixels)
    raw = b''.join(b'\0' + bytes(int(round(c)) for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 3:
        fail('usage: make_icons.py SCENE.json OUT_DIR')
    scene, out = sys.argv[1], sys.argv[2]
    try:
        with open(scene, encoding='utf-8') as f:
            content = json.load(f)
    except (OSError, ValueError) as e:
        fail(f'cannot read {scene}: {e}')
    objects = content.get('objects', []) if isinstance(content, dict) else content
    player = find(objects, 'Player')
    if not player:
        fail(f'{scene} has no object "Player" to draw')
    shapes = shapes_of(player)
    if not shapes:
        fail(f'the object "Player" in {scene} has no shapes to draw')
    try:
        for _, _, _, fill, outline, _ in shapes:
            colour(fill)
            if outline:
                colour(outline)
    except ValueError as e:
        fail(f'{scene}: "Player": {e}')
    os.makedirs(out, exist_ok=True)
    big = render(shapes, 512, 0.62)
    small = render(shapes, 192, 0.62)
    # Masks may cut everything outside the central circle of 80 % of the width.
    maskable = render(shapes, 512, 0.5)
    for name, pixels in (('icon-192.png', small), ('icon-512.png', big), ('icon-maskable-512.png', maskable)):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(png(pixels))


if __name__ == '__main__':
    main()
