#!/usr/bin/env python3
"""Draws Slantwell's bed scene as SVG and renders every picture at densities 1, 2 and 3.

Every picture is drawn in design pixels (the 600 x 400 space of resources/art.json) and its SVG
gets the viewBox of its own layout rectangle, so the drawing agrees with the layout points by
construction. rsvg-convert then renders each SVG at exactly round(width x d) x round(height x d).

Usage: tools/art/make_art.py            writes tools/art/svg/*.svg and resources/images/*.png
       tools/art/make_art.py --svg-only writes only the SVG sources
"""

import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SVG_DIR = os.path.join(HERE, "svg")
PNG_DIR = os.path.join(ROOT, "resources", "images")

with open(os.path.join(ROOT, "resources", "art.json")) as f:
    ART = json.load(f)
L = ART["layout"]
DESIGN = (ART["design"]["width"], ART["design"]["height"])


def pt(name):
    return (L[name][0], L[name][1])


# ---------------------------------------------------------------------------------------------
# Palette: the kit's colours, a mint room and a red wheel.
INK = "#1f1d1b"
BODY = "#2a2724"
EDGE = "#4a453f"
PAPER = "#f2e9dc"
MUTED = "#9a918a"
ACCENT = "#ff7a3d"
ACCENT_DARK = "#8a4a2a"
GREEN = "#7ed07e"
AMBER = "#ffc857"
MINT = "#8fdcbc"
MINT_DARK = "#2f5a4a"

OUT = BODY            # every outline
LW = 1.4              # main outline weight, design pixels
LW_FINE = 0.9         # detail lines

WALL = "#a9e6cd"
WALL_LOW = MINT
WALL_RAIL = "#6fc3a2"
FLOOR = "#e9dfd0"
FLOOR_FAR = "#ddd1bf"
FLOOR_LINE = "#d3c5b0"
METAL = "#dcd7d0"
METAL_SHADE = "#b3aca4"
METAL_LIGHT = "#f8f5f0"
BOARD = "#f6efe4"
BOARD_SHADE = "#e0d3c1"
BOARD_INSET = "#f9d98a"
MATTRESS = "#eef3f1"
MATTRESS_SHADE = "#cfdcd7"
PILLOW = "#fffdf8"
PILLOW_SHADE = "#e7e1d6"
BLANKET = AMBER
BLANKET_SHADE = "#f0ab3c"
BLANKET_STRIPE = ACCENT
RED = "#e4483b"
RED_DARK = "#a8322a"
RED_LIGHT = "#ff8a70"
SKIN = "#f6c6a0"
SKIN_SHADE = "#e6a47f"
CHEEK = "#f59283"
HAIR = ACCENT_DARK
GOWN = "#7fc7d9"


# ---------------------------------------------------------------------------------------------
# SVG helpers.
def f(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


def pts(points):
    return " ".join(f(x) + "," + f(y) for x, y in points)


def poly(points, fill, stroke=OUT, width=LW, extra=""):
    s = 'stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, f(width)) if stroke else 'stroke="none"'
    return '<polygon points="%s" fill="%s" %s %s/>' % (pts(points), fill, s, extra)


def path(d, fill="none", stroke=OUT, width=LW, extra=""):
    s = ('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, f(width))
         if stroke else 'stroke="none"')
    return '<path d="%s" fill="%s" %s %s/>' % (d, fill, s, extra)


def line(a, b, stroke=OUT, width=LW, extra=""):
    return ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="round" %s/>'
            % (f(a[0]), f(a[1]), f(b[0]), f(b[1]), stroke, f(width), extra))


def circle(c, r, fill, stroke=OUT, width=LW, extra=""):
    s = 'stroke="%s" stroke-width="%s"' % (stroke, f(width)) if stroke else 'stroke="none"'
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" %s %s/>' % (f(c[0]), f(c[1]), f(r), fill, s, extra)


def ellipse(c, rx, ry, fill, stroke=OUT, width=LW, rot=0.0, extra=""):
    s = 'stroke="%s" stroke-width="%s"' % (stroke, f(width)) if stroke else 'stroke="none"'
    t = ' transform="rotate(%s %s %s)"' % (f(rot), f(c[0]), f(c[1])) if rot else ""
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" %s%s %s/>'
            % (f(c[0]), f(c[1]), f(rx), f(ry), fill, s, t, extra))


def smooth_closed(points):
    """A closed Catmull-Rom curve through the points, as SVG path data."""
    n = len(points)
    d = "M%s,%s" % (f(points[0][0]), f(points[0][1]))
    for i in range(n):
        p0, p1, p2, p3 = points[(i - 1) % n], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += " C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1]))
    return d + " Z"


def smooth_open(points):
    n = len(points)
    d = "M%s,%s" % (f(points[0][0]), f(points[0][1]))
    for i in range(n - 1):
        p0, p1, p2 = points[max(i - 1, 0)], points[i], points[i + 1]
        p3 = points[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += " C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1]))
    return d


def rounded_rect(x, y, w, h, r, fill, stroke=OUT, width=LW, extra=""):
    s = 'stroke="%s" stroke-width="%s"' % (stroke, f(width)) if stroke else 'stroke="none"'
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" %s %s/>'
            % (f(x), f(y), f(w), f(h), f(r), fill, s, extra))


def svg_doc(rect, body, defs=""):
    x, y, w, h = rect
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s %s %s %s" '
            'preserveAspectRatio="none">\n<defs>%s</defs>\n%s\n</svg>\n'
            % (f(w), f(h), f(x), f(y), f(w), f(h), defs, body))


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def rot(p, c, deg):
    a = math.radians(deg)
    dx, dy = p[0] - c[0], p[1] - c[1]
    return (c[0] + dx * math.cos(a) - dy * math.sin(a), c[1] + dx * math.sin(a) + dy * math.cos(a))


# ---------------------------------------------------------------------------------------------
# The bed's own space. The frame's four corner posts end where the legs meet them, at the four
# split points: u runs from the head (0) to the foot (1), v from the near side (0) to the far
# side (1), z is the height above the post ends in design pixels at the near foot corner.
# Screen position is bilinear in u and v; heights shrink with distance as the legs do.
SPLIT_A = pt("leg0Split")   # head, near
SPLIT_B = pt("leg1Split")   # head, far
SPLIT_D = pt("leg2Split")   # foot, near
SPLIT_C = pt("leg3Split")   # foot, far
SCALE = {"A": 0.96, "B": 0.82, "D": 1.0, "C": 1.0}


def P(u, v, z=0.0):
    a = ((1 - u) * (1 - v), (1 - u) * v, u * (1 - v), u * v)
    x = a[0] * SPLIT_A[0] + a[1] * SPLIT_B[0] + a[2] * SPLIT_D[0] + a[3] * SPLIT_C[0]
    y = a[0] * SPLIT_A[1] + a[1] * SPLIT_B[1] + a[2] * SPLIT_D[1] + a[3] * SPLIT_C[1]
    s = a[0] * SCALE["A"] + a[1] * SCALE["B"] + a[2] * SCALE["D"] + a[3] * SCALE["C"]
    return (x, y - z * s)


def S(u, v):
    return ((1 - u) * (1 - v) * SCALE["A"] + (1 - u) * v * SCALE["B"]
            + u * (1 - v) * SCALE["D"] + u * v * SCALE["C"])


RAIL_Z = (30.0, 38.0)       # side rails (deck)
MATTRESS_Z = (38.0, 53.0)
HEAD_TOP = 108.0            # head posts
HEAD_PANEL = (36.0, 100.0)
FOOT_TOP = 80.0             # foot posts
FOOT_PANEL = (16.0, 74.0)
POST_W = 7.8                # half width of a post at scale 1


def post(u, v, z0, z1, cap=True):
    """A square post standing at (u, v), seen as a front face and a darker side face."""
    c0, c1 = P(u, v, z0), P(u, v, z1)
    s = S(u, v)
    w = POST_W * s
    front = [(c0[0] - w, c0[1]), (c0[0] + w * 0.45, c0[1]), (c1[0] + w * 0.45, c1[1]), (c1[0] - w, c1[1])]
    side = [(c0[0] + w * 0.45, c0[1]), (c0[0] + w, c0[1] - w * 0.25), (c1[0] + w, c1[1] - w * 0.25),
            (c1[0] + w * 0.45, c1[1])]
    out = [poly([front[0], front[1], side[1], side[2], front[2], front[3]], METAL, OUT, LW)]
    out.append(poly(side, METAL_SHADE, None))
    out.append(line(front[1], front[2], OUT, LW_FINE))
    out.append(line((front[0][0] + w * 0.35, front[0][1] - 1), (front[3][0] + w * 0.35, front[3][1] + 1),
                    METAL_LIGHT, w * 0.35))
    if cap:
        top = (c1[0] - w * 0.27, c1[1])
        out.append(ellipse((top[0], top[1] - 0.6), w * 1.05, w * 0.62, METAL, OUT, LW))
        out.append(ellipse((top[0] - w * 0.2, top[1] - 1.0), w * 0.45, w * 0.22, METAL_LIGHT, None))
    return "\n".join(out)


