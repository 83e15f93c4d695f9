#!/usr/bin/env python3
"""Writes the sample backgrounds into a directory:
- hills.png, a 960 x 540 landscape for the background flags: a sky from deep to pale blue with a
  low sun and a few soft clouds, two ranges of green hills and a row of fence posts, so that the
  crop and the scale of each fit can be seen;
- green.png, 64 x 64 of pure green (0, 255, 0), to put a green screen behind the portrait for the
  chroma key.

    python3 tools/backgrounds/make_sample_background.py examples/data/backgrounds"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from sample_images import write_rgba_png  # noqa: E402

WIDTH, HEIGHT = 960, 540
SUN = (690.0, 150.0, 46.0)
CLOUDS = ((180, 110, 70), (260, 95, 55), (420, 170, 60), (830, 80, 50))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def pixel(x, y):
    v = y / (HEIGHT - 1)
    colour = mix((40, 90, 200), (175, 205, 235), v)
    glow = max(0.0, 1.0 - math.hypot(x - SUN[0], y - SUN[1]) / 220.0)
    colour = mix(colour, (255, 236, 180), 0.6 * glow * glow)
    if math.hypot(x - SUN[0], y - SUN[1]) < SUN[2]:
        colour = (255, 225, 120)
    for cx, cy, r in CLOUDS:
        d = math.hypot((x - cx) / 2.2, y - cy) / r
        if d < 1.0:
            colour = mix(colour, (250, 250, 252), 0.85 * (1.0 - d * d))
    far = 330 + 30 * math.sin(x / 110.0 + 1.0) + 12 * math.sin(x / 37.0)
    if y > far:
        colour = mix((86, 140, 110), (70, 120, 95), min(1.0, (y - far) / 60.0))
    near = 400 + 35 * math.sin(x / 150.0) + 8 * math.sin(x / 23.0)
    if y > near:
        colour = mix((70, 150, 60), (40, 105, 40), min(1.0, (y - near) / 140.0))
        colour = tuple(c + 10 * math.sin(x / 9.0) * math.sin(y / 7.0) for c in colour)
    if x % 80 < 7 and near - 60 < y < near + 10:
        colour = (92, 66, 48)
    return tuple(max(0, min(255, int(round(c)))) for c in colour) + (255,)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sample_background.py DIR")
    rows = [[c for x in range(WIDTH) for c in pixel(x, y)] for y in range(HEIGHT)]
    write_rgba_png(os.path.join(sys.argv[1], "hills.png"), WIDTH, HEIGHT, rows)
    write_rgba_png(os.path.join(sys.argv[1], "green.png"), 64, 64, [[0, 255, 0, 255] * 64] * 64)


if __name__ == "__main__":
    main()
