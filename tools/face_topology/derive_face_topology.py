#!/usr/bin/env python3
"""Derives the face-mesh topology tables and writes them as C++ constants.

Inputs (beside this script):
  face_mesh_tesselation.txt  the 898-triangle tesselation of the 468-point face mesh (kind 2)
  face_mesh_uv.txt           the canonical texture layout of the 468 points

Output:
  engine/src/ai/face/FaceMeshTopologyTables.inc (included by FaceMeshTopology.cpp)

Usage:
  derive_face_topology.py            rewrite the .inc file
  derive_face_topology.py --check    derive again and fail if the committed file differs

Only the standard library is used, so anyone can re-run it. Every list is checked here against
its rules (counts, first rows, membership, orientation, coverage of the canonical face) before
anything is written; the C++ tests check the same rules on the compiled tables.
"""

import collections
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUTPUT = os.path.join(ROOT, "engine", "src", "ai", "face", "FaceMeshTopologyTables.inc")

MESH_POINTS = 468
EXTRA_POINTS = 22
COORDINATE_COUNT = 498          # mesh, extra outline points, image border

# ---------------------------------------------------------------------------------------------
# Point sets (face-mesh numbering)
# ---------------------------------------------------------------------------------------------

# The inner lip contour: upper half, then lower half (78 and 308 are the mouth corners).
INNER_LIP_CONTOUR = [78, 191, 80, 81, 82, 13, 312, 311, 310, 415, 308,
                     78, 95, 88, 178, 87, 14, 317, 402, 318, 324, 308]

# Point lists as their users know them. The outer list carries 287 where the lip outline has
# its corner 291, and the oval carries 140 where the outline runs through 149; the lists are
# kept as they stand (their users rely on them), the derivations below use the real outlines.
OUTER_LIP_POINTS = [185, 40, 39, 37, 0, 267, 269, 270, 409, 287, 375, 321, 405, 314, 17, 84,
                    181, 91, 146, 61]
FACE_OVAL_POINTS = [454, 323, 361, 288, 397, 365, 379, 378, 400, 377, 152, 148, 176, 140, 150,
                    136, 172, 58, 132, 93, 234, 127, 162, 21, 54, 103, 67, 109, 10, 338, 297,
                    332, 284, 251, 389, 356]

# The outer outline of the lips as edges of the mesh (closed loop).
LIP_OUTLINE = [61, 185, 40, 39, 37, 0, 267, 269, 270, 409, 291, 375, 321, 405, 314, 17, 84, 181,
               91, 146]

EYE_CONTOURS = [
    [7, 33, 133, 144, 145, 153, 154, 155, 157, 158, 159, 160, 161, 163, 173, 246],
    [249, 263, 362, 373, 374, 380, 381, 382, 384, 385, 386, 387, 388, 390, 398, 466],
]
EYE_OUTER_CORNERS = [33, 263]
EYE_INNER_CORNER_EXTRA = (133, 243)   # inner corner of the first eye and the point beyond it

EYEBROWS = [
    [46, 52, 53, 55, 63, 65, 66, 70, 105, 113, 124, 193, 221, 222, 223, 224, 225],
    [276, 282, 283, 285, 293, 295, 296, 300, 334, 342, 353, 417, 441, 442, 443, 444, 445],
]

# Extra outline point k (coordinate entry 468 + k) is the midpoint of these two mesh points.
EXTRA_POINT_PAIRS = [
    (148, 152), (148, 176), (176, 149), (149, 150), (150, 136), (136, 172), (172, 58), (58, 132),
    (132, 93), (93, 234), (234, 127), (356, 454), (454, 323), (323, 361), (361, 288), (288, 397),
    (397, 365), (365, 379), (379, 378), (378, 400), (400, 377), (152, 377),
]

# Image border entries 490-497 in clip space.
BORDER_POINTS = [(-1, -1), (1, 1), (0, -1), (1, -1), (-1, 0), (-1, 1), (0, 1), (1, 0)]

EYE_INDEXES = [145, 374]
JAW_LINE_INDEXES = [234, 172, 172, 176, 454, 397, 397, 400]
FACE_LIFT_POINTS = [234, 176, 454, 400]

# Face-slimming warp records: (origin, target, axis scale), left half then right half.
FACE_SHAPE_WARP_POINTS = [
    (21, 226, 1.0), (162, 226, 1.0), (127, 226, 1.0), (478, 226, 1.0), (234, 226, 1.0),
    (477, 226, 1.0), (93, 226, 1.0),
    (476, 142, 1.0), (132, 142, 1.1), (475, 142, 1.1), (58, 142, 1.2), (474, 142, 1.2),
    (172, 142, 1.3), (473, 142, 1.4), (136, 142, 1.5), (472, 142, 1.6),
    (150, 16, 1.7), (471, 16, 1.8),
    (149, 11, 1.8), (470, 11, 1.8),
    (176, 0, 1.8), (469, 0, 1.8), (148, 0, 1.8),
    (251, 446, 1.0), (389, 446, 1.0), (356, 446, 1.0), (479, 446, 1.0), (454, 446, 1.0),
    (480, 446, 1.0), (323, 446, 1.0), (481, 446, 1.0),
    (361, 371, 1.1), (482, 371, 1.1), (288, 371, 1.2), (483, 371, 1.2), (397, 371, 1.3),
    (484, 371, 1.4), (365, 371, 1.5), (485, 371, 1.6),
    (379, 16, 1.7), (486, 16, 1.8),
    (378, 11, 1.8), (487, 11, 1.8),
    (400, 0, 1.8), (488, 0, 1.8), (377, 0, 1.8),
]


