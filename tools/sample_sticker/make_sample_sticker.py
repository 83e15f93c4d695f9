#!/usr/bin/env python3
"""Writes the images and the encrypted module of the sample scripted sticker.

    python3 tools/sample_sticker/make_sample_sticker.py build/tools/lua_chunk_encrypt [examples/data/stickers/party]

Below the sticker directory (its filter.config and src/pendant.lua are written by hand):
  res/glow.png       64 x 64: a warm band along the edges fading inwards, transparent in the middle
                     (the script screens it over the camera picture, blend mode 6)
  res/card.png       8 x 8 white: the card behind the cut-out face
  res/star.png       32 x 32: a yellow star with a dark rim (the marker on the nose tip)
  res/paint/N.png    three 256 x 256 frames in the face mesh's texture layout (the UV face film):
                     a pink disc on each cheek, and whiskers whose colour changes from frame to frame
  src/marker.lua     tools/sample_sticker/marker.lua encrypted with the build's chunk key by the
                     given lua_chunk_encrypt (packages must be encrypted with the key of the build
                     that runs them)

Only the Python standard library is used (PNG written with zlib), so the output is byte-stable.
The texture layout is read as the sample face film's writer reads it (tools/face_film).
"""
import colorsys
import math
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "face_film"))
from make_sample_film import read_uvs  # noqa: E402  (the face mesh's texture layout, rows top first)

# Shared with the sticker's tests: the band's colour and width, the cheek paint.
GLOW_SIZE = 64
GLOW_BAND = 3          # texels of full colour along each edge
GLOW_FADE = 8          # texels over which it fades out inwards
GLOW_COLOR = (255, 140, 50)
CHEEK_COLOR = (255, 70, 150)
CHEEK_ALPHA = 0.85
CHEEK_RADIUS = 0.05    # in texture coordinates
CHEEK_POINTS = (205, 425)
PAINT_SIZE = 256
PAINT_FRAMES = 3


def png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def byte(value):
    return max(0, min(255, int(round(value))))


def glow():
    rows = []
    for y in range(GLOW_SIZE):
        row = []
        for x in range(GLOW_SIZE):
            edge = min(x, y, GLOW_SIZE - 1 - x, GLOW_SIZE - 1 - y)
            fade = 1.0 - (edge - GLOW_BAND + 1) / GLOW_FADE if edge >= GLOW_BAND else 1.0
            alpha = max(0.0, fade)
            row += list(GLOW_COLOR) + [byte(255 * alpha)]
        rows.append(row)
    return rows


def star():
    size = 32
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
            radius = math.hypot(dx, dy)
            angle = math.atan2(dy, dx)
            # Five points: the outline's radius swings between 6 and 15 pixels.
            reach = 6 + 9 * (0.5 + 0.5 * math.cos(5 * (angle + math.pi / 2)))
            if radius <= reach - 1.5:
                row += [255, 215, 40, 255]
            elif radius <= reach:
                row += [120, 60, 0, 255]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def segment_distance(p, a, b):
    ax, ay = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * ay) / (ax * ax + ay * ay)))
    return math.hypot(p[0] - a[0] - t * ax, p[1] - a[1] - t * ay)


def paint(uvs, index):
    cheeks = [uvs[i] for i in CHEEK_POINTS]
    whisker_color = colorsys.hsv_to_rgb(index / PAINT_FRAMES, 0.8, 0.9)
    whiskers = []
    for side, (cu, cv) in zip((-1, 1), cheeks):
        for tilt in (-0.04, 0.0, 0.04):
            start = (cu - side * 0.02, cv + 0.02 + tilt * 0.5)
            whiskers.append((start, (start[0] + side * 0.16, start[1] + tilt)))
    rows = []
    for y in range(PAINT_SIZE):
        row = []
        v = (y + 0.5) / PAINT_SIZE
        for x in range(PAINT_SIZE):
            u = (x + 0.5) / PAINT_SIZE
            pixel = [0, 0, 0, 0]
            if any(math.hypot(u - cu, v - cv) < CHEEK_RADIUS for cu, cv in cheeks):
                pixel = list(CHEEK_COLOR) + [byte(255 * CHEEK_ALPHA)]
            elif any(segment_distance((u, v), a, b) < 0.006 for a, b in whiskers):
                pixel = [byte(255 * c) for c in whisker_color] + [255]
            row += pixel
        rows.append(row)
    return rows


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    encrypt = sys.argv[1]
    sticker = sys.argv[2] if len(sys.argv) > 2 else os.path.join("examples", "data", "stickers", "party")
    res = os.path.join(sticker, "res")
    png(os.path.join(res, "glow.png"), GLOW_SIZE, GLOW_SIZE, glow())
    png(os.path.join(res, "card.png"), 8, 8, [[255, 255, 255, 255] * 8] * 8)
    png(os.path.join(res, "star.png"), 32, 32, star())
    uvs = read_uvs()
    for index in range(PAINT_FRAMES):
        png(os.path.join(res, "paint", "%d.png" % index), PAINT_SIZE, PAINT_SIZE, paint(uvs, index))
    os.makedirs(os.path.join(sticker, "src"), exist_ok=True)
    subprocess.run([encrypt, os.path.join(HERE, "marker.lua"), os.path.join(sticker, "src", "marker.lua")], check=True)


if __name__ == "__main__":
    main()