def band(u0, v0, u1, v1, z0, z1, fill, shade=None, stroke=OUT, width=LW):
    """A flat vertical band from (u0, v0) to (u1, v1) between heights z0 and z1."""
    q = [P(u0, v0, z0), P(u1, v1, z0), P(u1, v1, z1), P(u0, v0, z1)]
    out = [poly(q, fill, stroke, width)]
    if shade:
        a, b = P(u0, v0, z0 + (z1 - z0) * 0.3), P(u1, v1, z0 + (z1 - z0) * 0.3)
        out.append(poly([q[0], q[1], b, a], shade, None))
        out.append(poly(q, "none", stroke, width))
    return "\n".join(out)


def quad_uv(u0, u1, v0, v1, z, n=8):
    """Outline of the horizontal patch u0..u1 x v0..v1 at height z (its edges follow the bilinear map)."""
    e = [P(u0 + (u1 - u0) * i / n, v0, z) for i in range(n + 1)]
    e += [P(u1, v0 + (v1 - v0) * i / n, z) for i in range(1, n + 1)]
    e += [P(u1 - (u1 - u0) * i / n, v1, z) for i in range(1, n + 1)]
    e += [P(u0, v1 - (v1 - v0) * i / n, z) for i in range(1, n)]
    return e


# The blanket: its surface is the mattress top raised by the body beneath it. The turned-down hem
# lies across the chest at u = FOLD_U (the face layer repeats it, so that the hands can hold it).
FOLD_U = 0.2


def body_height(u, v):
    """Height of the body under the blanket above the mattress top, design pixels at scale 1."""
    if u < FOLD_U - 0.02:
        return 0.0
    profile = (14.0 * math.exp(-((u - 0.28) / 0.09) ** 2) + 10.0 * math.exp(-((u - 0.43) / 0.1) ** 2)
               + 6.0 * math.exp(-((u - 0.58) / 0.09) ** 2) + 15.0 * math.exp(-((u - 0.72) / 0.06) ** 2)
               + 6.0 * math.exp(-((u - 0.85) / 0.07) ** 2) + 17.0 * math.exp(-((u - 0.945) / 0.026) ** 2))
    across = math.exp(-((v - 0.5) / 0.24) ** 2)
    return profile * across


def blanket_z(u, v):
    return MATTRESS_Z[1] + 2.0 + body_height(u, v)


def blanket_crest(u):
    """The v at which the blanket's surface stands highest on screen (its silhouette), for u."""
    best, best_v = 1e9, 0.5
    for k in range(41):
        v = k / 40.0
        y = P(u, v, blanket_z(u, v))[1]
        if y < best:
            best, best_v = y, v
    return best_v


def blanket_hem(lift=0.0):
    """The turned-down top hem across the chest and down the near side, as SVG path data."""
    n = 16
    top = [P(FOLD_U, -0.02 + 1.02 * i / n, blanket_z(FOLD_U, -0.02 + 1.02 * i / n) + 4.5 + lift)
           for i in range(n + 1)]
    bot = [P(FOLD_U + 0.018, -0.02 + 1.02 * i / n, blanket_z(FOLD_U + 0.018, -0.02 + 1.02 * i / n) - 1.0)
           for i in range(n, -1, -1)]
    side = [P(FOLD_U + 0.03, -0.022, MATTRESS_Z[0] - 3.0), P(FOLD_U - 0.004, -0.022, MATTRESS_Z[0] - 2.0)]
    return (smooth_open(top) + " L" + " L".join(f(x) + "," + f(y) for x, y in bot[:-1]) +
            " L%s,%s L%s,%s Z" % (f(side[0][0]), f(side[0][1]), f(side[1][0]), f(side[1][1])))


def draw_hem(lift=0.0):
    out = [path(blanket_hem(lift), "#fff0c4", OUT, LW)]
    n = 16
    mid = [P(FOLD_U + 0.004, -0.02 + 1.02 * i / n, blanket_z(FOLD_U, -0.02 + 1.02 * i / n) + 1.6 + lift * 0.5)
           for i in range(n + 1)]
    out.append(path(smooth_open(mid), "none", ACCENT, 1.3))
    return "\n".join(out)


