/*
 * Checks the face mesh index lists, point sets, warp records and texture coordinates that the lumo
 * getters hand out as raw arrays. Helpers turn an index list into Triangle values, so the tests
 * can compare lists by order, by winding or by the points they use. The kind-2 list serves as the
 * reference from which the kind-0, kind-1, lip and eye expectations are derived. The second half
 * lays out a synthetic face from the texture coordinates, appends extra and border points, and
 * tests the extended mesh for connectivity, pixel coverage and winding.
 */
#include "ai/face/FaceMeshTopology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Triangle = std::array<int, 3>;

constexpr int kMeshPoints = 468;
// 468 mesh points, then 22 extra outline points (468 to 489), then 8 frame border points (490 to
// 497). The extended mesh indexes into this order, so no group can be moved or resized on its own.
constexpr int kCoordinateCount = 498;
constexpr double kPi = 3.14159265358979323846;

// Keeps both the row order and the corner order. A tail shorter than three is dropped (7 indices
// give 2 triangles), which is why the list test compares the raw index count separately. With a
// count of 0 the pointer is not read, so null is accepted then.
std::vector<Triangle> triangles(const int* indices, int indexCount) {
    std::vector<Triangle> result;
    for (int i = 0; i + 2 < indexCount; i += 3) result.push_back({indices[i], indices[i + 1], indices[i + 2]});
    return result;
}

std::vector<Triangle> kind(int k) {
    // Has to start at 0: for a kind the getter refuses, it returns null and leaves count
    // untouched, and the 0 then yields an empty list.
    int count = 0;
    const int* list = lumo::getFaceMeshTriangles(&count, k);
    return triangles(list, count);
}

std::set<int> pointsOf(const std::vector<Triangle>& tris) {
    std::set<int> result;
    for (const Triangle& t : tris) result.insert(t.begin(), t.end());
    return result;
}

std::set<int> vertexSet(const Triangle& t) { return {t[0], t[1], t[2]}; }

bool allOn(const Triangle& t, const std::set<int>& points) {
    return points.count(t[0]) && points.count(t[1]) && points.count(t[2]);
}

// Equal up to rotation: {1, 2, 3} matches {2, 3, 1} at r = 2, but not {1, 3, 2}, which faces the
// other way.
bool sameWinding(const Triangle& a, const Triangle& b) {
    for (int r = 0; r < 3; ++r) {
        if (a[0] == b[r] && a[1] == b[(r + 1) % 3] && a[2] == b[(r + 2) % 3]) return true;
    }
    return false;
}

const std::set<int> kInnerLip = {78, 191, 80, 81, 82, 13, 312, 311, 310, 415, 308,
                                 95, 88, 178, 87, 14, 317, 402, 318, 324};
// Both eyes share this set of 32 points. As two rings of 16 they split into 2 * (16 - 2) = 28
// triangles, the number the openings test expects.
const std::set<int> kEyeContours = {7,   33,  133, 144, 145, 153, 154, 155, 157, 158, 159,
                                    160, 161, 163, 173, 246, 249, 263, 362, 373, 374, 380,
                                    381, 382, 384, 385, 386, 387, 388, 390, 398, 466};

// The mouth opening, in kind-2 order.
const std::vector<Triangle> kMouthOpening = {
    {78, 191, 95},   {191, 95, 80},   {80, 95, 88},    {80, 88, 81},    {81, 88, 178},  {81, 178, 82},
    {82, 178, 87},   {82, 87, 13},    {13, 87, 14},    {13, 14, 317},   {312, 13, 317}, {312, 317, 402},
    {312, 402, 311}, {311, 402, 318}, {311, 318, 310}, {310, 318, 324}, {310, 324, 415}, {415, 324, 308}};

// maxIndex is inclusive. indexCount is what the getter reported; it can't be rebuilt from tris,
// because triangles() drops an incomplete tail.
struct ListCase {
    std::string name;
    std::vector<Triangle> tris;
    int indexCount;
    int expectedIndexCount;
    int maxIndex;
    std::vector<Triangle> firstRows;
};

