#!/usr/bin/env python3
"""Writes the default resource directories of the sample host: our own lookup tables and the
"config.json" through which quon_effects_set_resources finds them.

    python3 tools/lookup_tables/make_lookup_tables.py [examples/data]

Makes, below the given directory (default examples/data):
  resources/whitening/        whitening table: a curve that lifts the mid-tones      (filter 3001)
  resources/rosy/             rosy table: a warm pink tint over the mid-tones        (filter 3005)
  resources/teeth_whitening/  teeth table: brighter, the yellow taken out            (filter 3030)
  filters/warm/               a colour filter for quon_effects_set_filter, as a table directory
                              with its own "config.json" ("version", "lut")
  stickers/colour/res/        the table of the colour sticker (its "filter.config", written by
                              hand, names it as "tablePath"): a cool, teal grade

Colour-filter tables are 512 x 512 images of 8 x 8 squares of 64 x 64: square q = 8 row + column
holds blue level q of 64, red runs along x and green along y inside it. The teeth table has the
smaller layout of the teeth filter: 64 x 64 of 4 x 4 squares of 16 x 16 (a 16-level cube).
Only the Python standard library is used (PNG written with zlib), so the output is byte-stable.
"""
import json
import os
import struct
import sys
import zlib


def clamp(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def lift_midtones(x):
    # 0 and 1 stay; 0.5 becomes about 0.6.
    return clamp(x + 0.4 * x * (1.0 - x))


def whitening(r, g, b):
    return lift_midtones(r), lift_midtones(g), lift_midtones(b)


def rosy(r, g, b):
    # Pink (more red and a little blue, less green), strongest in the mid-tones.
    luma = 0.299 * r + 0.587 * g + 0.114 * b
    w = 4.0 * luma * (1.0 - luma)
    return clamp(r + 0.10 * w), clamp(g - 0.03 * w), clamp(b + 0.03 * w)


def teeth(r, g, b):
    # Yellow is blue below red and green: raise blue towards them, then brighten.
    yellow = max(0.0, (r + g) / 2.0 - b)
    b = b + 0.7 * yellow
    return lift_midtones(r), lift_midtones(g), lift_midtones(clamp(b))


def warm(r, g, b):
    return clamp(r * 1.08 + 0.02), clamp(g * 1.02), clamp(b * 0.88)


def cool(r, g, b):
    # Shadows towards teal, highlights kept: blue and a little green up, red down.
    return clamp(r * 0.82), clamp(g * 1.0 + 0.03), clamp(b * 1.1 + 0.08)


def table(transform, levels, per_line):
    """Rows of RGB bytes: a cube of `levels` levels as per_line x per_line squares."""
    size = levels * per_line
    rows = []
    for y in range(size):
        row = bytearray()
        square_row, green = divmod(y, levels)
        for x in range(size):
            square_column, red = divmod(x, levels)
            blue = square_row * per_line + square_column
            out = transform(red / (levels - 1), green / (levels - 1), blue / (levels - 1))
            row += bytes(int(round(c * 255.0)) for c in out)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) // 3
    # Filter "Sub" on every row: neighbouring table entries differ by a few levels, which
    # compresses far better than the entries themselves.
    raw = b"".join(b"\x01" + bytes((row[i] - (row[i - 3] if i >= 3 else 0)) & 0xFF for i in range(len(row)))
                   for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_json(path, value):
    with open(path, "w") as f:
        json.dump(value, f, indent=2)
        f.write("\n")


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "examples", "data")
    resources = [
        ("whitening", 3001, "whitening_lookup", whitening, 64, 8),
        ("rosy", 3005, "rosy_lookup", rosy, 64, 8),
        ("teeth_whitening", 3030, "teeth_beauty_lookup", teeth, 16, 4),
    ]
    for name, filter_type, key, transform, levels, per_line in resources:
        directory = os.path.join(base, "resources", name)
        os.makedirs(directory, exist_ok=True)
        write_png(os.path.join(directory, name + "_lut.png"), table(transform, levels, per_line))
        write_json(os.path.join(directory, "config.json"), {"filter": filter_type, "resources": {key: name + "_lut.png"}})
    directory = os.path.join(base, "filters", "warm")
    os.makedirs(directory, exist_ok=True)
    write_png(os.path.join(directory, "warm_lut.png"), table(warm, 64, 8))
    write_json(os.path.join(directory, "config.json"), {"version": "1", "lut": "warm_lut.png"})
    directory = os.path.join(base, "stickers", "colour", "res")
    os.makedirs(directory, exist_ok=True)
    write_png(os.path.join(directory, "cool_lut.png"), table(cool, 64, 8))


if __name__ == "__main__":
    main()