def draw_bed():
    out = []
    zr0, zr1 = RAIL_Z
    zm0, zm1 = MATTRESS_Z
    # Far side: far rail, far head post, head crossbar.
    out.append(band(0, 1, 1, 1, zr0, zr1, METAL, None))
    out.append(band(0, 0, 0, 1, 0, 6, METAL_SHADE))
    out.append(post(0, 1, 0, HEAD_TOP))
    # Head board between the head posts, its inner face towards the foot.
    hp = [P(0, 0.02, HEAD_PANEL[0]), P(0, 0.98, HEAD_PANEL[0])]
    top_pts = [P(0, 0.02 + 0.96 * i / 12, HEAD_PANEL[1] + 7 * math.sin(math.pi * i / 12)) for i in range(13)]
    out.append(poly([hp[0], hp[1]] + top_pts[::-1], BOARD, OUT, LW))
    inset = [P(0, 0.12 + 0.76 * i / 12, HEAD_PANEL[1] - 10 + 5 * math.sin(math.pi * i / 12)) for i in range(13)]
    inset_bot = [P(0, 0.88, HEAD_PANEL[0] + 22), P(0, 0.12, HEAD_PANEL[0] + 22)]
    out.append(poly(inset + inset_bot, BOARD_INSET, OUT, LW_FINE))
    out.append(path(smooth_open([P(0, 0.16 + 0.68 * i / 8, HEAD_PANEL[1] - 14 + 4 * math.sin(math.pi * i / 8))
                                  for i in range(9)]), "none", "#fff4d6", 1.6))
    # Mattress: top and near side.
    mt = quad_uv(0.01, 0.985, 0.0, 1.0, zm1)
    out.append(poly([P(0.01, 0, zm0), P(0.985, 0, zm0), P(0.985, 0, zm1), P(0.01, 0, zm1)], MATTRESS_SHADE))
    out.append(poly(mt, MATTRESS))
    # Pillow, propped against the head board.
    pil = [(150, 216), (178, 208), (206, 211), (234, 208), (266, 217), (270, 232), (268, 248), (238, 252),
           (206, 249), (176, 252), (148, 246), (145, 231)]
    out.append(path(smooth_closed(pil), PILLOW, OUT, LW))
    out.append(path(smooth_open([(156, 222), (172, 226), (186, 236)]), "none", PILLOW_SHADE, 1.3))
    out.append(path(smooth_open([(260, 223), (248, 228), (236, 239)]), "none", PILLOW_SHADE, 1.3))
    # Blanket: the drape over the near side, then the top up to its silhouette over the body.
    n = 48
    us = [FOLD_U + (0.99 - FOLD_U) * i / n for i in range(n + 1)]
    near_top = [P(u, -0.015, blanket_z(u, 0.0)) for u in us]
    hang = [P(u, -0.022, zm0 - 4 + 2.2 * math.sin(i * 0.65) * (0.4 + 0.6 * ((i // 2) % 2))) for i, u in enumerate(us)]
    out.append(path(smooth_open(near_top) + " L" + " L".join(f(x) + "," + f(y) for x, y in hang[::-1]) + " Z",
                    BLANKET_SHADE, OUT, LW))
    # a quilt's little stitched squares along the drape
    for i in range(2, n - 1, 3):
        for zz in (zm0 + 8.5, zm0 + 1.0):
            c = P(us[i] + 0.006, -0.02, zz)
            out.append('<rect x="%s" y="%s" width="2.2" height="2.2" fill="#ffe2a6" transform="rotate(45 %s %s)"/>'
                       % (f(c[0] - 1.1), f(c[1] - 1.1), f(c[0]), f(c[1])))
    for i in range(6, n, 10):
        out.append(path(smooth_open([P(us[i], -0.017, zm1), P(us[i] + 0.008, -0.021, zm0 - 2)]), "none",
                        "#e2963a", 1.2))
    crest = [P(u, blanket_crest(u), blanket_z(u, blanket_crest(u))) for u in us]
    foot = [P(0.99, v / 8.0, blanket_z(0.99, v / 8.0)) for v in range(9)]
    top_region = near_top + foot + crest[::-1]
    top_outline = (smooth_open(near_top) + " L" + " L".join(f(x) + "," + f(y) for x, y in foot) + " L" +
                   smooth_open(crest[::-1])[1:])
    out.append(path(top_outline + " Z", BLANKET, None))
    # soft light on the body's rounded top, shade on its near flank
    out.append(path(smooth_open([P(u, 0.44, blanket_z(u, 0.44) - 0.6) for u in us[2:-1]]), "none", "#ffe3a3", 2.6))
    out.append(path(smooth_open([P(u, 0.2, blanket_z(u, 0.2)) for u in us[1:-1]]), "none", "#f6b94a", 2.0))
    # two stripes across the blanket, over the front of the body and down the drape
    for su in (0.64, 0.69):
        cv = blanket_crest(su)
        st = [P(su, cv * k / 8, blanket_z(su, cv * k / 8)) for k in range(9)]
        out.append(path(smooth_open(st), "none", BLANKET_STRIPE, 2.2))
        out.append(line(P(su, -0.015, blanket_z(su, 0)), P(su + 0.004, -0.022, zm0 - 3), BLANKET_STRIPE, 2.2))
    out.append(path(top_outline, "none", OUT, LW))
    out.append(draw_hem())
    # Near side rail in front of the mattress, and the near head post.
    out.append(band(0, 0, 1, 0, zr0, zr1, METAL, None))
    out.append(line(P(0.02, 0, zr1 - 2.2), P(0.98, 0, zr1 - 2.2), METAL_LIGHT, 1.5))
    out.append(post(0, 0, 0, HEAD_TOP))
    # Drip line clip on the near head post, where the tube goes behind the bed.
    te = pt("tubeEnd")
    out.append(rounded_rect(te[0] - 1.6, te[1] - 5.5, 6.5, 9.5, 2.2, PAPER, OUT, LW_FINE))
    out.append(line((te[0] + 0.4, te[1] - 3.2), (te[0] + 3.4, te[1] - 3.2), MUTED, 0.8))
    # Foot end: crossbar, posts and the foot board with the wheel's axle boss.
    out.append(band(1, 0, 1, 1, 0, 6, METAL, METAL_SHADE))
    out.append(post(1, 1, 0, FOOT_TOP))
    fb = ([P(1, 0.03, FOOT_PANEL[0]), P(1, 0.97, FOOT_PANEL[0])] +
          [P(1, 0.97 - 0.94 * i / 12, FOOT_PANEL[1] + 5 * math.sin(math.pi * i / 12)) for i in range(13)])
    out.append(poly(fb, BOARD, OUT, LW))
    fi = ([P(1, 0.1, FOOT_PANEL[0] + 6), P(1, 0.9, FOOT_PANEL[0] + 6)] +
          [P(1, 0.9 - 0.8 * i / 12, FOOT_PANEL[1] - 7 + 3 * math.sin(math.pi * i / 12)) for i in range(13)])
    out.append(poly(fi, BOARD_SHADE, OUT, LW_FINE))
    out.append(post(1, 0, 0, FOOT_TOP))
    pv = pt("pivot")
    out.append(ellipse(pv, 10, 11.5, METAL_SHADE, OUT, LW))
    out.append(ellipse(pv, 5, 6, EDGE, OUT, LW_FINE))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
def shadow(c, rx, ry, opacity):
    return ellipse(c, rx, ry, "url(#shadow)", None, extra='opacity="%s"' % f(opacity))


def draw_panel():
    W, H = DESIGN
    floor_y = 292.0
    out = []
    # Wall, wainscot and the rail between them.
    out.append('<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (W, H, WALL))
    out.append('<rect x="0" y="196" width="%d" height="%s" fill="%s"/>' % (W, f(floor_y - 196), WALL_LOW))
    out.append('<rect x="0" y="190" width="%d" height="7" fill="%s"/>' % (W, WALL_RAIL))
    out.append(line((0, 190.5), (W, 190.5), MINT_DARK, 0.8, 'opacity="0.35"'))
    # soft vertical wallpaper stripes
    for i in range(0, 32):
        x = i * 20 + 6
        out.append('<rect x="%s" y="0" width="7" height="190" fill="#b7ecd6" opacity="0.55"/>' % f(x))
    # Floor, with boards running towards the far end of the bed.
    out.append('<rect x="0" y="%s" width="%d" height="%s" fill="%s"/>' % (f(floor_y), W, f(H - floor_y), FLOOR))
    out.append('<rect x="0" y="%s" width="%d" height="%s" fill="url(#floorfade)"/>'
               % (f(floor_y), W, f(H - floor_y)))
    vp = (16.0, 268.0)
    for k in range(0, 13):
        ang = math.radians(12 + k * 6.5)
        far = (vp[0] + math.cos(ang) * 40, vp[1] + math.sin(ang) * 40)
        end = (vp[0] + math.cos(ang) * 1200, vp[1] + math.sin(ang) * 1200)
        # clip to floor
        if end[1] <= floor_y:
            continue
        t = (floor_y - vp[1]) / (end[1] - vp[1])
        start = lerp(vp, end, t) if t > 0 else far
        out.append(line(start, end, FLOOR_LINE, 0.9))
    # baseboard
    out.append('<rect x="0" y="%s" width="%d" height="6" fill="#f6f1ea"/>' % (f(floor_y - 6), W))
    out.append(line((0, floor_y - 6), (W, floor_y - 6), MINT_DARK, 0.8, 'opacity="0.45"'))
    out.append(line((0, floor_y), (W, floor_y), "#cbbda8", 1.0))
    # Window with curtains.
    wx, wy, ww, wh = 214, 28, 132, 104
    out.append(rounded_rect(wx - 4, wy - 4, ww + 8, wh + 8, 5, "#f8f4ec", OUT, LW))
    out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="url(#sky)"/>' % (wx, wy, ww, wh))
    out.append(circle((wx + 96, wy + 30), 11, "#ffe3a0", None))
    out.append(circle((wx + 96, wy + 30), 8, AMBER, None))
    out.append(path(smooth_closed([(wx + 18, wy + 66), (wx + 30, wy + 56), (wx + 44, wy + 58), (wx + 54, wy + 52),
                                   (wx + 68, wy + 60), (wx + 70, wy + 70), (wx + 20, wy + 72)]),
                    "#ffffff", None, extra='opacity="0.9"'))
    out.append(path("M%d,%d Q%d,%d %d,%d L%d,%d Z" % (wx, wy + wh, wx + 40, wy + 78, wx + ww, wy + 86,
                                                     wx + ww, wy + wh), "#c9ecd9", None))
    out.append(line((wx + ww / 2, wy), (wx + ww / 2, wy + wh), "#f8f4ec", 3.2))
    out.append(line((wx, wy + wh / 2), (wx + ww, wy + wh / 2), "#f8f4ec", 3.2))
    out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="%s" stroke-width="%s"/>'
               % (wx, wy, ww, wh, OUT, f(LW_FINE)))
    out.append(rounded_rect(wx - 8, wy + wh + 3, ww + 16, 6, 2, "#f8f4ec", OUT, LW))
    # curtains
    for side in (-1, 1):
        x0 = wx - 16 if side < 0 else wx + ww + 16
        x1 = wx + 14 if side < 0 else wx + ww - 14
        c = [(x0, wy - 10), (x1, wy - 10), (x1 - side * 4, wy + 40), (x1 + side * 6, wy + 84),
             (x0 + side * 4, wy + 118), (x0 - side * 2, wy + 60)]
        out.append(path("M%s,%s L%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
            f(c[0][0]), f(c[0][1]), f(c[1][0]), f(c[1][1]),
            f(c[1][0]), f(c[1][1] + 30), f(c[3][0] - side * 8), f(c[3][1] - 24), f(c[3][0]), f(c[3][1]),
            f(c[3][0] + side * 4), f(c[3][1] + 14), f(c[4][0] + side * 8), f(c[4][1] - 4), f(c[4][0]), f(c[4][1]),
            f(c[0][0] - side * 4), f(c[4][1] - 30), f(c[0][0]), f(c[0][1] + 40), f(c[0][0]), f(c[0][1])),
            "#ffb38a", OUT, LW))
        for k in range(2):
            fx = x0 + (x1 - x0) * (0.35 + 0.3 * k)
            out.append(path("M%s,%s Q%s,%s %s,%s" % (f(fx), f(wy - 8), f(fx - side * 3), f(wy + 40),
                                                       f(fx + side * 3), f(wy + 98 - 14 * k)),
                            "none", "#f08a5c", 1.1))
        tie = (x1 + side * 6 - side * 3, wy + 84)
        out.append(ellipse(tie, 5, 3, ACCENT, OUT, LW_FINE))
    out.append(rounded_rect(wx - 24, wy - 14, ww + 48, 5, 2.5, EDGE, OUT, LW_FINE))
    # Name plate on the wall.
    sx, sy, sw, sh = 392, 40, 176, 58
    out.append(rounded_rect(sx + 2, sy + 3, sw, sh, 10, MINT_DARK, None, extra='opacity="0.25"'))
    out.append(rounded_rect(sx, sy, sw, sh, 10, "#fbf7f0", OUT, LW))
    out.append(rounded_rect(sx + 5, sy + 5, sw - 10, sh - 10, 7, "none", MINT, 1.6))
    out.append('<text x="%s" y="%s" text-anchor="middle" font-family="URW Gothic" font-weight="bold" '
               'font-size="31" fill="%s" letter-spacing="0.5">Slantwell</text>' % (f(sx + sw / 2), f(sy + 39),
                                                                                    MINT_DARK))
    for cx in (sx + 12, sx + sw - 12):
        out.append(circle((cx, sy + sh / 2), 2.0, MUTED, None))
    # A ward clock without numerals: twelve ticks and its hands at ten past ten.
    cx, cy, cr = 480.0, 146.0, 17.0
    out.append(circle((cx + 1.5, cy + 2), cr, MINT_DARK, None, extra='opacity="0.22"'))
    out.append(circle((cx, cy), cr, EDGE, OUT, LW))
    out.append(circle((cx, cy), cr - 3, "#fffdf8", OUT, LW_FINE))
    for k in range(12):
        a = math.radians(k * 30)
        r0 = cr - 5.2 if k % 3 == 0 else cr - 4.6
        out.append(line((cx + math.sin(a) * r0, cy - math.cos(a) * r0),
                        (cx + math.sin(a) * (cr - 3.8), cy - math.cos(a) * (cr - 3.8)), BODY,
                        1.3 if k % 3 == 0 else 0.7))
    out.append(line((cx, cy), (cx + math.sin(math.radians(-55)) * 6.5, cy - math.cos(math.radians(-55)) * 6.5),
                    BODY, 1.8))
    out.append(line((cx, cy), (cx + math.sin(math.radians(60)) * 9.5, cy - math.cos(math.radians(60)) * 9.5),
                    BODY, 1.2))
    out.append(line((cx, cy), (cx + math.sin(math.radians(160)) * 10, cy - math.cos(math.radians(160)) * 10),
                    ACCENT, 0.7))
    out.append(circle((cx, cy), 1.4, ACCENT, None))
    # A small framed picture: a sun going down over a fen.
    px0, py0, pw, ph = 24.0, 92.0, 50.0, 40.0
    out.append(rounded_rect(px0 + 1.5, py0 + 2, pw, ph, 2, MINT_DARK, None, extra='opacity="0.22"'))
    out.append(rounded_rect(px0, py0, pw, ph, 2, AMBER, OUT, LW))
    out.append('<rect x="%s" y="%s" width="%s" height="%s" fill="#fff3da"/>' % (f(px0 + 4), f(py0 + 4), f(pw - 8),
                                                                             f(ph - 8)))
    out.append(circle((px0 + pw * 0.62, py0 + ph * 0.52), 7, ACCENT, None))
    out.append(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s L%s,%s L%s,%s Z" % (
        f(px0 + 4), f(py0 + ph * 0.62), f(px0 + pw * 0.3), f(py0 + ph * 0.42), f(px0 + pw * 0.5), f(py0 + ph * 0.6),
        f(px0 + pw * 0.75), f(py0 + ph * 0.5), f(px0 + pw - 4), f(py0 + ph * 0.62), f(px0 + pw - 4), f(py0 + ph - 4),
        f(px0 + 4), f(py0 + ph - 4)), MINT, None))
    out.append(path("M%s,%s q3,-2 6,0 t6,0 t6,0 t6,0 t6,0" % (f(px0 + 9), f(py0 + ph - 9)), "none", "#5fae95", 1.0))
    out.append('<rect x="%s" y="%s" width="%s" height="%s" fill="none" stroke="%s" stroke-width="%s"/>'
               % (f(px0 + 4), f(py0 + 4), f(pw - 8), f(ph - 8), OUT, f(LW_FINE)))
    out.append(line((px0 + pw / 2, py0), (px0 + pw / 2 - 9, py0 - 12), EDGE, 0.8))
    out.append(line((px0 + pw / 2, py0), (px0 + pw / 2 + 9, py0 - 12), EDGE, 0.8))
    out.append(circle((px0 + pw / 2, py0 - 12), 1.6, EDGE, None))
    # A round rug under the bed.
    out.append(ellipse((322, 354), 215, 30, "#f7c9a8", None))
    out.append(ellipse((322, 354), 215, 30, "none", "#eeb08a", 1.2))
    out.append(ellipse((322, 354), 203, 24.5, "none", "#fff1e4", 2.2, 0, 'stroke-dasharray="6 5"'))
    # Shadows on the floor (the bed, the legs, the stand and the wheel).
    bed_sh = [(118, 322), (220, 314), (545, 354), (388, 378)]
    out.append(path(smooth_closed([(118, 322), (170, 312), (230, 313), (400, 335), (548, 353), (470, 372),
                                   (388, 380), (250, 350)]), "#8a7b66", None,
                    extra='opacity="0.16" filter="url(#blur)"'))
    for leg in ("leg0", "leg1", "leg2", "leg3"):
        x, y, w, h = L[leg]
        out.append(shadow((x + w / 2 + 1, y + h - 0.6), w * 0.62, 2.6, 0.45))
    sx0, sy0, sw0, sh0 = L["stand"]
    out.append(shadow((sx0 + sw0 / 2, sy0 + sh0 - 5), sw0 * 0.52, 6, 0.5))
    # Drip pole and its hook arm (static; the bag and its hook move in front of them).
    pole_x = sx0 + sw0 / 2
    hook = pt("hook")
    out.append(rounded_rect(pole_x - 2.2, 60, 4.4, sy0 + 10 - 60, 2.2, METAL, OUT, LW))
    out.append(line((pole_x - 0.6, 63), (pole_x - 0.6, sy0 + 8), METAL_LIGHT, 1.1))
    out.append(rounded_rect(pole_x - 3.6, 170, 7.2, 8, 1.5, METAL_SHADE, OUT, LW_FINE))
    arm = "M%s,%s C%s,%s %s,%s %s,%s" % (f(pole_x), f(64), f(pole_x + 6), f(58), f(hook[0] - 8), f(60),
                                          f(hook[0]), f(64))
    out.append(path(arm, "none", OUT, 4.6))
    out.append(path(arm, "none", METAL, 2.0))
    out.append(path("M%s,%s L%s,%s" % (f(hook[0]), f(64), f(hook[0]), f(hook[1] - 2.5)), "none", OUT, 1.8))
    out.append(circle((pole_x, 59), 3.6, METAL, OUT, LW))
    defs = ('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#bfe8f0"/>'
            '<stop offset="1" stop-color="#eaf7ef"/></linearGradient>'
            '<linearGradient id="floorfade" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s" '
            'stop-opacity="0.9"/><stop offset="0.5" stop-color="%s" stop-opacity="0"/></linearGradient>'
            '<radialGradient id="shadow"><stop offset="0" stop-color="#6b5c48" stop-opacity="0.9"/>'
            '<stop offset="1" stop-color="#6b5c48" stop-opacity="0"/></radialGradient>'
            '<filter id="blur" x="-20%%" y="-20%%" width="140%%" height="140%%"><feGaussianBlur stdDeviation="5"/>'
            '</filter>' % (FLOOR_FAR, FLOOR_FAR))
    return "\n".join(out), defs


# ---------------------------------------------------------------------------------------------
# Legs: a sleeve round the post's end, a tube, and a caster on the floor.
def draw_leg(i):
    x, y, w, h = L["leg%d" % i]
    sx, sy = pt("leg%dSplit" % i)
    iw = L["leg%dInner" % i][2]
    floor = y + h
    out = []
    tube_w = iw
    wheel_d = min(w * 0.72, h * 0.42) if i >= 2 else min(w * 0.68, h * 0.38)
    wheel_c = (sx + (3.6 if i >= 2 else 0.0), floor - wheel_d / 2 - 0.75)
    fork_top = wheel_c[1] - wheel_d * 0.62
    # tube
    out.append(poly([(sx - tube_w / 2, y + 4), (sx + tube_w / 2, y + 4), (sx + tube_w / 2, fork_top),
                     (sx - tube_w / 2, fork_top)], METAL))
    out.append(line((sx - tube_w * 0.18, y + 6), (sx - tube_w * 0.18, fork_top - 1), METAL_LIGHT, tube_w * 0.22))
    out.append(line((sx + tube_w * 0.3, y + 6), (sx + tube_w * 0.3, fork_top - 1), METAL_SHADE, tube_w * 0.18))
    # caster: swivel plate, fork, wheel
    out.append(rounded_rect(sx - tube_w * 0.75, fork_top - 2.2, tube_w * 1.5, 3.2, 1.2, EDGE, OUT, LW_FINE))
    fork = [(sx - tube_w * 0.45, fork_top), (sx + tube_w * 0.45, fork_top),
            (wheel_c[0] + wheel_d * 0.25, wheel_c[1]), (wheel_c[0] - wheel_d * 0.25, wheel_c[1])]
    out.append(poly(fork, METAL_SHADE, OUT, LW_FINE))
    out.append(circle(wheel_c, wheel_d / 2, BODY, OUT, LW_FINE))
    out.append(circle(wheel_c, wheel_d * 0.22, MUTED, None))
    out.append(path("M%s,%s A%s,%s 0 0 1 %s,%s" % (f(wheel_c[0] - wheel_d * 0.36), f(wheel_c[1] - wheel_d * 0.1),
                                                   f(wheel_d * 0.38), f(wheel_d * 0.38),
                                                   f(wheel_c[0] + wheel_d * 0.1), f(wheel_c[1] - wheel_d * 0.36)),
                    "none", "#6d665e", 0.9))
    # sleeve at the top, round the post's end
    sw = min(tube_w / 2 + 1.8, sx - x - 2.0, x + w - sx - 2.0)
    out.append(rounded_rect(sx - sw, y + 0.7, sw * 2, 6.6 * (1 if i >= 2 else 0.85), 1.6, METAL, OUT, LW))
    out.append(line((sx - sw + 1.6, y + 2.4), (sx + sw - 2.4, y + 2.4), METAL_LIGHT, 1.0))
    # tube outline last so the sides read clearly
    out.append(line((sx - tube_w / 2, y + 7), (sx - tube_w / 2, fork_top - 2), OUT, LW))
    out.append(line((sx + tube_w / 2, y + 7), (sx + tube_w / 2, fork_top - 2), OUT, LW))
    return "\n".join(out)


def draw_leg_inner(i):
    """A thin tube, plain from top to bottom so that the editor may stretch it to any length."""
    x, y, w, h = L["leg%dInner" % i]
    # clear margins at the sides keep the picture's corners transparent; the tube is the middle
    x, w = x + 1.1, w - 2.2
    out = [poly([(x, y - 1), (x + w, y - 1), (x + w, y + h + 1), (x, y + h + 1)], METAL_LIGHT, None)]
    out.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (f(x + w * 0.55), f(y - 1), f(w * 0.3),
                                                                           f(h + 2), METAL_SHADE))
    out.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (f(x + w * 0.12), f(y - 1), f(w * 0.2),
                                                                           f(h + 2), "#ffffff"))
    edge = max(LW * 1.2, w * 0.13)
    out.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (f(x), f(y - 1), f(edge), f(h + 2), OUT))
    out.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (f(x + w - edge), f(y - 1), f(edge),
                                                                           f(h + 2), OUT))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