std::vector<ListCase> listCases() {
    std::vector<ListCase> cases;
    auto add = [&](std::string name, const int* list, int count, int expected, int maxIndex,
                   std::vector<Triangle> first) {
        cases.push_back({std::move(name), triangles(list, count), count, expected, maxIndex, std::move(first)});
    };
    // The three kinds share these rows: none of them lies wholly on a contour, so leaving out the
    // openings doesn't change the head of the list.
    const std::vector<Triangle> kindHead = {{127, 34, 139}, {11, 0, 37}, {232, 231, 120}, {72, 37, 39}, {128, 121, 47}};
    const std::vector<Triangle> lipHead = {{306, 291, 408}, {292, 306, 407}, {315, 314, 404}};
    int count = 0;
    // Each getter that fills count is called in a statement of its own: within one argument list,
    // count could be read before the getter writes it.
    const int* list = lumo::getFaceMeshTriangles(&count, 2);
    // Three indices per triangle: 898 triangles for kind 2, 880 without the 18 of the mouth
    // opening, and 852 without the 28 of the eyes as well.
    add("kind 2", list, count, 2694, kMeshPoints - 1, kindHead);
    list = lumo::getFaceMeshTriangles(&count, 0);
    add("kind 0", list, count, 2640, kMeshPoints - 1, kindHead);
    list = lumo::getFaceMeshTriangles(&count, 1);
    add("kind 1", list, count, 2556, kMeshPoints - 1, kindHead);
    list = lumo::getLipTriangles(&count, true);
    add("lips", list, count, 360, kMeshPoints - 1, lipHead);
    list = lumo::getLipTriangles(&count, false);
    add("lips with opening", list, count, 417, kMeshPoints - 1, lipHead);
    list = lumo::getEyebrowTriangles(&count);
    add("eyebrows", list, count, 111, kMeshPoints - 1, {{124, 46, 113}, {46, 225, 113}});
    list = lumo::getEyeTriangles(&count);
    add("eyes", list, count, 87, kMeshPoints - 1, {{33, 7, 246}, {246, 7, 163}, {246, 163, 161}});
    add("extended", lumo::getExtendedMeshTriangles(), lumo::getExtendedMeshIndexCount(), 2952,
        kCoordinateCount - 1, {{281, 4, 5}, {4, 281, 275}, {72, 82, 38}});
    return cases;
}

TEST(FaceMeshTopology, ListCountsFirstRowsAndIndexRanges) {
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.indexCount, c.expectedIndexCount);
        ASSERT_GE(c.tris.size(), c.firstRows.size());
        for (size_t i = 0; i < c.firstRows.size(); ++i) EXPECT_EQ(c.tris[i], c.firstRows[i]) << "row " << i;
        // Keyed by corner set, so a repeated triangle is found even if its corners are rotated or
        // reversed.
        std::set<std::set<int>> distinct;
        for (const Triangle& t : c.tris) {
            EXPECT_EQ(vertexSet(t).size(), 3u) << "degenerate triangle";
            for (int v : t) {
                EXPECT_GE(v, 0);
                EXPECT_LE(v, c.maxIndex);
            }
            distinct.insert(vertexSet(t));
        }
        // only the longer lip list covers one triangle twice (62-78-191, where the opening is
        // closed from the lip point 62)
        EXPECT_EQ(distinct.size(), c.tris.size() - (c.name == "lips with opening" ? 1 : 0));
    }
}

TEST(FaceMeshTopology, KindTwoUsesEveryMeshPoint) {
    std::set<int> points = pointsOf(kind(2));
    EXPECT_EQ(points.size(), static_cast<size_t>(kMeshPoints));
}

TEST(FaceMeshTopology, OpeningsAreTheTrianglesOnTheContours) {
    std::vector<Triangle> full = kind(2);
    std::vector<Triangle> mouth, eyes;
    for (const Triangle& t : full) {
        if (allOn(t, kInnerLip)) mouth.push_back(t);
        if (allOn(t, kEyeContours)) eyes.push_back(t);
    }
    EXPECT_EQ(mouth, kMouthOpening);
    EXPECT_EQ(eyes.size(), 28u);
    // With no triangle in both groups the removals simply add up: 898 - 18 - 28 = 852, the size of
    // kind 1.
    for (const Triangle& t : eyes) EXPECT_FALSE(allOn(t, kInnerLip));
}

