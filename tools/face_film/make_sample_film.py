#!/usr/bin/env python3
"""Writes the sample face film: four 256 x 256 RGBA frames in the face mesh's texture layout
(the UV layout a UV face film draws in), face paint that changes colour from frame to frame:
a soft disc on each cheek and a striped band across the forehead, transparent elsewhere.

    python3 tools/face_film/make_sample_film.py examples/data/films/paint

The layout comes from tools/face_topology/face_mesh_uv.txt (v there counts from the bottom)."""
import colorsys
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from sample_images import read_face_mesh_uvs, write_rgba_png  # noqa: E402

SIZE = 256
FRAMES = 4


def frame(uvs, index):
    cheeks = [uvs[205], uvs[425]]
    forehead = uvs[151]
    eye_row = (uvs[159][1] + uvs[386][1]) / 2
    hue = index / FRAMES
    rows = []
    for y in range(SIZE):
        row = []
        v = (y + 0.5) / SIZE
        for x in range(SIZE):
            u = (x + 0.5) / SIZE
            r = g = b = a = 0.0
            for cu, cv in cheeks:
                d = math.hypot(u - cu, v - cv) / 0.075
                if d < 1.0:
                    r, g, b = colorsys.hsv_to_rgb((hue + 0.95) % 1.0, 0.6, 1.0)
                    a = max(a, 0.75 * (1.0 - d * d))
            # Three stripes across the forehead, above the brows.
            if forehead[1] - 0.09 < v < eye_row - 0.07 and abs(u - forehead[0]) < 0.2:
                stripe = int((v - forehead[1] + 0.09) / 0.03)
                if stripe % 2 == 0:
                    r, g, b = colorsys.hsv_to_rgb((hue + stripe / 6.0) % 1.0, 0.9, 1.0)
                    a = 0.8 * (1.0 - abs(u - forehead[0]) / 0.2)
            row += [int(round(c * 255)) for c in (r, g, b, a)]
        rows.append(row)
    return rows


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "films"
    os.makedirs(out_dir, exist_ok=True)
    uvs = read_face_mesh_uvs()
    for index in range(FRAMES):
        write_rgba_png(os.path.join(out_dir, "frame_%d.png" % index), SIZE, SIZE, frame(uvs, index))


if __name__ == "__main__":
    main()
