#!/usr/bin/env python3
"""Composes the bed scene from the rendered pictures, the way the editor places them, for looking at.

For each tilt asked for it writes an SVG that puts every PNG into its layout rectangle under the
editor's transform for that tilt (bed tipping about "headPivot" or "pivot", legs following sideways,
inner tubes stretched into the gap, tube sheared, hole and handle carried round the ring, wheel frame
chosen and turned within the ring's plane), then renders it with rsvg-convert at 1x and 3x.
It also writes a strip of the 15 wheel frames side by side.

Usage: tools/art/preview.py [output folder]   (default: build-art/preview under the project)
"""

import base64
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
IMAGES = os.path.join(ROOT, "resources", "images")
OUT_DIR = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-art", "preview")

with open(os.path.join(ROOT, "resources", "art.json")) as fh:
    L = json.load(fh)["layout"]

DEG = 0.017453292


# Affine transforms as (a, b, c, d, e, f): (x, y) -> (a x + b y + c, d x + e y + f).
def then(first, second):
    a1, b1, c1, d1, e1, f1 = first
    a2, b2, c2, d2, e2, f2 = second
    return (a2 * a1 + b2 * d1, a2 * b1 + b2 * e1, a2 * c1 + b2 * f1 + c2,
            d2 * a1 + e2 * d1, d2 * b1 + e2 * e1, d2 * c1 + e2 * f1 + f2)


def apply(t, p):
    return (t[0] * p[0] + t[1] * p[1] + t[2], t[3] * p[0] + t[4] * p[1] + t[5])


def inverse(t):
    a, b, c, d, e, f = t
    det = a * e - b * d
    return (e / det, -b / det, (b * f - c * e) / det, -d / det, a / det, (c * d - a * f) / det)


IDENTITY = (1, 0, 0, 0, 1, 0)


def translation(x, y):
    return (1, 0, x, 0, 1, y)


def scale(sx, sy):
    return (sx, 0, 0, 0, sy, 0)


def rotation(r, c=(0.0, 0.0)):
    co, si = math.cos(r), math.sin(r)
    return then(then(translation(-c[0], -c[1]), (co, -si, 0, si, co, 0)), translation(c[0], c[1]))


def pt(name):
    return (L[name][0], L[name][1])


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def bed_transform(t):
    th = L["tiltDegrees"][0] * clamp(-t, -1, 1) * DEG
    if t > 0:
        return then(rotation(th, pt("headPivot")), translation(0, -9 * min(t, 1)))
    return rotation(th, pt("pivot"))


def wheel_shift(t):
    if t <= 0:
        return IDENTITY
    p = pt("pivot")
    q = apply(bed_transform(t), p)
    return translation(q[0] - p[0], q[1] - p[1])


def tube_transform(t, b):
    A, B = pt("tubeTop"), pt("tubeEnd")
    A2 = apply(rotation(b * DEG, pt("hook")), A)
    B2 = apply(bed_transform(t), B)
    if abs(A[1] - B[1]) < 1:
        return IDENTITY
    s = ((A2[0] - B2[0]) - (A[0] - B[0])) / (A[1] - B[1])
    k = (A2[1] - B2[1]) / (A[1] - B[1])
    return (1, s, B2[0] - s * B[1] - B[0], 0, k, B2[1] - k * B[1])


def leg_split(i, t):
    S = pt("leg%dSplit" % i)
    return S, apply(bed_transform(t), S)


def leg_lifted(i, t):
    S, S2 = leg_split(i, t)
    return S[1] - S2[1] > 0.25


def leg_transform(i, t):
    S, S2 = leg_split(i, t)
    if S[1] > S2[1]:
        return translation(S2[0] - S[0], 0)
    return bed_transform(t)


def leg_inner_transform(i, t):
    S, S2 = leg_split(i, t)
    I = L["leg%dInner" % i]
    d = (S[1] + 1.5 - S2[1]) / max(I[3], 0.01)
    return (0.72, 0, S2[0] - S[0] + 0.28 * S[0], 0, d, S2[1] - d * I[1])


def ring_E():
    H = L["holeRing"]
    return then(then(scale(H[2], H[3]), rotation(L["holeRingTilt"][0] * DEG)), translation(H[0], H[1]))


def ring_transform(t):
    a = clamp(t, -1, 1) * 135 * DEG
    if a == 0:
        return wheel_shift(t)
    E = ring_E()
    return then(then(then(inverse(E), rotation(a)), E), wheel_shift(t))


def hole_offset(t):
    c = pt("holeCentre")
    q = apply(ring_transform(t), c)
    return translation(q[0] - c[0], q[1] - c[1])


def frame_residual(delta):
    if delta == 0:
        return IDENTITY
    H = L["holeRing"]
    F = pt("framePivot")
    Sm = then(scale(H[2], H[3]), rotation(L["holeRingTilt"][0] * DEG))
    m = then(translation(-F[0], -F[1]), inverse(Sm))
    m = then(then(then(m, rotation(delta * DEG)), Sm), translation(F[0], F[1]))
    return m


def svg_matrix(t):
    a, b, c, d, e, f = t
    return "matrix(%.6f %.6f %.6f %.6f %.6f %.6f)" % (a, d, b, e, c, f)


