#!/usr/bin/env python3
"""Writes the sample makeup package "rose": config.json and four small RGBA PNGs.

    python3 tools/makeup/make_sample_makeup.py examples/data/makeup/rose

- "lip": mode 3 (a rectangle on the lip layer), blend 2 (multiply): a rose colour over the
  lips' rectangle, shaped on the face by the filter's lip mask.
- "cheek": mode 2 (the face mesh's texture layout), blend 2 (multiply): a soft pink disc on
  each cheek, transparent elsewhere.
- "eyeliner_left", "eyeliner_right": mode 1 (rectangles), blend 2 (multiply): a dark brown line
  along each upper lid that thickens towards the outer corner and ends in a short wing.

The cheek and the two eyeliners share one blend layer (blend 2); the lip has the lip layer.

Rectangles are pixels of the normal face, examples/data/common/res/normal_face.png (512 x 512,
rows top first); the lid points below are the face mesh points the face models find on it, in
those pixels. Left and right are the face's own (MediaPipe's left eye is points 263-362, on
the picture's right). The texture layout comes from tools/face_topology/face_mesh_uv.txt."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from sample_images import read_face_mesh_uvs, write_rgba_png  # noqa: E402

LIP_COLOUR = (0.80, 0.22, 0.34)
CHEEK_COLOUR = (0.96, 0.50, 0.56)
LINER_COLOUR = (0.22, 0.12, 0.10)

# The lips of the normal face span x 201-249 and rows 138-156.
LIP_RECT = (193, 131, 64, 32)

# Upper lid contours of the normal face, outer corner first (points 33, 246, 161, 160, 159,
# 158, 157, 173, 133 and 263, 466, 388, 387, 386, 385, 384, 398, 362).
RIGHT_LID = [(194.3, 100.5), (195.2, 99.7), (196.4, 98.7), (198.6, 97.4), (202.4, 96.8), (206.1, 97.5),
             (209.7, 99.5), (212.3, 102.0), (213.4, 103.6)]
LEFT_LID = [(256.5, 103.4), (255.7, 102.5), (254.5, 101.4), (252.3, 99.9), (248.6, 99.0), (244.9, 99.3),
            (241.1, 100.9), (238.3, 103.2), (237.0, 104.7)]
RIGHT_LINER_RECT = (186, 88, 32, 20)
LEFT_LINER_RECT = (233, 90, 32, 20)
# Image pixels per normal-face pixel of the liner images: the line is thinner than a pixel of
# the normal face at its inner end.
LINER_SCALE = 4

CHEEK_SIZE = 128
CHEEK_RADIUS = 0.12  # in the texture layout
# Cheek points 50 and 280 and the points 205 and 425 below them.
CHEEK_POINTS = ((50, 205), (280, 425))


def write_png(path, width, height, pixels):
    """pixels: rows top first of (r, g, b, a) floats in 0..1."""
    rows = [[int(round(max(0.0, min(1.0, c)) * 255)) for p in row for c in p] for row in pixels]
    write_rgba_png(path, width, height, rows)


def smoothstep(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def lip_image():
    _, _, w, h = LIP_RECT
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            # Opaque inside, fading over the outer four pixels: the mask does the shaping.
            edge = min(x + 0.5, w - x - 0.5, y + 0.5, h - y - 0.5)
            row.append(LIP_COLOUR + (smoothstep(0.0, 4.0, edge),))
        rows.append(row)
    return w, h, rows


def cheek_image(uvs):
    centres = [((uvs[a][0] + uvs[b][0]) / 2, (uvs[a][1] + uvs[b][1]) / 2) for a, b in CHEEK_POINTS]
    rows = []
    for y in range(CHEEK_SIZE):
        row = []
        v = (y + 0.5) / CHEEK_SIZE
        for x in range(CHEEK_SIZE):
            u = (x + 0.5) / CHEEK_SIZE
            d = min(math.hypot(u - cu, v - cv) for cu, cv in centres) / CHEEK_RADIUS
            # A Gaussian, cut off at the radius without a step.
            alpha = 0.55 * math.exp(-4.0 * d * d) * (1.0 - smoothstep(0.6, 1.0, d))
            row.append(CHEEK_COLOUR + (alpha,))
        rows.append(row)
    return CHEEK_SIZE, CHEEK_SIZE, rows


def segment_distance(p, a, b):
    """Distance from p to the segment ab and how far along it (0..1) the nearest point lies."""
    ax, ay = b[0] - a[0], b[1] - a[1]
    length2 = ax * ax + ay * ay
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * ay) / length2))
    return math.hypot(p[0] - a[0] - t * ax, p[1] - a[1] - t * ay), t


def liner_image(lid, rect):
    """The lid line in the rectangle's own pixels, LINER_SCALE per normal-face pixel."""
    x0, y0, w, h = rect
    outer, next_point = lid[0], lid[1]
    # The wing: on from the outer corner, away from the eye and a little up.
    dx, dy = outer[0] - next_point[0], outer[1] - next_point[1]
    norm = math.hypot(dx, dy)
    wing = (outer[0] + 4.0 * dx / norm, outer[1] + 4.0 * dy / norm - 2.0)
    # Thickness in normal-face pixels: thin at the wing's tip, 1.6 at the outer corner, 0.6 at
    # the inner one. The line's lower edge lies on the lid: it grows upwards, off the opening.
    path = [wing] + lid
    widths = [0.4, 1.6] + [1.6 - 1.0 * (i + 1) / (len(lid) - 1) for i in range(len(lid) - 1)]
    rows = []
    for y in range(h * LINER_SCALE):
        row = []
        for x in range(w * LINER_SCALE):
            p = (x0 + (x + 0.5) / LINER_SCALE, y0 + (y + 0.5) / LINER_SCALE)
            coverage = 0.0
            for i in range(len(path) - 1):
                half = [widths[i] / 2, widths[i + 1] / 2]
                a = (path[i][0], path[i][1] - half[0])
                b = (path[i + 1][0], path[i + 1][1] - half[1])
                d, t = segment_distance(p, a, b)
                reach = half[0] + t * (half[1] - half[0])
                coverage = max(coverage, 1.0 - smoothstep(reach - 0.25, reach + 0.25, d))
            row.append(LINER_COLOUR + (0.95 * coverage,))
        rows.append(row)
    return w * LINER_SCALE, h * LINER_SCALE, rows


def rect_item(name, mode, blend, res, rect):
    x, y, w, h = rect
    return {"name": name, "mode": mode, "blend": blend, "res": res, "x": x, "y": y, "w": w, "h": h}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "rose"
    os.makedirs(out_dir, exist_ok=True)
    uvs = read_face_mesh_uvs()
    write_png(os.path.join(out_dir, "lip.png"), *lip_image())
    write_png(os.path.join(out_dir, "cheek.png"), *cheek_image(uvs))
    write_png(os.path.join(out_dir, "eyeliner_right.png"), *liner_image(RIGHT_LID, RIGHT_LINER_RECT))
    write_png(os.path.join(out_dir, "eyeliner_left.png"), *liner_image(LEFT_LID, LEFT_LINER_RECT))
    items = [
        rect_item("lip", 3, 2, "lip.png", LIP_RECT),
        {"name": "cheek", "mode": 2, "blend": 2, "res": "cheek.png"},
        rect_item("eyeliner_left", 1, 2, "eyeliner_left.png", LEFT_LINER_RECT),
        rect_item("eyeliner_right", 1, 2, "eyeliner_right.png", RIGHT_LINER_RECT),
    ]
    with open(os.path.join(out_dir, "config.json"), "w") as out:
        json.dump({"items": items}, out, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