def fail(message):
    sys.exit("derive_face_topology: " + message)


def check(condition, message):
    if not condition:
        fail(message)


# ---------------------------------------------------------------------------------------------
# Inputs
# ---------------------------------------------------------------------------------------------

def read_rows(name, width):
    rows = []
    with open(os.path.join(HERE, name)) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            check(len(fields) == width, "%s: bad row %r" % (name, line))
            rows.append(fields)
    return rows


def read_inputs():
    kind2 = [tuple(int(v) for v in row) for row in read_rows("face_mesh_tesselation.txt", 3)]
    uv_text = read_rows("face_mesh_uv.txt", 2)
    check(len(kind2) == 898, "the tesselation must hold 898 triangles")
    check(len(uv_text) == MESH_POINTS, "the texture layout must hold 468 points")
    return kind2, uv_text


# ---------------------------------------------------------------------------------------------
# Geometry helpers
# ---------------------------------------------------------------------------------------------

def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def signed_area2(points, tri):
    return cross(points[tri[0]], points[tri[1]], points[tri[2]])


def min_angle(points, tri):
    best = math.pi
    for k in range(3):
        o, a, b = points[tri[k]], points[tri[(k + 1) % 3]], points[tri[(k + 2) % 3]]
        ax, ay, bx, by = a[0] - o[0], a[1] - o[1], b[0] - o[0], b[1] - o[1]
        la, lb = math.hypot(ax, ay), math.hypot(bx, by)
        if la == 0 or lb == 0:
            return 0.0
        c = max(-1.0, min(1.0, (ax * bx + ay * by) / (la * lb)))
        best = min(best, math.acos(c))
    return best


def rotations(tri):
    a, b, c = tri
    return [(a, b, c), (b, c, a), (c, a, b)]


def same_winding(t, u):
    return tuple(u) in rotations(tuple(t))


def reverse(tri):
    return (tri[0], tri[2], tri[1])


def edges_of(tri):
    return [(tri[0], tri[1]), (tri[1], tri[2]), (tri[2], tri[0])]


def coordinates_for_pose(uv, width, height, centre, face_width, roll_degrees):
    """The 498 clip-space entries of a face laid out like the canonical texture, as the face
    mesh filter publishes them: points in frame pixels with y counted from the bottom row
    (so the texture's image-row v is flipped), extra points as midpoints, then the border."""
    cos_r, sin_r = math.cos(math.radians(roll_degrees)), math.sin(math.radians(roll_degrees))
    pixels = []
    for u, v in uv:                           # v: image-row form, 0 at the top of the face
        dx, dy = (u - 0.5) * face_width, (0.5 - v) * face_width
        pixels.append((centre[0] + dx * cos_r - dy * sin_r, centre[1] + dx * sin_r + dy * cos_r))
    for a, b in EXTRA_POINT_PAIRS:
        pixels.append(((pixels[a][0] + pixels[b][0]) / 2, (pixels[a][1] + pixels[b][1]) / 2))
    ndc = [(x / width * 2 - 1, y / height * 2 - 1) for x, y in pixels]
    ndc.extend(BORDER_POINTS)
    return ndc


def canonical_coordinates(uv):
    return coordinates_for_pose(uv, 512, 512, (256, 256), 256, 0)


def validation_poses(uv):
    """Frames and face placements the extended mesh must triangulate without a fold: portrait
    (3:4, 9:16), square and landscape (4:3, 16:9) frames; the face a third to a half of the
    frame's shorter side, moved off centre and rolled."""
    poses = []
    for width, height in ((480, 640), (720, 1280), (512, 512), (640, 480), (1280, 720)):
        short = min(width, height)
        for size in (0.3, 0.4, 0.5):
            for ox, oy in ((0, 0), (0.12, 0), (-0.12, 0), (0, 0.1), (0, -0.1)):
                for roll in (-20, 0, 20):
                    centre = (width * (0.5 + ox), height * (0.5 + oy))
                    poses.append(coordinates_for_pose(uv, width, height, centre, short * size, roll))
    return poses


# ---------------------------------------------------------------------------------------------
# Kinds 0-2
# ---------------------------------------------------------------------------------------------