_URIS = {}


def data_uri(path):
    # librsvg loads no files from outside the document's folder, so the pictures go in inline
    if path not in _URIS:
        with open(path, "rb") as fh:
            _URIS[path] = "data:image/png;base64," + base64.b64encode(fh.read()).decode("ascii")
    return _URIS[path]


def layer(name, transform, rect_name=None, density=1, opacity=1.0):
    r = L[rect_name or name] if (rect_name or name) != "panel" else [0, 0, 600, 400]
    href = data_uri(os.path.join(IMAGES, "%s@%dx.png" % (name, density)))
    return ('<g transform="%s" opacity="%.3f"><image href="%s" x="%.3f" y="%.3f" width="%.3f" '
            'height="%.3f" preserveAspectRatio="none"/></g>'
            % (svg_matrix(transform), opacity, href, r[0], r[1], r[2], r[3]))


def face_for(t):
    return min(5, int(round(abs(t) * 5.4)))


def scene(t, bag_angle, density):
    out = [layer("panel", IDENTITY, None, density)]
    out.append(layer("tube", tube_transform(t, bag_angle), None, density))
    out.append(layer("bag", rotation(bag_angle * DEG, pt("hook")), None, density))
    for i in range(4):
        if leg_lifted(i, t):
            out.append(layer("leg%dInner" % i, leg_inner_transform(i, t), None, density))
    out.append(layer("bed", bed_transform(t), None, density))
    out.append(layer("face%d" % face_for(t), bed_transform(t), "face", density))
    for i in range(4):
        out.append(layer("leg%d" % i, leg_transform(i, t), None, density))
    out.append(layer("stand", IDENTITY, None, density))
    # the wheel: nearest frame, turned by the remainder within the ring's plane, mixed near midpoints
    g = clamp(t, -1, 1) * 135 + L["frameTurn"][0]
    h = math.floor(g / 6 + 0.5)
    u = g - 6 * h
    W = wheel_shift(t)
    m, w = h, 0.0
    if abs(u) > 2.0:
        m = h + 1 if u > 0 else h - 1
        w = (abs(u) - 2.0) * 0.5
    name = lambda n: "wheelframe%02d" % (((n % 15) + 15) % 15)
    out.append(layer(name(h), then(frame_residual(u), W), "wheelFrames", density))
    if w > 0:
        out.append(layer(name(m), then(frame_residual(g - 6 * m), W), "wheelFrames", density, w))
    r = L["wheelRim"]
    rim = apply(W, (r[0] + r[2] / 2, r[1] + r[3] / 2))
    out.append('<clipPath id="rim"><ellipse cx="%.3f" cy="%.3f" rx="%.3f" ry="%.3f"/></clipPath>'
               % (rim[0], rim[1], r[2] / 2, r[3] / 2))
    out.append('<g clip-path="url(#rim)">%s</g>' % layer("hole", hole_offset(t), None, density))
    out.append(layer("handle", hole_offset(t), None, density))
    out.append(layer("logo", IDENTITY, None, density))
    return "\n".join(out)


def render(svg_body, w, h, vb, path):
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">\n%s\n</svg>\n'
           % (w, h, vb, svg_body))
    src = path[:-4] + ".svg"
    with open(src, "w") as fh:
        fh.write(svg)
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", path, src], check=True)


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    cases = [("tilt0", 0.0, 0.0), ("tilt+1", 1.0, 0.0), ("tilt-1", -1.0, 0.0), ("tilt+0.5_bag9", 0.5, 9.0),
             ("tilt-0.5_bag-9", -0.5, -9.0)]
    for label, t, b in cases:
        for d in ((1, 3) if label == "tilt0" else (1,)):
            render(scene(t, b, d), 600 * d, 400 * d, "0 0 600 400",
                   os.path.join(OUT_DIR, "scene_%s@%dx.png" % (label, d)))
    # the 15 wheel frames side by side, and the whole face set
    wf = L["wheelFrames"]
    strip = []
    for k in range(15):
        strip.append('<g transform="translate(%.3f 0)">%s</g>'
                     % (k * wf[2], layer("wheelframe%02d" % k, translation(-wf[0], -wf[1]), "wheelFrames", 3)))
    render("<rect width='100%%' height='100%%' fill='#ffffff'/>" + "\n".join(strip), int(15 * wf[2] * 2),
           int(wf[3] * 2), "0 0 %.3f %.3f" % (15 * wf[2], wf[3]), os.path.join(OUT_DIR, "wheelframes.png"))
    fr = L["face"]
    faces = []
    for k in range(6):
        faces.append('<g transform="translate(%.3f 0)">%s%s</g>'
                     % (k * fr[2], layer("bed", translation(-fr[0], -fr[1]), None, 3),
                        layer("face%d" % k, translation(-fr[0], -fr[1]), "face", 3)))
    render("<rect width='100%%' height='100%%' fill='%s'/>" % "#a9e6cd" + "\n".join(faces), int(6 * fr[2] * 1.5),
           int(fr[3] * 1.5), "0 0 %.3f %.3f" % (6 * fr[2], fr[3]), os.path.join(OUT_DIR, "faces.png"))
    print("preview: wrote", OUT_DIR)


if __name__ == "__main__":
    main()
