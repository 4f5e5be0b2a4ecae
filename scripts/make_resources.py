#!/usr/bin/env python3
"""Draws the framework bundle's images, GIF assets and default animations into resources/.

Everything here is our own simple artwork made from circles, rectangles and lines. Run it from
the repository root after changing a drawing; the output is committed, so builds never run it.
Needs only the Python standard library.
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

# ---------------------------------------------------------------------------------------------
# Raster drawing: a picture is a function (x, y) -> (r, g, b, a) in 0..1, sampled 4x4 per pixel.


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ellipse_ring(cx, cy, rx, ry, w):
    outer, inner = ellipse(cx, cy, rx + w / 2, ry + w / 2), ellipse(cx, cy, rx - w / 2, ry - w / 2)
    return lambda x, y: outer(x, y) and not inner(x, y)


def rect(x0, y0, x1, y1, radius=0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def segment(ax, ay, bx, by, w):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= w / 2
    return inside


def polyline(points, w):
    parts = [segment(*points[i], *points[i + 1], w) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[-1:] + points[:-1]):
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def dotted_outline(x0, y0, x1, y1, radius, dot, spacing):
    """Round dots of radius `dot` evenly spaced, about `spacing` apart, along the border of a
    rounded rectangle; a dot sits at the start of every straight side."""
    sides = [(x1 - x0 - 2 * radius), (y1 - y0 - 2 * radius)] * 2
    arc = math.pi * radius / 2
    perimeter = sum(sides) + 4 * arc
    count = max(4, round(perimeter / spacing))
    step = perimeter / count

    def point(s):
        # Clockwise from the top side's start; each side is followed by its corner's quarter arc.
        starts = [(x0 + radius, y0), (x1, y0 + radius), (x1 - radius, y1), (x0, y1 - radius)]
        directions = [(1, 0), (0, 1), (-1, 0), (0, -1)]
        centres = [(x1 - radius, y0 + radius), (x1 - radius, y1 - radius), (x0 + radius, y1 - radius),
                   (x0 + radius, y0 + radius)]
        for i in range(4):
            if s <= sides[i]:
                return starts[i][0] + directions[i][0] * s, starts[i][1] + directions[i][1] * s
            s -= sides[i]
            if s <= arc:
                angle = -math.pi / 2 + i * math.pi / 2 + s / radius
                return centres[i][0] + radius * math.cos(angle), centres[i][1] + radius * math.sin(angle)
            s -= arc
        return starts[0]

    # Dots bucketed by cell, so that each sample looks only at the dots near it.
    cell = spacing
    buckets = {}
    for k in range(count):
        cx, cy = point(k * step)
        buckets.setdefault((int(cx // cell), int(cy // cell)), []).append((cx, cy))

    def inside(x, y):
        i, j = int(x // cell), int(y // cell)
        return any((x - cx) ** 2 + (y - cy) ** 2 <= dot * dot
                   for di in (-1, 0, 1) for dj in (-1, 0, 1) for cx, cy in buckets.get((i + di, j + dj), ()))
    return inside


def layers(*items):
    """items: (shape, rgba) pairs, later ones on top."""
    def paint(x, y):
        out = (0.0, 0.0, 0.0, 0.0)
        for shape, colour in items:
            if shape(x, y):
                out = colour
        return out
    return paint


def render(paint, w, h, ss=4):
    rows = []
    for j in range(h):
        row = bytearray()
        for i in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(ss):
                for si in range(ss):
                    r, g, b, a = paint(i + (si + 0.5) / ss, j + (sj + 0.5) / ss)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = ss * ss
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes(round(c / acc[3] * 255) for c in acc[:3]) + bytes([round(alpha * 255)])
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def write_png(path, rows, w, h):
    raw = b"".join(b"\0" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def image(name, paint, w, h):
    write_png(os.path.join(ROOT, "images", name + ".png"), render(paint, w, h), w, h)


BLACK = (0, 0, 0, 1)
WHITE = (1, 1, 1, 1)
ORANGE = (0.92, 0.37, 0.16, 1)
GREY = (0.53, 0.53, 0.53, 1)
CARD = (0.85, 0.87, 0.92, 1)
INK = (0.25, 0.3, 0.4, 1)


def draw_images():
    # Template images: only the shape counts, the views tint them.
    image("KAVRI_Search_Icon", layers((ring(8.5, 8.5, 6, 2.2), BLACK), (segment(13, 13, 18.5, 18.5, 2.6), BLACK)), 20, 20)
    image("KAVRI_Cross", layers((segment(4, 4, 16, 16, 2.6), BLACK), (segment(16, 4, 4, 16, 2.6), BLACK)), 20, 20)
    image("icon-checkbox-empty", layers((rect(2, 2, 22, 22, 4), BLACK), (rect(4, 4, 20, 20, 2.5), (0, 0, 0, 0))), 24, 24)
    image("icon-checkbox-checked", layers((rect(2, 2, 22, 22, 4), BLACK),
                                          (polyline([(6.5, 12.5), (10.5, 16.5), (17.5, 8)], 2.6), (0, 0, 0, 0))), 24, 24)
    image("KAVRI_DropDown_Arrow", layers((polyline([(4, 7), (10, 13), (16, 7)], 2.6), BLACK)), 20, 20)
    # The back chevron of the face-liveness session's cancel button.
    image("single_chevron_left_black", layers((polyline([(13, 4), (7, 10), (13, 16)], 2.6), BLACK)), 20, 20)
    image("KAVRI_Forward_Arrow", layers((polyline([(7, 4), (13, 10), (7, 16)], 2.6), BLACK)), 20, 20)
    image("KAVRI_Warning", layers((ring(12, 12, 10, 2.2), BLACK), (segment(12, 6.5, 12, 13.5, 2.6), BLACK),
                                  (circle(12, 17.5, 1.5), BLACK)), 24, 24)
    image("KAVRI_Confirmation3", layers((polyline([(3, 8.5), (6.5, 12), (13, 4.5)], 2.4), WHITE)), 16, 16)
    image("KAVRI_Confirmation", layers((circle(16, 16, 15), BLACK),
                                       (polyline([(9, 16.5), (14, 21.5), (23.5, 11)], 3.2), (0, 0, 0, 0))), 32, 32)
    image("KAVRI_Liveness_Left", layers((polyline([(26, 8), (12, 24), (26, 40)], 5), BLACK)), 40, 48)
    image("KAVRI_Liveness_Right", layers((polyline([(14, 8), (28, 24), (14, 40)], 5), BLACK)), 40, 48)
    image("KAVRI_User_Oval", layers((ellipse_ring(100, 130, 85, 115, 4), BLACK)), 200, 260)
    image("KAVRI_User_Oval_Success", layers((ellipse_ring(100, 130, 85, 115, 8), BLACK)), 200, 260)
    image("kavri_ic_face_oval_no_padding", layers((ellipse_ring(100, 130, 98, 128, 4), BLACK)), 200, 260)
    # The torch button's two faces, white over the camera picture; off strikes the bolt through.
    bolt = polygon([(27, 4), (11, 27), (22, 27), (18, 44), (37, 19), (26, 19), (31, 4)])
    image("Kavri_flashOn", layers((bolt, WHITE)), 48, 48)
    image("Kavri_flashOff", layers((bolt, WHITE), (segment(8, 8, 40, 40, 7.5), (0, 0, 0, 0)),
                                   (segment(8, 8, 40, 40, 3), WHITE)), 48, 48)
    # The older capture screens' still shutter: a ring around a disc, tinted by the view.
    image("Camera_Capture", layers((ring(36, 36, 32, 4), BLACK), (circle(36, 36, 25), BLACK)), 72, 72)
    # The document frames' dotted guide, laid over the camera picture and tinted by the view. It
    # has the card's shape (9 wide for 7 high) and is stretched to the frame it is given.
    image("document_lines_new_test", layers((dotted_outline(4, 4, 356, 276, 26, 3, 13), BLACK)), 360, 280)
    for step in range(1, 5):
        dots = [(circle(6 + 12 * i, 6, 4 if i == step - 1 else 2.5), BLACK) for i in range(4)]
        image("KAVRI_PROGRESS_%d" % step, layers(*dots), 48, 12)
    # Full-colour pictures of an ideal card, front and back.
    front = layers((rect(2, 2, 318, 198, 14), CARD), (rect(20, 40, 100, 150, 8), GREY),
                   *[(rect(120, 50 + 22 * i, 290 - 30 * (i % 2), 60 + 22 * i, 4), INK) for i in range(5)])
    back = layers((rect(2, 2, 318, 198, 14), CARD), (rect(2, 30, 318, 60), INK),
                  *[(rect(20, 130 + 18 * i, 300, 140 + 18 * i, 3), GREY) for i in range(3)])
    image("img_card_front_side", front, 320, 200)
    image("img_card_back_side", back, 320, 200)


def stripes(colours, vertical, w=32, h=24):
    """A flag of equal stripes with softly rounded corners."""
    n = len(colours)
    band = (w if vertical else h) / n
    frame = rect(0.5, 0.5, w - 0.5, h - 0.5, 3)

    def stripe(i):
        lo, hi = i * band, (i + 1) * band
        return lambda x, y: lo <= (x if vertical else y) <= hi and frame(x, y)

    items = [(stripe(i), colour) for i, colour in enumerate(colours)]
    return layers(*items)


def draw_selection_images():
    # Flags of the country lists, drawn in their own colours (shown untinted).
    red, white, black = (0.85, 0.1, 0.15, 1), (0.97, 0.97, 0.97, 1), (0.08, 0.08, 0.08, 1)
    gold, blue, green = (1.0, 0.8, 0.0, 1), (0.0, 0.2, 0.6, 1), (0.0, 0.55, 0.27, 1)
    flags = {"at": ([red, white, red], False), "be": ([black, gold, red], True), "de": ([black, red, gold], False),
             "fr": ([blue, white, red], True), "it": ([green, white, red], True), "nl": ([red, white, blue], False),
             "pl": ([white, red], False), "ie": ([green, white, (1.0, 0.5, 0.1, 1)], True)}
    for code, (colours, vertical) in flags.items():
        image("country_" + code, stripes(colours, vertical), 32, 24)
    # Document-type icons and the group arrows, in ink (shown untinted).
    image("icon-passport", layers((rect(5, 2, 19, 22, 2), INK), (ring(12, 10, 3.6, 1.4), WHITE),
                                  (segment(8, 17.5, 16, 17.5, 1.4), WHITE)), 24, 24)
    image("icon-drivecars", layers((rect(3, 11, 21, 18, 3), INK), (polygon([(6, 11), (8, 6), (16, 6), (18, 11)]), INK),
                                   (circle(7.5, 18, 2.5), INK), (circle(16.5, 18, 2.5), INK),
                                   (rect(8.5, 7.5, 15.5, 10.5, 1), WHITE)), 24, 24)
    image("icon-residencepermit", layers((rect(2, 5, 22, 19, 2.5), INK), (polygon([(6, 12), (9, 9), (12, 12)]), WHITE),
                                         (rect(7, 12, 11, 15.5), WHITE), (segment(14, 10, 19, 10, 1.4), WHITE),
                                         (segment(14, 14, 19, 14, 1.4), WHITE)), 24, 24)
    image("icon-iddoc", layers((rect(2, 5, 22, 19, 2.5), INK), (circle(8, 10.5, 2.2), WHITE),
                               (ellipse(8, 16, 3.5, 2), WHITE), (segment(13.5, 10, 19, 10, 1.4), WHITE),
                               (segment(13.5, 14, 19, 14, 1.4), WHITE)), 24, 24)
    image("arrow-right", layers((polyline([(6, 3), (11, 8), (6, 13)], 1.8), GREY)), 16, 16)
    image("arrow-down", layers((polyline([(3, 6), (8, 11), (13, 6)], 1.8), GREY)), 16, 16)
    # Template: the views tint it.
    image("edit_field", layers((polygon([(4, 13), (13, 4), (16, 7), (7, 16), (3.5, 16.5)]), BLACK),
                               (segment(14.5, 2.5, 17.5, 5.5, 2), BLACK)), 20, 20)


# ---------------------------------------------------------------------------------------------
# GIF: a global palette of at most 256 colours, one image per frame, literal LZW codes with a
# clear code before the table would widen (so every code stays 9 bits).


def quantise(rows, w, h, background):
    """RGBA rows over an opaque background -> palette indices."""
    palette, index = [], {}
    pixels = []
    for row in rows:
        for i in range(w):
            r, g, b, a = row[4 * i:4 * i + 4]
            mix = tuple(round((c * a + bg * (255 - a)) / 255) for c, bg in zip((r, g, b), background))
            mix = tuple((c // 16) * 17 for c in mix)  # 16 levels per channel keeps the palette small
            if mix not in index:
                index[mix] = len(palette)
                palette.append(mix)
            pixels.append(index[mix])
    return palette, pixels


def lzw(pixels):
    clear, end, width = 256, 257, 9
    codes, emitted = [clear], 0
    for p in pixels:
        if emitted == 254:
            codes.append(clear)
            emitted = 0
        codes.append(p)
        emitted += 1
    codes.append(end)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes([8]) + bytes(blocks) + b"\0"


def write_gif(path, frames, w, h, background=(255, 255, 255)):
    """frames: list of (paint, delay in hundredths of a second)."""
    rendered = [quantise(render(paint, w, h, ss=3), w, h, background) for paint, _ in frames]
    palette, lookup = [], {}
    for pal, _ in rendered:
        for colour in pal:
            if colour not in lookup:
                lookup[colour] = len(palette)
                palette.append(colour)
    assert len(palette) <= 256, "too many colours"
    palette += [(0, 0, 0)] * (256 - len(palette))
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
    data += b"".join(bytes(c) for c in palette)
    data += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for (pal, pixels), (_, delay) in zip(rendered, frames):
        data += b"\x21\xf9\x04\x04" + struct.pack("<H", delay) + b"\0\0"
        data += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data += lzw([lookup[pal[p]] for p in pixels])
    data += b"\x3b"
    with open(path, "wb") as f:
        f.write(data)


def draw_gifs():
    def hand_with_card(tilt):
        dx = 12 * tilt
        card = rect(28 + dx, 20 - abs(dx) / 3, 92 + dx, 62 + abs(dx) / 3, 5)
        return layers((card, ORANGE), (rect(36 + dx, 30, 52 + dx, 50, 3), WHITE),
                      (ellipse(60, 84, 26, 16), (0.96, 0.8, 0.68, 1)), (rect(48, 66, 58, 86, 5), (0.96, 0.8, 0.68, 1)))

    write_gif(os.path.join(ROOT, "assets", "kavri_ic_hand_with_card_small.gif"),
              [(hand_with_card(t), 20) for t in (-1, -0.5, 0, 0.5, 1, 0.5, 0, -0.5)], 120, 100)

    def head(turn):
        dx = 14 * turn
        return layers((ellipse(60, 55, 32, 40), ORANGE), (circle(48 + dx, 48, 4), WHITE), (circle(72 + dx, 48, 4), WHITE),
                      (segment(60 + dx, 52, 60 + 1.3 * dx, 64, 3), WHITE), (segment(50 + dx, 75, 70 + dx, 75, 3), WHITE))

    write_gif(os.path.join(ROOT, "assets", "kavri_ic_head_small.gif"),
              [(head(0), 40), (head(-1), 60), (head(0), 40), (head(1), 60)], 120, 110)


# ---------------------------------------------------------------------------------------------
# Lottie documents. Fills are named "Fill 1" and strokes "Stroke 1", so key paths such as
# "**.Color" or "highlightedState.**.Fill 1.Color" reach them.

L_ORANGE = [0.922, 0.373, 0.157, 1]
L_DARK = [0.706, 0.314, 0.118, 1]
L_WHITE = [1, 1, 1, 1]
L_GREY = [0.725, 0.725, 0.725, 1]
L_INK = [0.25, 0.3, 0.4, 1]
L_CARD = [0.85, 0.87, 0.92, 1]
L_RED = [0.82, 0.04, 0.2, 1]
L_SKIN = [0.96, 0.8, 0.68, 1]


def static(v):
    return {"a": 0, "k": v}


def anim(keys):
    frames = []
    for i, (t, v) in enumerate(keys):
        k = {"t": t, "s": v if isinstance(v, list) else [v]}
        if i < len(keys) - 1:
            dim = len(k["s"])
            k["i"] = {"x": [0.4] * dim, "y": [1] * dim}
            k["o"] = {"x": [0.6] * dim, "y": [0] * dim}
        frames.append(k)
    return {"a": 1, "k": frames}


def prop(v):
    return v if isinstance(v, dict) else static(v)


def transform(p=(0, 0), s=100, r=0, o=100):
    scale = s if isinstance(s, dict) else static([s, s])
    return {"ty": "tr", "nm": "Transform", "p": prop(list(p) if not isinstance(p, dict) else p), "a": static([0, 0]),
            "s": scale, "r": prop(r), "o": prop(o), "sk": static(0), "sa": static(0)}


def el(w, h, p=(0, 0)):
    return {"ty": "el", "nm": "Ellipse Path 1", "d": 1, "p": static(list(p)), "s": static([w, h])}


def rc(w, h, p=(0, 0), r=0):
    return {"ty": "rc", "nm": "Rectangle Path 1", "d": 1, "p": static(list(p)), "s": static([w, h]), "r": static(r)}


def path(points, closed=False):
    n = len(points)
    return {"ty": "sh", "nm": "Path 1", "d": 1,
            "ks": static({"i": [[0, 0]] * n, "o": [[0, 0]] * n, "v": [list(p) for p in points], "c": closed})}


def fill(c):
    return {"ty": "fl", "nm": "Fill 1", "c": static(c), "o": static(100), "r": 1}


def stroke(c, w):
    return {"ty": "st", "nm": "Stroke 1", "c": static(c), "o": static(100), "w": static(w), "lc": 2, "lj": 2, "ml": 4}


def trim(end):
    return {"ty": "tm", "nm": "Trim Paths 1", "s": static(0), "e": prop(end), "o": static(0), "m": 1}


def group(name, items, **tr):
    return {"ty": "gr", "nm": name, "it": items + [transform(**tr)]}


def layer(name, shapes, op, p=(0, 0), s=100, r=0, o=100):
    scale = s if isinstance(s, dict) else static([s, s, 100])
    return {"ddd": 0, "ind": 0, "ty": 4, "nm": name, "sr": 1, "ao": 0, "ip": 0, "op": op, "st": 0, "bm": 0,
            "ks": {"o": prop(o), "r": prop(r), "p": prop(list(p) + [0] if not isinstance(p, dict) else p),
                   "a": static([0, 0, 0]), "s": scale},
            "shapes": shapes}


def document(name, size, op, layer_list, markers=()):
    """A Lottie document of `size` (a side, or a (width, height) pair)."""
    width, height = size if isinstance(size, tuple) else (size, size)
    for i, item in enumerate(layer_list):
        item["ind"] = i + 1
    doc = {"v": "5.7.4", "fr": 30, "ip": 0, "op": op, "w": width, "h": height, "nm": name, "ddd": 0, "assets": [],
           "layers": layer_list, "markers": [{"tm": t, "cm": n, "dr": 0} for n, t in markers]}
    with open(os.path.join(ROOT, "animations", name + ".json"), "w") as f:
        json.dump(doc, f, separators=(",", ":"))


def card(kind):
    """Groups of a document seen from the front: card front, card back or paper."""
    if kind == "front":
        lines = [group("Line %d" % i, [rc(70 - 16 * (i % 2), 7, (22, -22 + 15 * i), 3), fill(L_INK)]) for i in range(4)]
        return lines + [group("Photo", [rc(44, 56, (-38, 0), 6), fill(L_GREY)]),
                        group("Card", [rc(150, 96, r=10), fill(L_CARD), stroke(L_ORANGE, 3)])]
    if kind == "back":
        lines = [group("Line %d" % i, [rc(120, 6, (0, 12 + 13 * i), 3), fill(L_GREY)]) for i in range(3)]
        return lines + [group("Stripe", [rc(150, 18, (0, -24)), fill(L_INK)]),
                        group("Card", [rc(150, 96, r=10), fill(L_CARD), stroke(L_ORANGE, 3)])]
    lines = [group("Line %d" % i, [rc(80, 6, (0, -40 + 16 * i), 3), fill(L_GREY)]) for i in range(6)]
    return lines + [group("Paper", [rc(110, 140, r=4), fill(L_WHITE), stroke(L_ORANGE, 3)])]


def draw_animations():
    # Loading: an arc running round a faint ring.
    document("loading", 200, 60, [
        layer("Arc", [group("Arc", [el(120, 120), stroke(L_ORANGE, 12), trim(anim([(0, 10), (30, 60), (60, 10)]))])],
              60, p=(100, 100), r=anim([(0, 0), (60, 360)])),
        layer("Track", [group("Track", [el(120, 120), stroke(L_GREY, 12)])], 60, p=(100, 100), o=40)])
    # Check mark: a disc grows, then the tick is drawn.
    tick = [(-30, 2), (-8, 24), (34, -20)]
    document("checkmark", 200, 45, [
        layer("Tick", [group("Tick", [path(tick), stroke(L_WHITE, 12), trim(anim([(10, 0), (30, 100)]))])], 45,
              p=(100, 100)),
        layer("Disc", [group("Disc", [el(150, 150), fill(L_ORANGE)])], 45, p=(100, 100),
              s=anim([(0, [0, 0, 100]), (12, [110, 110, 100]), (18, [100, 100, 100])]))])
    document("aim_finish_screen", 300, 60, [
        layer("Tick", [group("Tick", [path(tick), stroke(L_WHITE, 14), trim(anim([(15, 0), (35, 100)]))])], 60,
              p=(150, 150), s=150),
        layer("Disc", [group("Disc", [el(180, 180), fill(L_ORANGE)])], 60, p=(150, 150),
              s=anim([(0, [0, 0, 100]), (15, [100, 100, 100])])),
        layer("Halo", [group("Halo", [el(240, 240), stroke(L_ORANGE, 4)])], 60, p=(150, 150),
              o=anim([(10, 0), (30, 100), (60, 0)]))])
    document("checkbox_green_btn", 100, 30, [
        layer("Tick", [group("Tick", [path([(-18, 0), (-5, 13), (20, -14)]), stroke(L_WHITE, 8),
                                      trim(anim([(8, 0), (24, 100)]))])], 30, p=(50, 50)),
        layer("Box", [group("Box", [rc(70, 70, r=8), fill([0.435, 0.804, 0.059, 1])])], 30, p=(50, 50))])
    # Document instructions: the card slides in and a scan line passes over it. The screens place
    # each animation by where its card lies in the frame (the card's size and its distance from the
    # frame's top and right edges, in the frame's units), so every card is drawn exactly there.
    def placed(frame, card_size, top, right):
        """The centre and the scale (percent) of the drawn 150-unit card for that place."""
        centre = (frame[0] - right - card_size[0] / 2, top + card_size[1] / 2)
        return centre, 100 * card_size[0] / 150

    for name, kind, right in (("cardFRONT", "front", 104), ("cardBACK", "back", 86)):
        (cx, cy), scale = placed((670, 444), (222, 140), 77, right)
        scan = layer("Scan", [group("Scan", [rc(226, 5), fill(L_ORANGE)])], 90,
                     p=anim([(20, [cx, cy - 64, 0]), (70, [cx, cy + 64, 0])]),
                     o=anim([(15, 0), (20, 100), (70, 100), (75, 0)]))
        document(name, (670, 444), 90, [scan, layer("Card", card(kind), 90, s=scale,
                                                    p=anim([(0, [-150, cy, 0]), (18, [cx, cy, 0])]))])
    document("iddoc_intro", 300, 60, [layer("Card", card("front"), 60, p=(150, 150),
                                            s=anim([(0, [90, 90, 100]), (30, [100, 100, 100]), (60, [90, 90, 100])]))])
    # The back of a paper document: its frame holds a 446 x 332 place centred in the square hole;
    # the upright sheet (110 x 140 units) fills that place's height, centred in it.
    (px, py), _ = placed((670, 670), (446, 332), 144, 54)
    document("paper_ID_outside", (670, 670), 60, [layer("Paper", card("paper"), 60, p=(px, py), s=100 * 332 / 140,
                                                        r=anim([(0, -2), (30, 2), (60, -2)]))])
    document("DL_ZOOM", 300, 60, [layer("Card", card("front"), 60, p=(150, 150),
                                        s=anim([(0, [60, 60, 100]), (40, [140, 140, 100]), (60, [140, 140, 100])]))])
    for name, badge in (("Utility_BILL", [path([(6, -12), (-6, 2), (4, 2), (-4, 14)]), stroke(L_ORANGE, 4)]),
                        ("BANK_DOC_nocopy", [path([(-12, 10), (-12, -4), (0, -12), (12, -4), (12, 10)], True),
                                             stroke(L_ORANGE, 4)])):
        document(name, 300, 60, [layer("Badge", [group("Badge", badge)], 60, p=(190, 205),
                                       s=anim([(0, [100, 100, 100]), (30, [120, 120, 100]), (60, [100, 100, 100])])),
                                 layer("Paper", card("paper"), 60, p=(150, 150))])
    (sx, sy), scale = placed((670, 444), (405, 260), 64, 125)
    document("security_feature_instruction", (670, 444), 90, [
        layer("Shine", [group("Shine", [el(100, 100), fill([0.255, 0.765, 0.804, 1])])], 90,
              p=anim([(0, [sx - 108, sy - 27, 0]), (45, [sx + 108, sy + 27, 0]), (90, [sx - 108, sy - 27, 0])]), o=70),
        layer("Card", card("front"), 90, p=(sx, sy), s=scale, r=anim([(0, -4), (45, 4), (90, -4)]))])
    # Lighting: a sun whose rays turn.
    rays = [group("Ray %d" % i, [path([(0, -58), (0, -78)]), stroke(L_ORANGE, 8)], r=45 * i) for i in range(8)]
    document("lighting_intro", 200, 90, [layer("Rays", rays, 90, p=(100, 100), r=anim([(0, 0), (90, 90)])),
                                         layer("Sun", [group("Sun", [el(80, 80), fill(L_ORANGE)])], 90, p=(100, 100))])

    def face(eyes_dx=None):
        eyes = eyes_dx or static([0, 0])
        return [group("Eyes", [el(12, 12, (-18, -12)), el(12, 12, (18, -12)), fill(L_INK)], p=eyes),
                group("Mouth", [path([(-16, 24), (0, 32), (16, 24)]), stroke(L_INK, 5)], p=eyes),
                group("Head", [el(110, 140), fill(L_SKIN)])]

    document("selfie_intro", 300, 60, [
        layer("Face", face(), 60, p=(150, 140), s=60),
        layer("Phone", [group("Phone", [rc(130, 220, r=18), stroke(L_ORANGE, 8)])], 60, p=(150, 150),
              r=anim([(0, -6), (30, 6), (60, -6)]))])
    document("selfie_instruction", 300, 60, [
        layer("Frame", [group("Frame", [el(170, 210), stroke(L_ORANGE, 6)])], 60, p=(150, 150),
              s=anim([(0, [100, 100, 100]), (30, [108, 108, 100]), (60, [100, 100, 100])])),
        layer("Face", face(), 60, p=(150, 150))])
    turn = anim([(0, [0, 0]), (20, [-22, 0]), (45, [-22, 0]), (65, [22, 0]), (90, [22, 0]), (110, [0, 0])])
    document("liveness_head_instruction", 300, 110, [
        layer("Face", face(turn), 110, p=(150, 150)),
        layer("Frame", [group("Frame", [el(170, 210), stroke(L_ORANGE, 6)])], 110, p=(150, 150))])
    document("right_arrow", 200, 40, [layer("Arrow", [group("Arrow", [path([(-20, -40), (20, 0), (-20, 40)]),
                                                                       stroke(L_ORANGE, 14)])], 40,
                                            p=anim([(0, [80, 100, 0]), (30, [130, 100, 0])]),
                                            o=anim([(0, 0), (10, 100), (30, 100), (40, 0)]))])
    document("liveness_dot", 100, 40, [layer("Dot", [group("Dot", [el(30, 30), fill(L_ORANGE)])], 40, p=(50, 50),
                                             s=anim([(0, [80, 80, 100]), (20, [120, 120, 100]), (40, [80, 80, 100])]))])
    octagon = [(40 * math.cos(math.radians(22.5 + 45 * i)), 40 * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)]
    document("stop_sign", 200, 30, [
        layer("Bar", [group("Bar", [rc(80, 16, r=4), fill(L_WHITE)])], 30, p=(100, 100)),
        layer("Sign", [group("Sign", [path([(2.2 * x, 2.2 * y) for x, y in octagon], True), fill(L_RED)])], 30, p=(100, 100),
              s=anim([(0, [0, 0, 100]), (12, [110, 110, 100]), (18, [100, 100, 100])]))])

    # Buttons: one top-level layer per control state and a press animation between markers.
    markers = (("touchDownStart", 0), ("touchDownEnd", 10), ("touchUpEnd", 20), ("touchUpCancel", 30))
    press = anim([(0, [100, 100, 100]), (10, [88, 88, 100]), (20, [100, 100, 100]), (30, [100, 100, 100])])

    def button(name, icon):
        looks = (("normalState", L_ORANGE, L_WHITE), ("highlightedState", L_DARK, L_WHITE),
                 ("disabledState", L_GREY, L_WHITE))
        document(name, 100, 31, [layer(state, icon(main, accent), 31, p=(50, 50), s=dict(press))
                                 for state, main, accent in looks], markers)

    button("close_X_btn", lambda c, _: [group("X", [path([(-18, -18), (18, 18)]), path([(18, -18), (-18, 18)]),
                                                    stroke(c, 7)])])
    button("take_selfie_btn", lambda c, a: [group("Inner", [el(66, 66), fill(c)]), group("Ring", [el(86, 86), stroke(a, 5)])])
    button("retake_photo_btn", lambda c, a: [
        group("Arrow", [path([(22, -22), (26, -4), (8, -8)]), stroke(a, 6)]),
        group("Circle", [el(48, 48), stroke(a, 6), trim(80)]), group("Disc", [el(86, 86), fill(c)])])
    button("flashlight_icon", lambda c, _: [
        group("Bolt", [path([(6, -30), (-14, 4), (2, 4), (-6, 30), (14, -6), (-2, -6)], True), fill(c)])])


def write_json(name, content):
    with open(os.path.join(ROOT, name), "w") as f:
        json.dump(content, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    for folder in ("images", "assets", "animations"):
        os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
    draw_images()
    draw_selection_images()
    draw_gifs()
    draw_animations()