def derive_kinds(kind2):
    check(kind2[:5] == [(127, 34, 139), (11, 0, 37), (232, 231, 120), (72, 37, 39), (128, 121, 47)],
          "unexpected first rows of the tesselation")
    inner = set(INNER_LIP_CONTOUR)
    eyes = set(EYE_CONTOURS[0]) | set(EYE_CONTOURS[1])
    mouth = [t for t in kind2 if set(t) <= inner]
    eye_openings = [t for t in kind2 if set(t) <= eyes]
    check(len(mouth) == 18 and len(eye_openings) == 28, "mouth/eye opening counts")
    check(mouth == kind2[-18:], "the mouth opening closes the tesselation")
    kind0 = [t for t in kind2 if t not in mouth]
    kind1 = [t for t in kind0 if t not in eye_openings]
    check(len(kind0) == 880 and len(kind1) == 852, "kind 0/1 counts")
    return kind0, kind1, mouth


# ---------------------------------------------------------------------------------------------
# Lips
# ---------------------------------------------------------------------------------------------

def edge_map(tris):
    result = collections.defaultdict(list)
    for i, t in enumerate(tris):
        for a, b in edges_of(t):
            result[frozenset((a, b))].append(i)
    return result


def derive_lips(kind2, mouth):
    """The lips: every triangle of kind 2 between the lip outline and the mouth opening (a flood
    over shared edges from the opening, stopped by the outline), in reverse kind-2 order.
    With the opening: the 120 lip triangles, then the opening closed from the lip point 62 next
    to the mouth corner 78 (the 21-corner polygon 62, 191, ..., 308, ..., 95, 78 takes 19
    triangles: 62-191-78, then the 18 opening triangles in kind-2 order)."""
    edges = edge_map(kind2)
    outline = set(frozenset((LIP_OUTLINE[k], LIP_OUTLINE[(k + 1) % len(LIP_OUTLINE)]))
                  for k in range(len(LIP_OUTLINE)))
    check(all(e in edges for e in outline), "the lip outline must run along mesh edges")
    mouth_rows = set(kind2.index(t) for t in mouth)
    seen, stack = set(mouth_rows), list(mouth_rows)
    while stack:
        i = stack.pop()
        for a, b in edges_of(kind2[i]):
            e = frozenset((a, b))
            if e in outline:
                continue
            for j in edges[e]:
                if j not in seen:
                    seen.add(j)
                    stack.append(j)
    band_rows = sorted(seen - mouth_rows, reverse=True)
    lips = [kind2[i] for i in band_rows]
    corner = (62, 191, 78)
    check(any(set(t) == set(corner) for t in lips), "62-191-78 is a lip triangle")
    lips_with_opening = lips + [corner] + mouth
    return lips, lips_with_opening


# ---------------------------------------------------------------------------------------------
# Strip walks (eyes, eyebrows)
# ---------------------------------------------------------------------------------------------

def walk(tris, start, write):
    """Breadth-first walk over shared edges from `start` (written as given). Neighbours are
    visited in the order of the edges of the triangle as written; `write(p, q, new)` returns the
    row of a triangle reached over the edge p->q of the previous row, `new` its third point."""
    remaining = {frozenset(t): t for t in tris}
    check(frozenset(start) in remaining, "walk start %r not in the list" % (start,))
    del remaining[frozenset(start)]
    order, queue = [start], [start]
    while queue:
        current = queue.pop(0)
        for p, q in edges_of(current):
            for key in list(remaining):
                if p in key and q in key:
                    (new,) = key - {p, q}
                    row = write(p, q, new)
                    check(same_winding(remaining[key], row), "walk changed a winding")
                    del remaining[key]
                    order.append(row)
                    queue.append(row)
    check(not remaining, "walk did not reach every triangle")
    return order


def derive_eyes(kind2, points):
    """Both eye openings: the kind-2 triangles with all three points on an eye contour, and for
    the first eye one more triangle reaching past its inner corner 133 to 243. Each eye is
    walked as a strip from its outer corner; a row reached over the edge p->q is written
    (q, p, new), in kind-2 winding."""
    result = []
    for eye, outer_corner in zip(EYE_CONTOURS, EYE_OUTER_CORNERS):
        contour = set(eye)
        opening = [t for t in kind2 if set(t) <= contour]
        if outer_corner == EYE_OUTER_CORNERS[0]:
            corner, beyond = EYE_INNER_CORNER_EXTRA
            # of the two contour edges at the inner corner, take the one whose triangle with
            # 243 is the better shaped; the triangle keeps the opening's winding
            best = None
            for t in opening:
                if corner not in t:
                    continue
                for p, q in edges_of(t):
                    if corner in (p, q):
                        other = p if q == corner else q
                        if sum(1 for u in opening if corner in u and other in u) != 1:
                            continue                # an inner edge, not the contour
                        cand = (q, p, beyond)
                        if signed_area2(points, cand) * signed_area2(points, t) > 0:
                            score = min_angle(points, cand)
                            if best is None or score > best[0]:
                                best = (score, cand)
            check(best is not None, "no triangle for 243")
            opening.append(best[1])
        start = next(t for t in opening if outer_corner in t and
                     sum(1 for u in opening if len(set(u) & set(t)) == 2) == 1)
        start = next(r for r in rotations(start) if r[0] == outer_corner)
        result.extend(walk(opening, start, lambda p, q, new: (q, p, new)))
    return result