TEST(FaceMeshTopology, KindsZeroAndOneKeepKindTwoOrderWithoutTheOpenings) {
    std::vector<Triangle> expected0, expected1;
    for (const Triangle& t : kind(2)) {
        if (allOn(t, kInnerLip)) continue;
        expected0.push_back(t);
        if (!allOn(t, kEyeContours)) expected1.push_back(t);
    }
    EXPECT_EQ(kind(0), expected0);
    EXPECT_EQ(kind(1), expected1);
}

TEST(FaceMeshTopology, KindOutsideRangeReturnsNullAndLeavesCount) {
    for (int k : {3, -1, 100, -100}) {
        // A recognisable start value: even a reset to 0 would fail here. Callers therefore have to
        // initialise count themselves, as kind() does.
        int count = 12345;
        EXPECT_EQ(lumo::getFaceMeshTriangles(&count, k), nullptr) << "kind " << k;
        EXPECT_EQ(count, 12345);
    }
}

TEST(FaceMeshTopology, NullCountPointersAreTolerated) {
    EXPECT_NE(lumo::getFaceMeshTriangles(nullptr, 2), nullptr);
    EXPECT_NE(lumo::getLipTriangles(nullptr, true), nullptr);
    EXPECT_NE(lumo::getEyebrowTriangles(nullptr), nullptr);
    EXPECT_NE(lumo::getEyeTriangles(nullptr), nullptr);
    EXPECT_NE(lumo::getFaceMeshUVs(nullptr), nullptr);
}

TEST(FaceMeshTopology, LipsAreKindTwoTrianglesAroundTheOpening) {
    int count = 0;
    const int* shortList = lumo::getLipTriangles(&count, true);
    std::vector<Triangle> lips = triangles(shortList, count);
    const int* longList = lumo::getLipTriangles(&count, false);
    std::vector<Triangle> withOpening = triangles(longList, count);

    std::vector<Triangle> full = kind(2);
    for (const Triangle& t : lips) {
        EXPECT_TRUE(std::any_of(full.begin(), full.end(), [&](const Triangle& k) { return sameWinding(k, t); }));
        EXPECT_FALSE(allOn(t, kInnerLip));
    }
    // the four rows of 20 lip points, from the outline to the opening
    EXPECT_EQ(pointsOf(lips).size(), 80u);
    for (int p : kInnerLip) EXPECT_TRUE(pointsOf(lips).count(p)) << p;

    // 139 is the 120 lip triangles, one closing triangle and the 18 of the opening. The check is
    // fatal because std::equal and the fixed rows below rely on that length.
    ASSERT_EQ(withOpening.size(), 139u);
    EXPECT_TRUE(std::equal(lips.begin(), lips.end(), withOpening.begin()));
    EXPECT_EQ(withOpening[120], (Triangle{62, 191, 78}));
    EXPECT_EQ(withOpening[121], (Triangle{78, 191, 95}));
    std::vector<Triangle> tail(withOpening.begin() + 121, withOpening.end());
    EXPECT_EQ(tail, kMouthOpening);
}

TEST(FaceMeshTopology, EyebrowAndEyePointSets) {
    int count = 0;
    const int* list = lumo::getEyebrowTriangles(&count);
    std::set<int> brows = pointsOf(triangles(list, count));
    std::set<int> expectedBrows = {46,  52,  53,  55,  63,  65,  66,  70,  105, 113, 124, 193,
                                   221, 222, 223, 224, 225, 276, 282, 283, 285, 293, 295, 296,
                                   300, 334, 342, 353, 417, 441, 442, 443, 444, 445};
    EXPECT_EQ(brows, expectedBrows);

    list = lumo::getEyeTriangles(&count);
    std::vector<Triangle> eyes = triangles(list, count);
    std::set<int> expectedEyes = kEyeContours;
    // The eye list has 29 triangles against 28 in the openings; the additional one brings in point
    // 243, which is not on a contour.
    expectedEyes.insert(243);
    EXPECT_EQ(pointsOf(eyes), expectedEyes);
    // every eye-opening triangle of the mesh is among them
    for (const Triangle& t : kind(2)) {
        if (!allOn(t, kEyeContours)) continue;
        EXPECT_TRUE(std::any_of(eyes.begin(), eyes.end(), [&](const Triangle& e) { return sameWinding(e, t); }));
    }
}