def draw_stand():
    x, y, w, h = L["stand"]
    cx = x + w / 2
    hub = (cx, y + 12.5)
    out = []
    feet = [(x + 8, y + h - 9), (x + 18, y + h - 4), (x + w - 11, y + h - 6), (x + w - 6, y + h - 13),
            (x + 22, y + h - 18)]
    feet.sort(key=lambda p: p[1])
    for fx, fy in feet:
        far = fy < y + h - 15
        # arm
        arm = [(hub[0] - 2.5, hub[1] + 2), (hub[0] + 2.5, hub[1] + 2), (fx + 1.8, fy - 5), (fx - 1.8, fy - 5)]
        out.append(poly(arm, METAL_SHADE if far else METAL, OUT, LW))
        # caster
        r = 3.4 if far else 4.2
        out.append(circle((fx, fy - r + 1.5 + (0 if far else 0.2)), r, BODY, OUT, LW_FINE))
        out.append(circle((fx, fy - r + 1.5), r * 0.35, MUTED, None))
    out.append(ellipse((hub[0], hub[1] + 2), 6.5, 3.2, METAL, OUT, LW))
    out.append(rounded_rect(hub[0] - 3.6, y + 1, 7.2, hub[1] - y + 1, 1.8, METAL, OUT, LW))
    out.append(line((hub[0] - 1.3, y + 3), (hub[0] - 1.3, hub[1]), METAL_LIGHT, 1.2))
    return "\n".join(out)