def derive_eyebrows(kind2, points):
    """Both eyebrows, over their 17 points each: the kind-2 triangles with all three points on
    the eyebrow, plus the triangles that close the gaps kind 2 leaves where its triangles reach
    outside the point set: the inner end over 193 / 417 (in place of 189 / 413) and the notch
    left by 107 / 336. That is 18 a side; the second eyebrow also closes the notch at its tail
    left by 383 (353-300-276), which brings the list to its 37 triangles. Wound opposite to
    kind 2; each eyebrow is walked from its tail triangle, a row reached over the edge p->q
    written (p, new, q)."""
    fills = [
        [(221, 55, 193), (66, 55, 65)],
        [(441, 285, 417), (296, 285, 295), (353, 300, 276)],
    ]
    starts = [(124, 46, 113), (353, 342, 276)]
    result = []
    for brow, extra, start in zip(EYEBROWS, fills, starts):
        points_set = set(brow)
        tris = [reverse(t) for t in kind2 if set(t) <= points_set]
        reference = signed_area2(points, tris[0])
        for t in extra:
            check(set(t) <= points_set, "fill outside the eyebrow")
            tris.append(t if signed_area2(points, t) * reference > 0 else reverse(t))
        first = next(r for t in tris if set(t) == set(start)
                     for r in rotations(t) if r[0] == start[0])
        result.extend(walk(tris, first, lambda p, q, new: (p, new, q)))
    return result


# ---------------------------------------------------------------------------------------------
# Extended mesh
# ---------------------------------------------------------------------------------------------

# Opening rows of the extended list; they are fixed, the derivation has to make room for them.
EXTENDED_FIRST_ROWS = [(281, 4, 5), (4, 281, 275), (72, 82, 38)]
EXTENDED_TRIANGLES = 984
EXTENDED_BEYOND_MESH = 127      # triangles that use an extra point or the image border

# A triangulation of V points with B of them on the frame has 2V - B - 2 triangles: all 498
# entries would give 986. The list holds 984, so exactly one entry stays out; it is the
# forehead point 151, which no warp moves (the lifts only move vertices within half an eye
# distance of the outline points they pull), so leaving it out changes no drawn pixel.
# Dropping a point keeps the mesh conforming; the other way to lose two triangles, T-junctions
# at extra points, would open cracks as soon as a warp moves an extra point off the midpoint
# of its neighbours.
EXTENDED_LEFT_OUT = 151

# Frame entries in counter-clockwise order around the picture (clip space, y up).
FRAME_LOOP = [490, 492, 493, 497, 491, 496, 495, 494]


class OrderedMesh:
    """An ordered triangle list; a local re-triangulation takes the place of what it replaces."""

    def __init__(self, tris):
        self.tris = list(tris)

    def find(self, vertex_set):
        hits = [i for i, t in enumerate(self.tris) if set(t) == set(vertex_set)]
        check(len(hits) == 1, "triangle %r not found once" % (sorted(vertex_set),))
        return hits[0]

    def replace(self, old_rows, new_tris):
        slot = min(old_rows)
        for i in sorted(old_rows, reverse=True):
            del self.tris[i]
        self.tris[slot:slot] = list(new_tris)

    def with_edge(self, a, b):
        return [i for i, t in enumerate(self.tris) if a in t and b in t]


def clockwise(points, tri):
    """Writes a triangle clockwise in clip space (y up): the lift draws with front faces
    clockwise culled after flipping y, so these are the faces it keeps."""
    return tuple(tri) if signed_area2(points, tri) < 0 else reverse(tri)


def best_polygon_triangulation(points, polygon):
    """Triangulation of a small convex polygon maximising the smallest angle (interval DP)."""
    n = len(polygon)
    best = {}
    for length in range(2, n):
        for i in range(0, n - length):
            j = i + length
            choice = None
            for k in range(i + 1, j):
                tri = (polygon[i], polygon[k], polygon[j])
                if signed_area2(points, tri) >= 0:      # polygon is clockwise
                    continue
                score = min_angle(points, tri)
                tris = [tri]
                for a, b in ((i, k), (k, j)):
                    if b - a >= 2:
                        sub = best.get((a, b))
                        if sub is None:
                            score = -1
                            break
                        score = min(score, sub[0])
                        tris = tris + sub[1]
                if score > 0 and (choice is None or score > choice[0]):
                    choice = (score, tris)
            if choice is not None:
                best[(i, j)] = choice
    check((0, n - 1) in best, "polygon %r cannot be triangulated" % (polygon,))
    return best[(0, n - 1)][1]


def star_polygon(mesh, vertex):
    """The link of an interior vertex as a clockwise polygon."""
    nxt = {}
    for t in mesh.tris:
        if vertex in t:
            k = t.index(vertex)
            nxt[t[(k + 1) % 3]] = t[(k + 2) % 3]
    start = min(nxt)
    polygon = [start]
    while nxt[polygon[-1]] != start:
        polygon.append(nxt[polygon[-1]])
    check(len(polygon) == len(nxt), "vertex %d is not interior" % vertex)
    return polygon


