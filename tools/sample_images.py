"""Helpers of the scripts that write the bundled sample images: RGBA PNG files and the face
mesh's texture layout."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_rgba_png(path, width, height, rows):
    """rows: `height` rows top first, each a sequence of 4 * `width` bytes (r, g, b, a)."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def read_face_mesh_uvs():
    """The 468 (u, v) pairs of tools/face_topology/face_mesh_uv.txt with v counted from the top, as
    image rows run (the file counts it from the bottom)."""
    uvs = []
    with open(os.path.join(HERE, "face_topology", "face_mesh_uv.txt")) as table:
        for line in table:
            if line.startswith("#") or not line.strip():
                continue
            u, v = (float(value) for value in line.split())
            uvs.append((u, 1.0 - v))
    return uvs