def draw_bag():
    x, y, w, h = L["bag"]
    hook = pt("hook")
    outlet = pt("tubeTop")
    out = []
    cx = x + w / 2
    top = y + 8.5
    bottom = y + h - 8.5
    # hanger tab, its top resting on the hook, with the eyelet the hook passes through
    out.append(path("M%s,%s L%s,%s Q%s,%s %s,%s L%s,%s Z" % (
        f(hook[0] - 3.2), f(top + 1), f(hook[0] - 2.6), f(hook[1] + 1.6), f(hook[0]), f(hook[1] - 1.4),
        f(hook[0] + 2.6), f(hook[1] + 1.6), f(hook[0] + 3.2), f(top + 1)), "#e9f4f0", OUT, LW_FINE))
    out.append(circle((hook[0], hook[1] + 3.4), 1.25, EDGE, None))
    # pouch
    bag = [(x + 2.5, top + 2), (cx, top - 1.5), (x + w - 2.5, top + 2), (x + w - 1.4, top + 20),
           (x + w - 2.2, bottom - 6), (cx + 3, bottom + 1), (cx - 3, bottom + 1), (x + 2.2, bottom - 6),
           (x + 1.4, top + 20)]
    out.append(path(smooth_closed(bag), "#f4fbf8", OUT, LW))
    # liquid
    lvl = top + 15
    liquid = [(x + 2.6, lvl), (cx, lvl + 1.2), (x + w - 2.6, lvl), (x + w - 2.4, bottom - 6),
              (cx + 3, bottom - 0.5), (cx - 3, bottom - 0.5), (x + 2.4, bottom - 6)]
    out.append(path(smooth_closed(liquid), "#bfe9d7", None))
    out.append(path(smooth_open([(x + 3, lvl), (cx, lvl + 1.2), (x + w - 3, lvl)]), "none", "#8fd3b7", 1.0))
    # label
    out.append(rounded_rect(cx - 6.5, top + 21, 13, 15, 2, "#ffffff", OUT, LW_FINE))
    out.append('<path d="M%s,%s h2.4 v-2.4 h2.4 v2.4 h2.4 v2.4 h-2.4 v2.4 h-2.4 v-2.4 h-2.4 Z" fill="%s"/>'
               % (f(cx - 3.6), f(top + 26.4), ACCENT))
    out.append(line((cx - 4, top + 33), (cx + 4, top + 33), MUTED, 0.8))
    # shine
    out.append(path(smooth_open([(x + 4.6, top + 6), (x + 4.0, top + 18), (x + 4.6, top + 30)]), "none",
                    "#ffffff", 1.6))
    # outlet port round the tube's top
    out.append(rounded_rect(outlet[0] - 2.4, bottom - 0.5, 4.8, y + h - bottom - 0.6, 1.2, "#e2efe9", OUT,
                            LW_FINE))
    return "\n".join(out)