def boundary_loop(tris):
    directed = set()
    for t in tris:
        directed.update(edges_of(t))
    nxt = {}
    for a, b in directed:
        if (b, a) not in directed:
            check(a not in nxt, "boundary is not a simple loop")
            nxt[a] = b
    start = min(nxt)
    loop = [start]
    while nxt[loop[-1]] != start:
        loop.append(nxt[loop[-1]])
    check(len(loop) == len(nxt), "boundary is not one loop")
    return loop


def ring_triangulation(inner, poses):
    """Triangles between the face outline (counter-clockwise list `inner`) and the frame.
    Each outline edge is joined to one frame entry, the entries advancing monotonically around
    the frame; between two outline edges on different entries, the outline point is joined to
    the frame edges in between. Of all such rings the one whose worst triangle (smallest angle
    over every validation pose) is best is taken; every triangle must be clockwise in every
    pose, so the ring holds for all of them."""
    n, m = len(inner), len(FRAME_LOOP)

    def quality(tri):
        worst = math.pi
        for pts in poses:
            if signed_area2(pts, tri) >= 0:
                return -1.0
            worst = min(worst, min_angle(pts, tri))
        return worst

    edge_q = [[quality((inner[i], inner[(i + 1) % n], FRAME_LOOP[j])) for j in range(m)]
              for i in range(n)]
    fan_q = [[quality((FRAME_LOOP[(j + 1) % m], FRAME_LOOP[j], inner[i])) for j in range(m)]
             for i in range(n)]

    def fans(i, j_from, j_to):           # frame edges j_from..j_to-1 joined to inner[i]
        worst, total, tris = math.pi, 0.0, []
        for j in range(j_from, j_to):
            q = fan_q[i][j % m]
            worst, total = min(worst, q), total + q
            tris.append((FRAME_LOOP[(j + 1) % m], FRAME_LOOP[j % m], inner[i]))
        return worst, total, tris

    best = None
    for j0 in range(m):
        # state: frame entry (unrolled, j0..j0+m) of the current outline edge
        table = {j0: (edge_q[0][j0], edge_q[0][j0],
                      [(inner[0], inner[1 % n], FRAME_LOOP[j0])])}
        for i in range(1, n):
            nxt = {}
            for j_prev, (worst, total, tris) in table.items():
                for j in range(j_prev, j0 + m + 1):
                    if j == j0 + m:
                        continue                       # the last entry is j0 again
                    eq = edge_q[i][j % m]
                    fw, ft, ftris = fans(i, j_prev, j)
                    cand = (min(worst, fw, eq), total + ft + eq,
                            tris + ftris + [(inner[i], inner[(i + 1) % n], FRAME_LOOP[j % m])])
                    if cand[0] <= 0:
                        continue
                    if j not in nxt or cand[:2] > nxt[j][:2]:
                        nxt[j] = cand
            table = nxt
        for j_last, (worst, total, tris) in table.items():
            fw, ft, ftris = fans(0, j_last, j0 + m)
            cand = (min(worst, fw), total + ft, tris + ftris)
            if cand[0] > 0 and (best is None or cand[:2] > best[:2]):
                best = cand
    check(best is not None, "no ring holds in every pose")
    return best[2]


def flip_candidates(mesh, canon, frozen):
    """Edges between a triangle on an extra point and a face triangle, whose flip hands the
    extra point one more face point; scored by the smallest angle gained."""
    by_edge = collections.defaultdict(list)
    for i, t in enumerate(mesh.tris):
        for a, b in edges_of(t):
            by_edge[frozenset((a, b))].append(i)
    result = []
    for e, rows in by_edge.items():
        if len(rows) != 2:
            continue
        i, j = rows
        ti, tj = mesh.tris[i], mesh.tris[j]
        if set(ti) in frozen or set(tj) in frozen:
            continue
        beyond_i = any(v >= MESH_POINTS for v in ti)
        beyond_j = any(v >= MESH_POINTS for v in tj)
        if beyond_i == beyond_j or any(v >= MESH_POINTS + EXTRA_POINTS for v in ti + tj):
            continue
        a, b = sorted(e)
        (c,) = set(ti) - {a, b}
        (d,) = set(tj) - {a, b}
        new1, new2 = clockwise(canon, (a, c, d)), clockwise(canon, (b, c, d))
        # the flip is valid when the quad is convex: both new triangles keep the orientation
        # they would have as halves of the quad, i.e. c and d lie on opposite sides of a-b and
        # a and b on opposite sides of c-d
        if cross(canon[c], canon[d], canon[a]) * cross(canon[c], canon[d], canon[b]) >= 0:
            continue
        if cross(canon[a], canon[b], canon[c]) * cross(canon[a], canon[b], canon[d]) >= 0:
            continue
        before = min(min_angle(canon, ti), min_angle(canon, tj))
        after = min(min_angle(canon, new1), min_angle(canon, new2))
        result.append((after - before, i, j, new1, new2))
    result.sort(key=lambda r: (-r[0], sorted(mesh.tris[r[1]]), sorted(mesh.tris[r[2]])))
    return result