TEST(FaceMeshTopology, PointMembership) {
    // A plain function pointer lets the three predicates share one table. The indices -1, 468 and
    // 498 lie outside the mesh and must simply give false.
    struct Case {
        const char* name;
        bool (*test)(int);
        int index;
        bool expected;
    };
    const Case cases[] = {
        {"inner", lumo::isInnerLipPoint, 308, true},  {"inner", lumo::isInnerLipPoint, 78, true},
        {"inner", lumo::isInnerLipPoint, 13, true},   {"inner", lumo::isInnerLipPoint, 14, true},
        {"inner", lumo::isInnerLipPoint, 0, false},   {"inner", lumo::isInnerLipPoint, -1, false},
        {"outer", lumo::isOuterLipPoint, 13, false},  {"outer", lumo::isOuterLipPoint, 0, true},
        {"outer", lumo::isOuterLipPoint, 61, true},   {"outer", lumo::isOuterLipPoint, 17, true},
        {"outer", lumo::isOuterLipPoint, 287, true},  {"outer", lumo::isOuterLipPoint, 468, false},
        {"oval", lumo::isFaceOvalPoint, 10, true},    {"oval", lumo::isFaceOvalPoint, 152, true},
        {"oval", lumo::isFaceOvalPoint, 234, true},   {"oval", lumo::isFaceOvalPoint, 140, true},
        {"oval", lumo::isFaceOvalPoint, 1, false},    {"oval", lumo::isFaceOvalPoint, 498, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(c.index), c.expected) << c.name << " " << c.index;

    int inner = 0, outer = 0, oval = 0;
    for (int i = 0; i < kMeshPoints; ++i) {
        inner += lumo::isInnerLipPoint(i);
        outer += lumo::isOuterLipPoint(i);
        oval += lumo::isFaceOvalPoint(i);
    }
    EXPECT_EQ(inner, 20);  // 22 entries, the two corners twice
    EXPECT_EQ(outer, 20);
    // A disc of 468 points with 36 on its rim has 2 * 468 - 2 - 36 = 898 triangles, which matches
    // the kind-2 count.
    EXPECT_EQ(oval, 36);
}

TEST(FaceMeshTopology, SmallPointLists) {
    // Neither this getter nor the jaw one reports a length, so the 2 and 8 entries read here are
    // fixed by agreement.
    const int* eyes = lumo::getEyeIndexes();
    EXPECT_EQ(std::vector<int>(eyes, eyes + 2), (std::vector<int>{145, 374}));
    const int* jaw = lumo::getJawLineIndexes();
    EXPECT_EQ(std::vector<int>(jaw, jaw + 8), (std::vector<int>{234, 172, 172, 176, 454, 397, 397, 400}));
    ASSERT_EQ(lumo::getFaceLiftPointCount(), 4);
    const int* lift = lumo::getFaceLiftPointIndexes();
    EXPECT_EQ(std::vector<int>(lift, lift + 4), (std::vector<int>{234, 176, 454, 400}));
}

TEST(FaceMeshTopology, FaceShapeWarpRecords) {
    ASSERT_EQ(lumo::getFaceShapeWarpPointCount(), 46);
    // Records are packed as three floats each: origin index, target index, scale. Record 7 thus
    // starts at float 21.
    const float* records = lumo::getFaceShapeWarpPoints();
    struct Record {
        int row;
        float origin, target, scale;
    };
    // Origins from 468 up are extra outline points: 478 is 468 + 10, which kExtraPointPairs places
    // midway between 234 and 127.
    const Record cases[] = {{0, 21, 226, 1.0f},  {3, 478, 226, 1.0f},  {7, 476, 142, 1.0f},  {8, 132, 142, 1.1f},
                            {15, 472, 142, 1.6f}, {16, 150, 16, 1.7f},  {18, 149, 11, 1.8f},  {22, 148, 0, 1.8f},
                            {23, 251, 446, 1.0f}, {30, 481, 446, 1.0f}, {38, 485, 371, 1.6f}, {45, 377, 0, 1.8f}};
    for (const Record& r : cases) {
        EXPECT_EQ(records[r.row * 3], r.origin) << "record " << r.row;
        EXPECT_EQ(records[r.row * 3 + 1], r.target) << "record " << r.row;
        EXPECT_FLOAT_EQ(records[r.row * 3 + 2], r.scale) << "record " << r.row;
    }
    for (int i = 0; i < 46; ++i) {
        float origin = records[i * 3], target = records[i * 3 + 1];
        EXPECT_EQ(origin, std::floor(origin));
        // 490 is 468 + 22, so an origin may be an extra point but not one of the frame border
        // entries.
        EXPECT_LT(origin, 490.0f) << "origins are mesh or extra points";
        EXPECT_LT(target, static_cast<float>(kMeshPoints)) << "targets are mesh points";
    }
}

TEST(FaceMeshTopology, FaceMeshUVs) {
    int count = 0;
    const float* uv = lumo::getFaceMeshUVs(&count);
    ASSERT_EQ(count, kMeshPoints);
    const float head[6][2] = {{0.499977f, 0.652534f}, {0.500026f, 0.547487f}, {0.499974f, 0.602372f},
                              {0.482113f, 0.471979f}, {0.500151f, 0.527156f}, {0.499910f, 0.498253f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(uv[i * 2], head[i][0]) << "point " << i;
        EXPECT_FLOAT_EQ(uv[i * 2 + 1], head[i][1]) << "point " << i;
    }
    // image-row order: the forehead (10) above the chin (152)
    EXPECT_LT(uv[10 * 2 + 1], uv[152 * 2 + 1]);
    for (int i = 0; i < count * 2; ++i) {
        EXPECT_GT(uv[i], 0.0f);
        EXPECT_LT(uv[i], 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Extended mesh over a synthetic face

// Extra outline point k is the midpoint of these two mesh points.
constexpr int kExtraPointPairs[22][2] = {
    {148, 152}, {148, 176}, {176, 149}, {149, 150}, {150, 136}, {136, 172}, {172, 58}, {58, 132},
    {132, 93},  {93, 234},  {234, 127}, {356, 454}, {454, 323}, {323, 361}, {361, 288}, {288, 397},
    {397, 365}, {365, 379}, {379, 378}, {378, 400}, {400, 377}, {152, 377}};
// Entry k lands at index 490 + k, so the index list fixes this order: 490 is (-1, -1) and 497 is
// (1, 0).
constexpr float kBorder[8][2] = {{-1, -1}, {1, 1}, {0, -1}, {1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 0}};

struct Vec2 {
    double x, y;
};

// The 498 clip-space entries for a face laid out like the canonical texture: points in frame
// pixels with y counted from the bottom row (as the face mesh filter publishes them), then
// x / W * 2 - 1 and y / H * 2 - 1.
std::vector<Vec2> syntheticCoordinates(int width, int height, double cx, double cy, double size, double rollDegrees) {
    int count = 0;
    const float* uv = lumo::getFaceMeshUVs(&count);
    const double c = std::cos(rollDegrees * kPi / 180), s = std::sin(rollDegrees * kPi / 180);
    std::vector<Vec2> pixels;
    for (int i = 0; i < count; ++i) {
        // v grows downwards while frame y grows upwards, hence the opposite signs: point 0 with v
        // = 0.6525 and size 110 gets dy = -16.8, which is below the centre.
        double dx = (uv[i * 2] - 0.5) * size, dy = (0.5 - uv[i * 2 + 1]) * size;
        pixels.push_back({cx + dx * c - dy * s, cy + dx * s + dy * c});
    }
    for (const auto& pair : kExtraPointPairs) {
        // a and b refer into pixels, so they must be read before the vector grows; the braced
        // point is built before push_back runs. Pair k becomes index 468 + k.
        const Vec2 &a = pixels[pair[0]], &b = pixels[pair[1]];
        pixels.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    std::vector<Vec2> clip;
    for (const Vec2& p : pixels) {
        // through float, as LandmarkCoordinates stores them
        clip.push_back({static_cast<float>(p.x / width * 2 - 1), static_cast<float>(p.y / height * 2 - 1)});
    }
    for (const auto& b : kBorder) clip.push_back({b[0], b[1]});
    return clip;
}

// Twice the signed area with y up: (0, 0), (1, 0), (0, 1) gives +1, so counterclockwise is
// positive and clockwise negative.
double signedArea(const std::vector<Vec2>& p, const Triangle& t) {
    const Vec2 &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// How many triangles cover each pixel centre: vertices snapped to 1/256 pixel, exact integer
// edge functions, top-left fill rule (y up: left edges run downwards, top edges leftwards), so
// a conforming triangulation of the frame covers every pixel exactly once.
std::vector<int> rasterCounts(const std::vector<Vec2>& clip, const std::vector<Triangle>& tris, int width, int height) {
    // Lengths reach 240 * 256 = 61440 in a 240-pixel frame, and the product of two of them is
    // about 3.8 billion. That is past a signed 32-bit integer, hence int64_t throughout.
    constexpr int64_t kSub = 256;
    struct P {
        int64_t x, y;
    };
    std::vector<P> snapped;
    for (const Vec2& v : clip) {
        // Each vertex is snapped once and then shared, so neighbouring triangles see the very same
        // edge and rounding can't open a gap between them.
        snapped.push_back({std::llround((v.x + 1) / 2 * width * kSub), std::llround((v.y + 1) / 2 * height * kSub)});
    }
    std::vector<int> counts(static_cast<size_t>(width) * height, 0);
    for (const Triangle& t : tris) {
        P a = snapped[t[0]], b = snapped[t[1]], c = snapped[t[2]];
        int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0) continue;
        // Makes the triangle counterclockwise, so that inside means a positive value for each
        // edge. The counts therefore say nothing about winding, which has its own test.
        if (area < 0) std::swap(b, c);
        const P corners[3] = {a, b, c};
        int64_t minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        int64_t minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        int x0 = static_cast<int>(std::max<int64_t>(0, minX / kSub - 1));
        int x1 = static_cast<int>(std::min<int64_t>(width - 1, maxX / kSub + 1));
        int y0 = static_cast<int>(std::max<int64_t>(0, minY / kSub - 1));
        int y1 = static_cast<int>(std::min<int64_t>(height - 1, maxY / kSub + 1));
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                const int64_t sx = px * kSub + kSub / 2, sy = py * kSub + kSub / 2;
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) {
                    const P &p = corners[e], &q = corners[(e + 1) % 3];
                    int64_t dx = q.x - p.x, dy = q.y - p.y;
                    int64_t w = dx * (sy - p.y) - dy * (sx - p.x);
                    // Decides centres that lie exactly on an edge. Two neighbours run along their
                    // shared edge in opposite directions, so dx and dy change sign and the rule
                    // holds for just one of them.
                    bool topLeft = dy < 0 || (dy == 0 && dx < 0);
                    inside = w > 0 || (w == 0 && topLeft);
                }
                if (inside) ++counts[static_cast<size_t>(py) * width + px];
            }
        }
    }
    return counts;
}

std::vector<Triangle> extended() {
    return triangles(lumo::getExtendedMeshTriangles(), lumo::getExtendedMeshIndexCount());
}

TEST(FaceMeshTopology, ExtendedMeshUsesTheBorderAndExtraPoints) {
    std::vector<Triangle> tris = extended();
    int beyondMesh = 0;
    // Adds 1 when the largest index is an extra or border point. The other 984 - 127 = 857
    // triangles use mesh points alone.
    for (const Triangle& t : tris) beyondMesh += *std::max_element(t.begin(), t.end()) >= kMeshPoints;
    EXPECT_EQ(beyondMesh, 127);
    std::set<int> used = pointsOf(tris);
    for (int i = kMeshPoints; i < kCoordinateCount; ++i) EXPECT_TRUE(used.count(i)) << "entry " << i;
    // the one entry the fixed length leaves no room for
    EXPECT_EQ(used.size(), static_cast<size_t>(kCoordinateCount - 1));
    EXPECT_FALSE(used.count(151));
}

TEST(FaceMeshTopology, ExtendedMeshIsAClosedDiscBoundedByTheFrame) {
    // Counts edges by direction. In a consistently wound surface an inner edge occurs once each
    // way, and a rim edge occurs in one direction without its reverse.
    std::map<std::pair<int, int>, int> directed;
    for (const Triangle& t : extended()) {
        for (int e = 0; e < 3; ++e) ++directed[{t[e], t[(e + 1) % 3]}];
    }
    std::set<std::pair<int, int>> open;
    for (const auto& [edge, uses] : directed) {
        EXPECT_EQ(uses, 1) << edge.first << "-" << edge.second << " used twice in one direction";
        // Edges without a reverse form the rim, which must be the 8 frame edges. The other 2952 -
        // 8 = 2944 directed edges pair up into 1472, and 497 points - 1480 edges + 984 triangles =
        // 1, as for a disc.
        if (!directed.count({edge.second, edge.first})) open.insert(edge);
    }
    // border entries clockwise around the frame: (-1,-1) (-1,0) (-1,1) (0,1) (1,1) (1,0) (1,-1) (0,-1)
    const int loop[8] = {490, 494, 495, 496, 491, 497, 493, 492};
    std::set<std::pair<int, int>> frame;
    for (int k = 0; k < 8; ++k) frame.insert({loop[k], loop[(k + 1) % 8]});
    EXPECT_EQ(open, frame);
}

// Centre and size are in frame pixels counted from the bottom left, roll is in degrees. The face
// has to fit inside the frame, or the triangles reaching to the border could overlap.
struct Pose {
    int width, height;
    double cx, cy, size, roll;
};

// Large enough faces that the small triangles of the nose and eyes own pixel centres.
const Pose kPoses[] = {
    {240, 240, 120, 120, 110, 0},   // square frame, centred face
    {135, 240, 60, 131, 52, 14},    // portrait, off centre, rolled
    {320, 180, 172, 84, 74, -18},   // landscape
};

TEST(FaceMeshTopology, ExtendedMeshCoversEveryPixelOnce) {
    std::vector<Triangle> tris = extended();
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(std::to_string(pose.width) + "x" + std::to_string(pose.height));
        std::vector<Vec2> clip = syntheticCoordinates(pose.width, pose.height, pose.cx, pose.cy, pose.size, pose.roll);
        std::vector<int> counts = rasterCounts(clip, tris, pose.width, pose.height);
        // Both tallies are needed: a hole shows up as 0 and a fold as more than 1. The edge test
        // looks at connectivity and can't see either in the placed points.
        int uncovered = 0, twice = 0;
        for (int n : counts) {
            uncovered += n == 0;
            twice += n > 1;
        }
        EXPECT_EQ(uncovered, 0);
        EXPECT_EQ(twice, 0);
    }
}

TEST(FaceMeshTopology, ExtendedMeshIsClockwiseInClipSpace) {
    // The vertex-shader lift flips y and culls clockwise front faces: every triangle must be
    // clockwise in clip space (y up) to be drawn.
    std::vector<Triangle> tris = extended();
    for (const Pose& pose : kPoses) {
        std::vector<Vec2> clip = syntheticCoordinates(pose.width, pose.height, pose.cx, pose.cy, pose.size, pose.roll);
        int wrong = 0;
        // The >= also counts a triangle of zero area as wrong. Areas come from the unsnapped
        // positions, so a triangle too small to own a pixel centre is checked as well.
        for (const Triangle& t : tris) wrong += signedArea(clip, t) >= 0;
        EXPECT_EQ(wrong, 0) << pose.width << "x" << pose.height;
    }
}

}  // namespace
