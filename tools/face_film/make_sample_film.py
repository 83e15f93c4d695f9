#!/usr/bin/env python3
"""Writes the sample face film: four 256 x 256 RGBA frames in the face mesh's texture layout
(the UV layout a UV face film draws in), face paint that changes colour from frame to frame:
a soft disc on each cheek and a striped band across the forehead, transparent elsewhere.

    python3 tools/face_film/make_sample_film.py examples/data/films/paint

The layout comes from tools/face_topology/face_mesh_uv.txt (v there counts from the bottom)."""
import colorsys
import math
import os
import struct
import sys
import zlib

SIZE = 256
FRAMES = 4
HERE = os.path.dirname(os.path.abspath(__file__))


def read_uvs():
    uvs = []
    with open(os.path.join(HERE, "..", "face_topology", "face_mesh_uv.txt")) as table:
        for line in table:
            if line.startswith("#") or not line.strip():
                continue
            u, v = (float(value) for value in line.split())
            uvs.append((u, 1.0 - v))  # image rows run down
    return uvs


def png(path, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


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
    uvs = read_uvs()
    for index in range(FRAMES):
        png(os.path.join(out_dir, "frame_%d.png" % index), frame(uvs, index))


if __name__ == "__main__":
    main()