def derive_extended(kind2, uv):
    """A triangulation of the 498 coordinate entries (mesh, extra outline points, image border)
    that covers the whole frame, so a warp of its vertices moves the whole picture:
    1. the face: kind 2, every triangle written clockwise in clip space;
    2. the upper-lip column 72-38-82 re-split so that 72-82-38 is a triangle (a fixed row);
    3. point 151 left out, its star re-triangulated (see EXTENDED_LEFT_OUT);
    4. each outline edge with an extra point split at it;
    5. the band from the outline to the frame (ring_triangulation);
    6. edges between the split outline triangles and the face flipped, best angle gain first,
       until 127 triangles use an entry beyond the mesh, so the extra points, which the warps
       move, carry more of the jaw;
    then the fixed first rows are moved to the front. Triangles keep the order of kind 2, a
    re-split in the place of what it replaces, the band after the face."""
    canon = canonical_coordinates(uv)
    poses = validation_poses(uv)
    mesh = OrderedMesh(clockwise(canon, t) for t in kind2)

    # 2. 72-82-38: 38 lies a hair to the outer side of the line 72-82, so the row is a sliver
    #    on that side; the quad 72-12-13-82 on the other side takes its best diagonal.
    old = [mesh.find(s) for s in ({72, 38, 12}, {12, 38, 13}, {38, 82, 13})]
    quad = best_polygon_triangulation(canon, star_polygon_of_quad(canon, [72, 12, 13, 82]))
    mesh.replace(old, [clockwise(canon, (72, 82, 38))] + quad)

    # 3. leave out 151
    polygon = star_polygon(mesh, EXTENDED_LEFT_OUT)
    old = [i for i, t in enumerate(mesh.tris) if EXTENDED_LEFT_OUT in t]
    mesh.replace(old, best_polygon_triangulation(canon, polygon))

    # 4. split the outline edges at the extra points
    for k, (a, b) in enumerate(EXTRA_POINT_PAIRS):
        extra = MESH_POINTS + k
        (row,) = mesh.with_edge(a, b)
        t = mesh.tris[row]
        for p, q in edges_of(t):
            if {p, q} == {a, b}:
                (r,) = set(t) - {p, q}
                mesh.replace([row], [(p, extra, r), (extra, q, r)])
                break

    # 5. the band: the outline is clockwise around the face; the ring wants it the other way
    inner = list(reversed(boundary_loop(mesh.tris)))
    check(len(inner) == 36 + EXTRA_POINTS, "outline with its extra points")
    mesh.tris.extend(ring_triangulation(inner, poses))

    # 6. flips
    frozen = [set(r) for r in EXTENDED_FIRST_ROWS]
    beyond = lambda: sum(1 for t in mesh.tris if max(t) >= MESH_POINTS)
    flips = []
    while beyond() < EXTENDED_BEYOND_MESH:
        cands = flip_candidates(mesh, canon, frozen)
        check(cands, "no flip left")
        gain, i, j, new1, new2 = cands[0]
        flips.append((gain, mesh.tris[i], mesh.tris[j], new1, new2))
        mesh.tris[i], mesh.tris[j] = new1, new2
    check(beyond() == EXTENDED_BEYOND_MESH, "flips overshot")

    # fixed rows first
    rows = []
    for fixed in EXTENDED_FIRST_ROWS:
        i = mesh.find(set(fixed))
        check(same_winding(mesh.tris[i], fixed), "fixed row %r has the other winding" % (fixed,))
        rows.append(fixed)
        del mesh.tris[i]
    return rows + mesh.tris, flips


def star_polygon_of_quad(points, quad):
    """The quad's corners in clockwise order."""
    area = sum(cross((0, 0), points[quad[k]], points[quad[(k + 1) % 4]]) for k in range(4))
    return list(quad) if area < 0 else list(reversed(quad))


# ---------------------------------------------------------------------------------------------
# Coverage: a small rasteriser with the top-left fill rule, in exact integer arithmetic
# ---------------------------------------------------------------------------------------------

SUBPIXEL = 256      # vertices snap to 1/256 pixel, as a GPU does