def draw_tube():
    x, y, w, h = L["tube"]
    a = pt("tubeTop")
    b = pt("tubeEnd")
    out = []
    # drip chamber just below the bag
    ch_top, ch_bot = y + 3.5, y + 19
    ptsl = [(a[0], y - 0.5), (a[0], ch_top)]
    route = [(a[0], ch_bot), (a[0] - 0.8, ch_bot + 14), (a[0] - 3.5, y + 52), (b[0] + 3.0, y + 78),
             (b[0] + 0.6, y + h - 6), (b[0], y + h + 1)]
    d = smooth_open(route)
    out.append(path("M%s,%s L%s,%s" % (f(a[0]), f(y - 0.5), f(a[0]), f(ch_top)), "none", OUT, 3.0))
    out.append(path(d, "none", OUT, 3.0))
    out.append(path(d, "none", "#e8f6f0", 1.4))
    out.append(path(d, "none", "#ffffff", 0.5, 'opacity="0.9"'))
    out.append(path("M%s,%s L%s,%s" % (f(a[0]), f(y - 0.5), f(a[0]), f(ch_top)), "none", "#e8f6f0", 1.4))
    # chamber
    out.append(rounded_rect(a[0] - 3.4, ch_top, 6.8, ch_bot - ch_top, 2.2, "#f4fbf8", OUT, LW_FINE))
    out.append('<rect x="%s" y="%s" width="%s" height="%s" fill="#bfe9d7"/>' % (f(a[0] - 2.7), f(ch_bot - 6),
                                                                               f(5.4), f(5.2)))
    out.append(circle((a[0], ch_top + 5.5), 1.1, "#8fd3b7", None))
    # roller clamp
    cy = y + 40
    cxp = a[0] - 2.2
    out.append(rounded_rect(cxp - 3.2, cy - 4.5, 6.4, 9, 1.6, ACCENT, OUT, LW_FINE))
    out.append(circle((cxp, cy), 1.5, "#ffd0b4", None))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# The crank wheel. Its rim's centre line is the "holeRing" ellipse; a frame turned by an angle
# turns every spoke by that angle within the ellipse's plane (unit circle -> scale -> rotate).
RING = L["holeRing"]
RING_TILT = L["holeRingTilt"][0]
F_PIVOT = pt("framePivot")


def wheel_map(ux, uy, lift=(0.0, 0.0)):
    sx, sy = ux * RING[2], uy * RING[3]
    a = math.radians(RING_TILT)
    return (F_PIVOT[0] + sx * math.cos(a) - sy * math.sin(a) + lift[0],
            F_PIVOT[1] + sx * math.sin(a) + sy * math.cos(a) + lift[1])


def wheel_curve(r, deg0, deg1, lift=(0.0, 0.0), n=24):
    return [wheel_map(r * math.cos(math.radians(deg0 + (deg1 - deg0) * i / n)),
                      r * math.sin(math.radians(deg0 + (deg1 - deg0) * i / n)), lift) for i in range(n + 1)]


# toward the viewer, the wheel's axis points right and a little down (the handle's direction)
NORMAL = (1.0, 0.16)
DEPTH = 4.6
R_OUT, R_IN = 1.12, 0.885
SPOKE_BASE = -9.0        # spoke angle of frame 00; frame 09 (tilt 0) puts them on the diagonals


def ring_path(r0, r1, lift=(0.0, 0.0)):
    o = wheel_curve(r1, 0, 360, lift, 72)
    i = wheel_curve(r0, 360, 0, lift, 72)
    return ("M" + " L".join(f(x) + "," + f(y) for x, y in o) + " Z M" +
            " L".join(f(x) + "," + f(y) for x, y in i) + " Z")


def draw_wheel(frame):
    spin = SPOKE_BASE + 6.0 * frame
    back = (-NORMAL[0] * DEPTH, -NORMAL[1] * DEPTH)
    out = []
    # the rim's far face and its thickness
    out.append(path(ring_path(R_IN, R_OUT, back), RED_DARK, OUT, LW, 'fill-rule="evenodd"'))
    for k in range(1, 8):
        t = k / 8.0
        lift = (back[0] * (1 - t), back[1] * (1 - t))
        out.append(path(ring_path(R_IN, R_OUT, lift), RED_DARK, None, 0, 'fill-rule="evenodd"'))
    # outer silhouette lines of the thickness (top and bottom tangents)
    # spokes, each a tapered bar from the hub to the rim, with a darker back copy
    for layer in (0, 1):
        for j in range(4):
            ang = math.radians(spin + 90 * j)
            c, s = math.cos(ang), math.sin(ang)
            nx, ny = -s, c
            w0, w1 = 0.085, 0.06
            q = [(0.2 * c + w0 * nx, 0.2 * s + w0 * ny), (0.9 * c + w1 * nx, 0.9 * s + w1 * ny),
                 (0.9 * c - w1 * nx, 0.9 * s - w1 * ny), (0.2 * c - w0 * nx, 0.2 * s - w0 * ny)]
            if layer == 0:
                lift = (back[0] * 0.55, back[1] * 0.55)
                out.append(poly([wheel_map(px, py, lift) for px, py in q], RED_DARK, OUT, LW))
            else:
                out.append(poly([wheel_map(px, py) for px, py in q], RED, OUT, LW))
                hl = [wheel_map(0.26 * c + 0.03 * nx, 0.26 * s + 0.03 * ny),
                      wheel_map(0.84 * c + 0.025 * nx, 0.84 * s + 0.025 * ny)]
                out.append(line(hl[0], hl[1], RED_LIGHT, 1.1, 'opacity="0.8"'))
    # the rim's near face
    out.append(path(ring_path(R_IN, R_OUT), RED, OUT, LW, 'fill-rule="evenodd"'))
    # fixed light from the upper left: a soft highlight arc on the rim, a shade at the lower right
    hi = wheel_curve(1.04, 200, 255, (0, 0), 20)
    out.append(path(smooth_open(hi), "none", RED_LIGHT, 2.4))
    hi2 = wheel_curve(1.04, 266, 282, (0, 0), 8)
    out.append(path(smooth_open(hi2), "none", RED_LIGHT, 2.4))
    lo = wheel_curve(0.95, 20, 120, (0, 0), 24)
    out.append(path(smooth_open(lo), "none", RED_DARK, 2.0, 'opacity="0.55"'))
    # grip ridges that turn with the wheel, four per quarter so the pattern repeats every 90 degrees
    for j in range(16):
        ang = spin + 45 + 22.5 * j
        a0 = wheel_map(R_OUT * 0.985 * math.cos(math.radians(ang)), R_OUT * 0.985 * math.sin(math.radians(ang)))
        a1 = wheel_map(R_IN * 1.03 * math.cos(math.radians(ang)), R_IN * 1.03 * math.sin(math.radians(ang)))
        out.append(line(lerp(a0, a1, 0.15), lerp(a0, a1, 0.45), RED_DARK, 1.0, 'opacity="0.5"'))
    # hub: a boss standing out towards the viewer
    hub_lift = (NORMAL[0] * 2.2, NORMAL[1] * 2.2)
    out.append(ellipse(F_PIVOT, 0.25 * RING[2], 0.25 * RING[3], RED_DARK, OUT, LW, RING_TILT))
    hc = (F_PIVOT[0] + hub_lift[0], F_PIVOT[1] + hub_lift[1])
    out.append(ellipse(hc, 0.22 * RING[2], 0.22 * RING[3], RED, OUT, LW, RING_TILT))
    out.append(ellipse(hc, 0.11 * RING[2], 0.11 * RING[3], PAPER, OUT, LW_FINE, RING_TILT))
    out.append(ellipse((hc[0] - 1.2, hc[1] - 1.4), 0.045 * RING[2], 0.035 * RING[3], "#ffffff", None))
    # four bolt heads on the hub, turning with it
    for j in range(4):
        ang = math.radians(spin + 45 + 90 * j)
        p = wheel_map(0.165 * math.cos(ang), 0.165 * math.sin(ang), hub_lift)
        out.append(circle(p, 1.0, RED_DARK, None))
    return "\n".join(out)


def draw_hole():
    c = pt("holeCentre")
    r = L["hole"][2] / 2
    out = [ellipse(c, r * 0.94, r * 0.94, EDGE, OUT, LW_FINE),
           ellipse(c, r * 0.62, r * 0.62, INK, None),
           path("M%s,%s A%s,%s 0 0 1 %s,%s" % (f(c[0] - r * 0.7), f(c[1] - r * 0.1), f(r * 0.7), f(r * 0.7),
                                               f(c[0] + r * 0.1), f(c[1] - r * 0.7)), "none", MUTED, 0.9)]
    return "\n".join(out)


