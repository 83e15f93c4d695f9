// The boxes face effects limit their passes to: from the points a pass draws with, grown by what
// the next passes read, in the texels of each pass's texture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "glprograms/mask/MaskRegion.h"

namespace {

// Checks how a MaskRegion turns into a box of whole texels. A region is gathered from clip-space
// points, texture coordinates or a texel box, and may be mirrored or united with another; a
// texture size and a margin come in when texels() is called. One parameterised test compares that
// call's result with a table of cases. A plain test covers grownBox, which grows a box already in
// texels, and isEmpty.
struct BoxCase {
    const char* name;
    MaskRegion region;
    int width, height;
    float margin;
    int x, y, w, h;  // the texels expected
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const float kClipPoints[] = {-0.5f, -0.5f, 0.0f, 0.25f, 0.9f, -0.9f};
// Point 2, at (0.9, -0.9), is not indexed, so it must not widen the box; the repeated indices must
// change nothing.
const uint32_t kFirstTwo[] = {0, 1, 1, 0};
// Sides in eighths and 128ths, exact in floats.
const float kTexCoords[] = {0.1015625f, 0.3125f, 0.25f, 0.375f};
// With the two non-finite points dropped, (0.125, 0.125) and (0.375, 0.5) span texels 1 to 2 by 1
// to 3 of an 8 x 8 texture.
const float kStrayPoints[] = {0.125f, 0.125f, kNaN, 0.5f, 0.25f, kInf, 0.375f, 0.5f};
// Converting a float beyond the range of int is undefined, so values like these have to be clamped
// before they become texels.
const float kFarPoints[] = {-1e30f, -1e30f, 1e30f, 1e30f};

class MaskRegionBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MaskRegionBoxTest, CoversItsPointsAndTheMargin) {
    const BoxCase& c = GetParam();
    const lumo::LumoRectangle box = c.region.texels(c.width, c.height, c.margin);
    EXPECT_EQ(box.x, c.x);
    EXPECT_EQ(box.y, c.y);
    EXPECT_EQ(box.width, c.w);
    EXPECT_EQ(box.height, c.h);
}

// United has margin 1: 10.16 .. 25 by 31.25 .. 37.5 grows to 9.16 .. 26 by 30.25 .. 38.5, hence 17
// x 9 texels from (9, 30). TexelsBackAndGrown doubles (4, 6, 8, 2) to (8, 12, 16, 4), then adds a
// texel on each side.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MaskRegionBoxTest,
    ::testing::Values(
        // Clip space (-0.5..0.9, -0.9..0.25) is 0.25..0.95 by 0.05..0.625 of a 100 x 200 texture.
        BoxCase{"ClipPoints", MaskRegion::aroundClipPoints(kClipPoints, 3), 100, 200, 0.0f, 25, 10, 70, 115},
        BoxCase{"GrownAndClippedAtTheEdges", MaskRegion::aroundClipPoints(kClipPoints, 3), 100, 200, 30.0f, 0, 0, 100,
                155},
        BoxCase{"OnlyTheIndexedPoints", MaskRegion::aroundClipPoints(kClipPoints, kFirstTwo, 4), 100, 200, 0.0f, 25,
                50, 25, 75},
        BoxCase{"UpsideDown", MaskRegion::aroundClipPoints(kClipPoints, kFirstTwo, 4).mirroredY(), 100, 200, 0.0f, 25,
                75, 25, 75},
        // Partly covered texels count: 10.16 .. 25 on a 100-texel side is texels 10 to 24, 31.25
        // .. 37.5 texels 31 to 37.
        BoxCase{"RoundedOutwards", MaskRegion::aroundTexCoords(kTexCoords, 2), 100, 100, 0.0f, 10, 31, 15, 7},
        BoxCase{"StrayPointsLeftOut", MaskRegion::aroundTexCoords(kStrayPoints, 4), 8, 8, 0.0f, 1, 1, 2, 3},
        BoxCase{"FarPointsClamped", MaskRegion::aroundTexCoords(kFarPoints, 2), 64, 32, 0.0f, 0, 0, 64, 32},
        BoxCase{"Empty", MaskRegion(), 64, 32, 5.0f, 0, 0, 0, 0},
        BoxCase{"UnitedWithEmpty", MaskRegion().unitedWith(MaskRegion::aroundTexCoords(kTexCoords, 2)), 100, 100, 0.0f,
                10, 31, 15, 7},
        BoxCase{"United",
                MaskRegion::aroundTexCoords(kTexCoords, 1).unitedWith(MaskRegion::aroundTexCoords(kTexCoords + 2, 1)),
                100, 100, 1.0f, 9, 30, 17, 9},
        BoxCase{"TexelsBackAndGrown",
                MaskRegion::ofTexels(lumo::LumoRectangle(4, 6, 8, 2), 16, 16).unitedWith(MaskRegion()), 32, 32, 1.0f, 7,
                11, 18, 6}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(MaskRegionTest, GrownBoxStaysInsideItsTexture) {
    // 3 texels on each side make x -1 .. 9, cut to 0 .. 8, and y 0 .. 11, which fits in 20.
    const lumo::LumoRectangle box = grownBox(lumo::LumoRectangle(2, 3, 4, 5), 3.0f, 8, 20);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, 8);
    EXPECT_EQ(box.height, 11);
    EXPECT_TRUE(MaskRegion().isEmpty());
    // The box of one point has no width or height, so zero size must not count as empty; the
    // United case joins two such points.
    EXPECT_FALSE(MaskRegion::aroundTexCoords(kTexCoords, 1).isEmpty()) << "a single point is a region";
}

}  // namespace