def raster_counts(points, tris, width, height):
    """How many triangles cover each pixel centre. Points are clip space, y up."""
    snap = [(round((x + 1) / 2 * width * SUBPIXEL), round((y + 1) / 2 * height * SUBPIXEL))
            for x, y in points]
    counts = [0] * (width * height)
    half = SUBPIXEL // 2
    for tri in tris:
        a, b, c = (snap[v] for v in tri)
        area = cross(a, b, c)
        if area == 0:
            continue
        if area < 0:
            b, c = c, b                                   # counter-clockwise from here on
        edges = []
        for p, q in ((a, b), (b, c), (c, a)):
            dx, dy = q[0] - p[0], q[1] - p[1]
            # y up: a left edge runs downwards, a top edge runs leftwards
            tie = dy < 0 or (dy == 0 and dx < 0)
            edges.append((p, dx, dy, tie))
        xs, ys = (a[0], b[0], c[0]), (a[1], b[1], c[1])
        x0 = max(0, (min(xs) - half) // SUBPIXEL)
        x1 = min(width - 1, (max(xs) - half) // SUBPIXEL + 1)
        y0 = max(0, (min(ys) - half) // SUBPIXEL)
        y1 = min(height - 1, (max(ys) - half) // SUBPIXEL + 1)
        for py in range(y0, y1 + 1):
            cy = py * SUBPIXEL + half
            for px in range(x0, x1 + 1):
                cx = px * SUBPIXEL + half
                inside = True
                for p, dx, dy, tie in edges:
                    w = dx * (cy - p[1]) - dy * (cx - p[0])
                    if w < 0 or (w == 0 and not tie):
                        inside = False
                        break
                if inside:
                    counts[py * width + px] += 1
    return counts


# ---------------------------------------------------------------------------------------------
# Checks
# ---------------------------------------------------------------------------------------------

def check_mesh_list(name, tris, count, first_rows, points_set=None):
    check(len(tris) == count, "%s: %d triangles, want %d" % (name, len(tris), count))
    for k, row in enumerate(first_rows):
        check(tuple(tris[k]) == tuple(row), "%s: row %d is %r, want %r" % (name, k, tris[k], row))
    check(len(set(frozenset(t) for t in tris)) == len(tris) or name == "lips with opening",
          "%s: a triangle repeats" % name)
    check(all(len(set(t)) == 3 for t in tris), "%s: degenerate triangle" % name)
    if points_set is not None:
        used = set(v for t in tris for v in t)
        check(used == set(points_set), "%s: points %r" % (name, sorted(used ^ set(points_set))))


def check_consistent(name, points, tris, sign):
    for t in tris:
        check(signed_area2(points, t) * sign > 0, "%s: %r wound against the others" % (name, t))


def check_no_overlap(name, points, tris, grid=1024):
    counts = raster_counts(points, tris, grid, grid)
    check(max(counts) <= 1, "%s: triangles overlap" % name)


def check_extended(ext, uv):
    check_mesh_list("extended", ext, EXTENDED_TRIANGLES, EXTENDED_FIRST_ROWS)
    beyond = [t for t in ext if max(t) >= MESH_POINTS]
    check(len(beyond) == EXTENDED_BEYOND_MESH, "extended: %d beyond the mesh" % len(beyond))
    used = set(v for t in ext for v in t)
    check(used == set(range(COORDINATE_COUNT)) - {EXTENDED_LEFT_OUT}, "extended: entries used")
    # a closed disc: every edge twice in opposite directions except the eight frame edges
    directed = collections.Counter(e for t in ext for e in edges_of(t))
    check(max(directed.values()) == 1, "extended: an edge is used twice in one direction")
    open_edges = [e for e in directed if (e[1], e[0]) not in directed]
    frame = set((FRAME_LOOP[(k + 1) % 8], FRAME_LOOP[k]) for k in range(8))
    check(set(open_edges) == frame, "extended: the boundary is not the frame")
    for pose in [canonical_coordinates(uv)] + validation_poses(uv):
        for t in ext:
            check(signed_area2(pose, t) < 0, "extended: %r folds in a pose" % (t,))
    for width, height, pose in ((64, 64, canonical_coordinates(uv)),
                                (97, 131, coordinates_for_pose(uv, 97, 131, (44, 70), 45, 12)),
                                (256, 192, coordinates_for_pose(uv, 256, 192, (140, 90), 90, -8))):
        counts = raster_counts(pose, ext, width, height)
        check(min(counts) == 1 and max(counts) == 1,
              "extended: coverage %d..%d on %dx%d" % (min(counts), max(counts), width, height))


# ---------------------------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------------------------

def int_table(name, values, per_line):
    lines = ["constexpr int %s[%d] = {" % (name, len(values))]
    for k in range(0, len(values), per_line):
        lines.append("    " + " ".join("%d," % v for v in values[k:k + per_line]))
    lines.append("};")
    return "\n".join(lines)


def triangle_table(name, tris, per_line=6):
    lines = ["constexpr int %s[%d] = {" % (name, 3 * len(tris))]
    for k in range(0, len(tris), per_line):
        lines.append("    " + "  ".join("%d, %d, %d," % t for t in tris[k:k + per_line]))
    lines.append("};")
    return "\n".join(lines)


def float_table(name, rows, formatter, per_line):
    lines = ["constexpr float %s[%d] = {" % (name, sum(len(r) for r in rows))]
    for k in range(0, len(rows), per_line):
        lines.append("    " + "  ".join(formatter(r) for r in rows[k:k + per_line]))
    lines.append("};")
    return "\n".join(lines)


def render(tables):
    parts = [
        "// Generated by tools/face_topology/derive_face_topology.py from the tesselation and the",
        "// texture layout beside it; do not edit by hand, re-run the script instead.",
        "// Included once, inside an unnamed namespace, by FaceMeshTopology.cpp.",
        "",
    ]
    for comment, text in tables:
        parts.append("// " + comment)
        parts.append(text)
        parts.append("")
    return "\n".join(parts)


def build():
    kind2, uv_text = read_inputs()
    uv = [(float(u), 1.0 - float(v)) for u, v in uv_text]           # image-row form
    canon = canonical_coordinates(uv)

    kind0, kind1, mouth = derive_kinds(kind2)
    lips, lips_with_opening = derive_lips(kind2, mouth)
    eyebrows = derive_eyebrows(kind2, canon)
    eyes = derive_eyes(kind2, canon)
    extended, flips = derive_extended(kind2, uv)

    check_mesh_list("lips", lips, 120, [(306, 291, 408), (292, 306, 407), (315, 314, 404)])
    check_mesh_list("lips with opening", lips_with_opening, 139,
                    [(306, 291, 408), (292, 306, 407), (315, 314, 404)])
    check(lips_with_opening[120:122] == [(62, 191, 78), (78, 191, 95)], "opening rows")
    check_mesh_list("eyebrows", eyebrows, 37, [(124, 46, 113), (46, 225, 113)],
                    set(EYEBROWS[0]) | set(EYEBROWS[1]))
    check_mesh_list("eyes", eyes, 29, [(33, 7, 246), (246, 7, 163), (246, 163, 161)],
                    set(EYE_CONTOURS[0]) | set(EYE_CONTOURS[1]) | {243})
    kind2_sign = -1 if signed_area2(canon, kind2[0]) < 0 else 1
    check_consistent("lips", canon, lips, kind2_sign)
    check_consistent("eyes", canon, eyes, kind2_sign)
    check_consistent("eyebrows", canon, eyebrows, -kind2_sign)
    for name, tris in (("lips", lips), ("eyes", eyes), ("eyebrows", eyebrows)):
        check_no_overlap(name, canon, tris)
    check_extended(extended, uv)

    check(len(FACE_SHAPE_WARP_POINTS) == 46, "46 warp records")
    check(len(OUTER_LIP_POINTS) == 20 and len(INNER_LIP_CONTOUR) == 22 and
          len(FACE_OVAL_POINTS) == 36, "point list lengths")

    def warp_row(r):
        return "%d.0f, %d.0f, %.1ff," % r

    def uv_row(r):
        return "%sf, %sf," % r

    uv_image_rows = []
    for u, v in uv_text:
        # the file keeps the model's v (0 at the bottom); publish the image-row form, 1 - v,
        # worked out on the six decimals as integers so no digit is rounded
        whole, _, decimals = v.partition(".")
        check(whole in ("0", "1") and len(decimals) == 6, "texture row %r" % v)
        micro = 1000000 - (int(whole) * 1000000 + int(decimals))
        uv_image_rows.append((u, "%d.%06d" % divmod(micro, 1000000)))

    tables = [
        ("Kind 2: the full 468-point tesselation (898 triangles), mouth and eye openings included.",
         triangle_table("kFaceMeshKind2", kind2)),
        ("Kind 0: kind 2 without the 18 mouth-opening triangles.",
         triangle_table("kFaceMeshKind0", kind0)),
        ("Kind 1: kind 2 without the mouth opening and the 28 eye-opening triangles.",
         triangle_table("kFaceMeshKind1", kind1)),
        ("Lips (120 triangles, the first 360 indices), then 19 triangles closing the mouth opening.",
         triangle_table("kLipTriangles", lips_with_opening)),
        ("Both eyebrows (37 triangles).", triangle_table("kEyebrowTriangles", eyebrows)),
        ("Both eye openings (29 triangles).", triangle_table("kEyeTriangles", eyes)),
        ("The extended mesh over the coordinate entries but 151 (984 triangles), clockwise in "
         "clip space.",
         triangle_table("kExtendedMeshTriangles", extended)),
        ("Outer lip contour.", int_table("kOuterLipPoints", OUTER_LIP_POINTS, 20)),
        ("Inner lip contour: upper half, then lower half.",
         int_table("kInnerLipPoints", INNER_LIP_CONTOUR, 22)),
        ("Face oval.", int_table("kFaceOvalPoints", FACE_OVAL_POINTS, 18)),
        ("Eye centres.", int_table("kEyeIndexes", EYE_INDEXES, 2)),
        ("Jaw line segments (start, end) x 4.", int_table("kJawLineIndexes", JAW_LINE_INDEXES, 8)),
        ("Face lift points.", int_table("kFaceLiftPointIndexes", FACE_LIFT_POINTS, 4)),
        ("Face-slimming warp records: origin entry, target entry, axis scale.",
         float_table("kFaceShapeWarpPoints", FACE_SHAPE_WARP_POINTS, warp_row, 4)),
        ("Canonical texture layout of the 468 points, (u, v) with v = 0 at the top of the face.",
         float_table("kFaceMeshUVs", uv_image_rows, uv_row, 4)),
    ]
    return render(tables), flips, extended


def main():
    text, flips, extended = build()
    if "--report" in sys.argv:
        for gain, a, b, n1, n2 in flips:
            print("flip %r %r -> %r %r (min angle %+.2f deg)" % (a, b, n1, n2, math.degrees(gain)))
    if "--check" in sys.argv:
        with open(OUTPUT) as f:
            if f.read() != text:
                fail("%s is out of date: re-run the script" % os.path.relpath(OUTPUT, ROOT))
        print("face topology tables are up to date")
        return
    with open(OUTPUT, "w") as f:
        f.write(text)
    print("wrote %s" % os.path.relpath(OUTPUT, ROOT))


if __name__ == "__main__":
    main()