def draw_handle():
    c = pt("holeCentre")
    x, y, w, h = L["handle"]
    d = (NORMAL[0], NORMAL[1])
    n = math.hypot(*d)
    d = (d[0] / n, d[1] / n)
    length = w - (c[0] - x) - 6.2
    end = (c[0] + d[0] * length, c[1] + d[1] * length)
    r = 4.4
    nrm = (-d[1], d[0])
    out = []
    # shaft stub out of the socket
    out.append(ellipse(c, 2.8, 2.8, METAL_SHADE, OUT, LW_FINE))
    s0 = (c[0] + d[0] * 2, c[1] + d[1] * 2)
    # the grip: a rounded cylinder along the axis
    body = [(s0[0] + nrm[0] * r, s0[1] + nrm[1] * r), (end[0] + nrm[0] * r, end[1] + nrm[1] * r),
            (end[0] - nrm[0] * r, end[1] - nrm[1] * r), (s0[0] - nrm[0] * r, s0[1] - nrm[1] * r)]
    out.append(ellipse(s0, r * 0.45, r, PAPER, OUT, LW, math.degrees(math.atan2(d[1], d[0]))))
    out.append(poly(body, PAPER, None))
    out.append(line(body[0], body[1], OUT, LW))
    out.append(line(body[2], body[3], OUT, LW))
    out.append(line(lerp(body[3], body[0], 0.72), lerp(body[2], body[1], 0.72), "#ffffff", 1.6))
    out.append(line(lerp(body[3], body[0], 0.18), lerp(body[2], body[1], 0.18), BOARD_SHADE, 1.4))
    out.append(ellipse(end, r * 0.5, r, "#fbf6ee", OUT, LW, math.degrees(math.atan2(d[1], d[0]))))
    out.append(ellipse((end[0] + 0.4, end[1] - 0.3), r * 0.18, r * 0.45, "#ffffff", None, 0,
                       math.degrees(math.atan2(d[1], d[0]))))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# The patient. The head lies on the pillow; level 0 is calm, level 5 near full tilt.
HEAD_C = (205.0, 211.0)
HEAD_R = 24.0


def draw_face(level):
    hx, hy = HEAD_C
    r = HEAD_R
    out = []
    # hair at the back of the head, on the pillow
    hair = [(hx - r * 1.02, hy + r * 0.1), (hx - r * 0.95, hy - r * 0.55), (hx - r * 0.55, hy - r * 1.0),
            (hx, hy - r * 1.12), (hx + r * 0.55, hy - r * 1.0), (hx + r * 0.95, hy - r * 0.55),
            (hx + r * 1.02, hy + r * 0.1), (hx + r * 0.8, hy + r * 0.25), (hx - r * 0.8, hy + r * 0.25)]
    # a glimpse of gown at the neck, below the chin and above the blanket
    sh_y = hy + r * 1.0
    out.append(path(smooth_closed([(hx - 17, sh_y + 8), (hx - 12, sh_y - 1), (hx, sh_y + 2), (hx + 12, sh_y - 1),
                                   (hx + 18, sh_y + 8)]), GOWN, OUT, LW))
    if level >= 5:
        # hair standing on end
        for k in range(7):
            a = math.radians(-160 + k * 23)
            base = (hx + math.cos(a) * r * 0.95, hy + math.sin(a) * r * 0.95)
            tip = (hx + math.cos(a) * r * 1.42, hy + math.sin(a) * r * 1.42)
            out.append(path("M%s,%s Q%s,%s %s,%s" % (f(base[0] - 3), f(base[1]), f(tip[0] - 2), f(tip[1] + 2),
                                                     f(tip[0]), f(tip[1])) + " Q%s,%s %s,%s Z" %
                            (f(tip[0] + 1), f(tip[1] + 4), f(base[0] + 3), f(base[1])), HAIR, OUT, LW_FINE))
    out.append(path(smooth_closed(hair), HAIR, OUT, LW))
    # ears and head
    out.append(ellipse((hx - r * 0.98, hy + 2), 4.2, 6, SKIN, OUT, LW))
    out.append(ellipse((hx + r * 0.98, hy + 2), 4.2, 6, SKIN, OUT, LW))
    face_pale = ["#f6c6a0", "#f6c6a0", "#f3c3a0", "#eec3a6", "#e9c8b2", "#e2d2c2"][level]
    out.append(ellipse((hx, hy + 1), r * 0.92, r * 0.98, face_pale, OUT, LW))
    # fringe
    fringe = [(hx - r * 0.88, hy - r * 0.2), (hx - r * 0.7, hy - r * 0.8), (hx, hy - r * 0.98),
              (hx + r * 0.7, hy - r * 0.8), (hx + r * 0.88, hy - r * 0.2), (hx + r * 0.45, hy - r * 0.52),
              (hx + r * 0.1, hy - r * 0.42), (hx - r * 0.3, hy - r * 0.55)]
    out.append(path(smooth_closed(fringe), HAIR, OUT, LW))
    out.append(path(smooth_open([(hx - r * 0.5, hy - r * 0.78), (hx - r * 0.1, hy - r * 0.86),
                                 (hx + r * 0.3, hy - r * 0.78)]), "none", "#b3683f", 1.2))
    # eyes and brows
    ex = r * 0.36
    ey = hy - r * 0.02
    brow_lift = [0, 1.0, 2.2, 3.5, 4.6, 5.6][level]
    brow_tilt = [0, 0, 1.0, 2.6, 3.2, 3.6][level]
    for sgn in (-1, 1):
        cx = hx + sgn * ex
        if level == 0:
            out.append(path("M%s,%s Q%s,%s %s,%s" % (f(cx - 4.2), f(ey), f(cx), f(ey + 3.6), f(cx + 4.2), f(ey)),
                            "none", OUT, 1.6))
        else:
            rx, ry = [0, 3.0, 3.4, 3.9, 4.6, 5.4][level], [0, 3.3, 3.9, 4.6, 5.4, 6.4][level]
            out.append(ellipse((cx, ey), rx, ry, "#ffffff", OUT, LW_FINE))
            pr = [0, 2.1, 2.0, 1.8, 1.5, 1.15][level]
            look = [0, 0.6, 0.0, -0.5, 0.0, 0.0][level]
            out.append(circle((cx + look, ey + 0.5), pr, INK, None))
            out.append(circle((cx + look - pr * 0.35, ey + 0.5 - pr * 0.4), pr * 0.35, "#ffffff", None))
            if level == 1:
                out.append(path("M%s,%s Q%s,%s %s,%s" % (f(cx - 3.6), f(ey - 1.6), f(cx), f(ey - 3.6),
                                                         f(cx + 3.6), f(ey - 1.6)), SKIN_SHADE, None))
        by = ey - 7.5 - brow_lift
        inner = (cx - sgn * 4.5, by - brow_tilt)
        outer = (cx + sgn * 4.5, by + brow_tilt * 0.4)
        out.append(path("M%s,%s Q%s,%s %s,%s" % (f(inner[0]), f(inner[1]), f(cx), f(by - 1.6 - brow_tilt * 0.3),
                                                 f(outer[0]), f(outer[1])), "none", HAIR, 1.9))
    # nose and cheeks
    out.append(path("M%s,%s Q%s,%s %s,%s" % (f(hx - 0.5), f(hy + 3), f(hx + 3.4), f(hy + 6.5), f(hx - 1.2),
                                             f(hy + 8)), "none", SKIN_SHADE, 1.4))
    if level <= 3:
        op = [0.8, 0.7, 0.5, 0.3][level]
        for sgn in (-1, 1):
            out.append(ellipse((hx + sgn * r * 0.56, hy + 7.5), 4.6, 2.8, CHEEK, None, 0, 0,
                               'opacity="%s"' % f(op)))
    # mouth
    my = hy + r * 0.5
    if level == 0:
        out.append(path("M%s,%s Q%s,%s %s,%s" % (f(hx - 6), f(my - 1.5), f(hx), f(my + 4), f(hx + 6), f(my - 1.5)),
                        "none", OUT, 1.6))
    elif level == 1:
        out.append(path("M%s,%s Q%s,%s %s,%s" % (f(hx - 5), f(my - 0.5), f(hx), f(my + 2), f(hx + 5), f(my - 0.5)),
                        "none", OUT, 1.5))
    elif level == 2:
        out.append(path("M%s,%s C%s,%s %s,%s %s,%s" % (f(hx - 5.5), f(my), f(hx - 2), f(my - 2), f(hx + 2),
                                                       f(my + 2), f(hx + 5.5), f(my)), "none", OUT, 1.5))
    elif level == 3:
        out.append(ellipse((hx, my + 0.5), 3.0, 3.4, "#8a3b34", OUT, LW_FINE))
    elif level == 4:
        # a clenched, toothy grimace
        mw, mh = 15.0, 7.4
        out.append(rounded_rect(hx - mw / 2, my - mh / 2 + 1, mw, mh, 3.2, "#ffffff", OUT, LW))
        out.append(line((hx - mw / 2 + 0.8, my + 1), (hx + mw / 2 - 0.8, my + 1), OUT, LW_FINE))
        for k in (-1, 0, 1):
            out.append(line((hx + k * 3.6, my - mh / 2 + 1.4), (hx + k * 3.6, my + mh / 2 + 0.6), OUT, 0.7))
    else:
        out.append(ellipse((hx, my + 2.5), 6.2, 8.0, "#8a3b34", OUT, LW))
        out.append(ellipse((hx, my + 6.5), 3.6, 2.6, "#e2706a", None))
    # sweat and worry marks
    if level >= 3:
        drops = [(hx + r * 0.95, hy - r * 0.7)]
        if level >= 4:
            drops.append((hx - r * 1.05, hy - r * 0.55))
        if level >= 5:
            drops += [(hx + r * 1.25, hy - r * 0.05), (hx - r * 1.3, hy - r * 1.05)]
        for dx, dy in drops:
            out.append(path("M%s,%s Q%s,%s %s,%s A3,3 0 1 1 %s,%s Q%s,%s %s,%s Z" % (
                f(dx), f(dy - 5.5), f(dx + 3.0), f(dy - 1.5), f(dx + 3.0), f(dy + 1.0), f(dx - 3.0), f(dy + 1.0),
                f(dx - 3.0), f(dy - 1.5), f(dx), f(dy - 5.5)), "#bfe8f6", OUT, LW_FINE))
            out.append(circle((dx - 1.0, dy), 0.8, "#ffffff", None))
    if level >= 4:
        for k in range(3 if level == 5 else 2):
            a = math.radians(-62 + k * 22)
            p0 = (hx + r * 1.25 * math.cos(a) + 10, hy + r * 1.25 * math.sin(a) - 6)
            p1 = (hx + r * 1.55 * math.cos(a) + 12, hy + r * 1.55 * math.sin(a) - 8)
            out.append(line(p0, p1, ACCENT, 1.8))
    if level >= 5:
        ex0, ey0 = hx + r * 0.62, hy - r * 1.62
        out.append(path("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(ex0 - 1.8), f(ey0 - 10), f(ex0 + 1.8), f(ey0 - 10),
                                                           f(ex0 + 0.9), f(ey0 + 1), f(ex0 - 0.9), f(ey0 + 1)),
                        ACCENT, OUT, LW_FINE))
        out.append(circle((ex0, ey0 + 4.2), 1.7, ACCENT, OUT, LW_FINE))
    # the blanket's hem, as on the bed picture, pulled up as the patient clutches it; then the hands
    lift = [0, 0, 0.8, 1.8, 3.0, 4.2][level]
    out.append(draw_hem(lift))
    if level == 0:
        # resting, folded on the chest
        for k, vv in enumerate((0.44, 0.58)):
            u = FOLD_U + 0.07
            hc = P(u, vv, blanket_z(u, vv) + 2.5)
            out.append(hand(hc, 0.0, False))
    else:
        for k, vv in enumerate((0.14, 0.86)):
            hc = P(FOLD_U - 0.004, vv, blanket_z(FOLD_U, vv) + 4.0 + lift)
            out.append(hand(hc, (-1 if k == 0 else 1) * (4 + 3 * level), level >= 2))
    return "\n".join(out)


def hand(c, tilt_deg, gripping):
    """A small mitten of a hand: palm and three finger lines; gripping hands curl over the hem."""
    out = ['<g transform="rotate(%s %s %s)">' % (f(tilt_deg), f(c[0]), f(c[1]))]
    out.append(ellipse(c, 6.4, 4.6, SKIN, OUT, LW))
    out.append(ellipse((c[0] - 5.2, c[1] + 0.6), 2.4, 2.0, SKIN, OUT, LW_FINE))
    for j in range(3):
        fx = c[0] - 2.6 + j * 2.8
        out.append(line((fx, c[1] - (2.6 if gripping else 1.6)), (fx, c[1] + 2.6), SKIN_SHADE, 0.9))
    out.append(ellipse((c[0] - 5.2, c[1] + 0.6), 1.4, 1.0, SKIN, None))
    out.append("</g>")
    return "\n".join(out)


def draw_logo():
    x, y, w, h = L["logo"]
    c = (x + w / 2, y + h / 2)
    r = w / 2 - 1.0
    out = [circle(c, r, INK, None),
           circle(c, r - 2.2, "none", PAPER, 1.2),
           circle((c[0] + 5, c[1] - 6), 6.2, ACCENT, None)]
    # a moor's hills and the fen's water
    out.append(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s L%s,%s Z" % (
        f(c[0] - r + 3), f(c[1] + 3), f(c[0] - 7), f(c[1] - 6), f(c[0] + 2), f(c[1] + 1), f(c[0] + 9), f(c[1] - 4),
        f(c[0] + r - 3), f(c[1] + 3), f(c[0] + r - 3), f(c[1] + 4)), MINT, None))
    for k in range(2):
        yy = c[1] + 7.5 + k * 4.2
        out.append(path("M%s,%s q2.5,-1.8 5,0 t5,0 t5,0 t5,0" % (f(c[0] - 10), f(yy)), "none", MINT, 1.2))
    # reeds
    for dx, hgt in ((-9, 15), (-6.5, 19), (-4, 13)):
        out.append(line((c[0] + dx, c[1] + 5), (c[0] + dx + 1, c[1] + 5 - hgt), PAPER, 1.1))
        out.append(ellipse((c[0] + dx + 1.1, c[1] + 5 - hgt + 2.5), 1.1, 2.6, ACCENT_DARK, None))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
def pictures():
    """Every picture: (name, rect, svg body, defs)."""
    out = []
    out.append(("bag", L["bag"], draw_bag(), ""))
    out.append(("bed", L["bed"], draw_bed(), ""))
    for i in range(6):
        out.append(("face%d" % i, L["face"], draw_face(i), ""))
    out.append(("handle", L["handle"], draw_handle(), ""))
    out.append(("hole", L["hole"], draw_hole(), ""))
    for i in range(4):
        out.append(("leg%d" % i, L["leg%d" % i], draw_leg(i), ""))
        out.append(("leg%dInner" % i, L["leg%dInner" % i], draw_leg_inner(i), ""))
    panel, panel_defs = draw_panel()
    out.append(("panel", [0, 0, DESIGN[0], DESIGN[1]], panel, panel_defs))
    out.append(("stand", L["stand"], draw_stand(), ""))
    out.append(("tube", L["tube"], draw_tube(), ""))
    for k in range(15):
        out.append(("wheelframe%02d" % k, L["wheelFrames"], draw_wheel(k), ""))
    out.append(("logo", L["logo"], draw_logo(), ""))
    return out


def main():
    svg_only = "--svg-only" in sys.argv
    # the name plate is lettered in URW Gothic (Debian's fonts-urw-base35); a fallback face would
    # silently change the lettering, so refuse to render without it
    fonts = subprocess.run(["fc-list", "URW Gothic"], capture_output=True, text=True).stdout
    if not svg_only and "URW Gothic" not in fonts:
        sys.exit("art: the font URW Gothic is missing (apt-get install fonts-urw-base35)")
    only = [a for a in sys.argv[1:] if not a.startswith("--")]
    os.makedirs(SVG_DIR, exist_ok=True)
    os.makedirs(PNG_DIR, exist_ok=True)
    for name, rect, body, defs in pictures():
        if only and name not in only:
            continue
        svg = os.path.join(SVG_DIR, name + ".svg")
        with open(svg, "w") as fh:
            fh.write(svg_doc(rect, body, defs))
        if svg_only:
            continue
        for d in (1, 2, 3):
            w, h = int(math.floor(rect[2] * d + 0.5)), int(math.floor(rect[3] * d + 0.5))
            png = os.path.join(PNG_DIR, "%s@%dx.png" % (name, d))
            subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", png, svg], check=True)
            if name == "panel":
                # the panel is opaque: flatten any anti-aliased edge onto the wall colour
                subprocess.run(["convert", png, "-background", WALL, "-alpha", "remove", "-alpha", "off",
                                "-define", "png:color-type=6", "-define", "png:exclude-chunks=date,time",
                                "+set", "date:create", "+set", "date:modify", png], check=True)
    print("art: wrote %s" % ("SVG sources" if svg_only else "SVG sources and PNG images"))


if __name__ == "__main__":
    main()
