// The mask programs on real GL: filled triangles where the face points put them, the feathered
// edge against a CPU reference of its search, and the blend through a mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gl/GLUtils.h"
#include "glprograms/mask/MaskFeatherProgram.h"
#include "glprograms/mask/MaskProgram.h"
#include "glprograms/mask/MaskTextureProgram.h"
#include "support/LogCapture.h"
#include "support/ProgramCanvas.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// Draws small images of known bytes through three mask programs and compares what is read back
// with values worked out on the CPU. The fixture supplies the GL host, a canvas that uploads,
// binds and reads textures, and a log capture. Each test initialises its program, fills a
// DrawParams with pointers to its own data, draws into the bound texture and reads that back. The
// parameterised feather test takes its expected image from featherReference, while the box test
// uses a feather of the whole texture as its reference.
Rgba grey(uint8_t v) { return Rgba{v, v, v, 255}; }

class MaskProgramsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so no program is made without a
    // working host.
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    // Declared first, so it is built before the canvas and destroyed after it.
    lumotest::HostContext host;
    lumotest::ProgramCanvas canvas;
    lumotest::LogCapture log;
};

// A rectangle of face pixels x 4..12, y 2..6 of a 16 x 12 frame (y up), as clip-space triangles.
TEST_F(MaskProgramsTest, MaskFillsTrianglesAtTheTexelsOfTheirTextureCoordinates) {
    const float w = 16, h = 12;
    // x 4 and 12 of 16 become -0.5 and 0.5; y 2 and 6 of 12 become -0.67 and 0.
    auto clip = [&](float x, float y) { return std::vector<float>{x / w * 2 - 1, y / h * 2 - 1}; };
    std::vector<float> vertices;
    for (auto p : {clip(4, 2), clip(12, 2), clip(4, 6), clip(12, 6)}) vertices.insert(vertices.end(), p.begin(), p.end());
    // The two triangles share the diagonal from point 1 to point 2 and wind the same way round.
    const uint32_t indices[6] = {0, 1, 2, 1, 3, 2};
    lumo::LumoTexture target = canvas.upload(lumotest::solidImage(16, 12, grey(0)));
    canvas.bind(target);
    MaskProgram program;
    program.init();
    // 0.2 x 255 = 51, the grey expected inside.
    program.setColor(0.2f);
    DrawParams params;
    // DrawParams holds plain pointers here, so vertices and indices must outlive the draw.
    params.vertices = vertices.data();
    params.vertexSize = 2;
    params.vertexCount = 4;
    params.useIndices = true;
    params.indices = indices;
    params.indexCount = 6;
    params.viewport = lumo::LumoRectangle(0, 0, 16, 12);
    program.draw(&params);
    const Image out = canvas.read(target);
    // Face y at texture t = 1 - y / h: rows (GL order) 6..10.
    for (int row = 0; row < 12; ++row) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && row >= 6 && row < 10;
            ASSERT_EQ(out.at(x, row), grey(inside ? 51 : 0)) << x << "," << row;
        }
    }
    EXPECT_FALSE(log.contains("GLError"));
}

// The search of the feather shader on the CPU: d shrinks while the other colour is found at
// distance i to either side, first along the row, then along the column.
Image featherReference(const Image& mask, int radius, uint8_t maskLevel, uint8_t otherLevel) {
    // Coordinates beyond the image repeat its border texel, so a border of the other colour goes
    // on being found outside. The match on red is exact, so the mask must hold otherLevel itself
    // and not a value near it.
    auto other = [&](int x, int y) {
        x = std::clamp(x, 0, mask.width - 1);
        y = std::clamp(y, 0, mask.height - 1);
        return mask.at(x, y).r == otherLevel;
    };
    Image out(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            if (other(x, y)) {
                out.set(x, y, mask.at(x, y));
                continue;
            }
            // With no hit at the full radius, d stays at radius and the texel keeps the mask
            // colour.
            int d = radius;
            // The search runs inwards and ends at the first distance without a hit, so it need not
            // find the nearest one. With radius 20 at column 25, row 22 of the notched mask,
            // distances 20 to 18 hit the left border and 17 misses: d is 18, although the notch is
            // 5 away.
            for (int i = radius; i >= 1 && (other(x - i, y) || other(x + i, y)); --i) d = i;
            // Starting from the row's d, this pass can lower the distance but not raise it.
            for (int i = d; i >= 1 && (other(x, y - i) || other(x, y + i)); --i) d = i;
            // The weight of the other colour is (radius - d) / radius. Radius 8, levels 204 and 51
            // and d = 2 give 204 - 153 x 6 / 8 = 89.25, stored as 89. Radius 1 leaves d = 1 and
            // weight 0.
            const float value =
                (maskLevel + (otherLevel - maskLevel) * static_cast<float>(radius - d) / radius) / 255.0f;
            const uint8_t v = static_cast<uint8_t>(std::lround(value * 255.0f));
            out.set(x, y, Rgba{v, v, v, mask.at(x, y).a});
        }
    return out;
}

struct FeatherCase {
    int radius;
    uint8_t maskLevel, otherLevel;
};
// The int casts matter: a uint8_t would be streamed as a character.
void PrintTo(const FeatherCase& c, std::ostream* out) {
    *out << "radius " << c.radius << ", mask " << int(c.maskLevel) << ", other " << int(c.otherLevel);
}

// MaskProgramsTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class MaskFeatherTest : public MaskProgramsTest, public ::testing::WithParamInterface<FeatherCase> {};

// A 60 x 50 mask: a 44 x 42 block of the mask colour in the other colour, and a notch.
TEST_P(MaskFeatherTest, EdgeFallsOffOverTheRadius) {
    const FeatherCase c = GetParam();
    Image mask = lumotest::solidImage(60, 50, grey(c.otherLevel));
    for (int y = 4; y < 46; ++y)
        for (int x = 8; x < 52; ++x) mask.set(x, y, grey(c.maskLevel));
    for (int y = 20; y < 24; ++y) mask.set(30, y, grey(c.otherLevel));
    MaskFeatherProgram program;  // as owners make it: radius 1, colours 1 and 0
    program.init();
    // Radius and colours are set after init(), so the draw has to use these and not the values the
    // program was made with.
    program.setRadius(static_cast<float>(c.radius));
    program.setColors(c.maskLevel / 255.0f, c.otherLevel / 255.0f);
    lumo::LumoTexture source = canvas.upload(mask);
    lumo::LumoTexture target = canvas.target(60, 50);
    DrawParams params;
    params.textures = &source;
    params.viewport = lumo::LumoRectangle(0, 0, 60, 50);
    program.draw(&params);
    const Image out = canvas.read(target);
    // One level of difference is allowed for rounding on the GPU.
    EXPECT_EQ(lumotest::firstDifference(out, featherReference(mask, c.radius, c.maskLevel, c.otherLevel), 1), "");
    if (c.radius == 1) {
        EXPECT_EQ(lumotest::firstDifference(out, mask, 0), "") << "radius 1 changes nothing";
    }
    if (c.radius == 20 && c.maskLevel == 255 && c.otherLevel == 0) {
        // Row 25 lies over 20 texels from the top and bottom edges; the nearest 0.0 texel of
        // column 12 is column 7, 5 away: mix(1, 0, 15 / 20).
        EXPECT_NEAR(out.at(12, 25).r, 64, 1);
        // d = 1 leaves 1 / 20 of the mask colour: 12.75, rounded to 13.
        EXPECT_NEAR(out.at(8, 25).r, 13, 1);  // 1 away
        // Distance 20 is found but weighs nothing; one column to the left, d = 19 would give 242.
        EXPECT_EQ(out.at(27, 25).r, 255);     // 20 away
    }
}

INSTANTIATE_TEST_SUITE_P(Radii, MaskFeatherTest,
                         ::testing::Values(FeatherCase{20, 255, 0}, FeatherCase{5, 255, 0}, FeatherCase{1, 255, 0},
                                           FeatherCase{8, 204, 51}),
                         [](const ::testing::TestParamInfo<FeatherCase>& info) {
                             return "Radius" + std::to_string(info.param.radius) + "Mask" +
                                    std::to_string(info.param.maskLevel) + "Other" +
                                    std::to_string(info.param.otherLevel);
                         });

TEST_F(MaskProgramsTest, FeatherPassesTheOtherColourThrough) {
    // Alpha 200 shows that such texels are copied whole, not rewritten with an opaque alpha.
    const Image mask = lumotest::solidImage(20, 10, Rgba{0, 0, 0, 200});
    MaskFeatherProgram program(20.0f, 1.0f, 0.0f);
    program.init();
    lumo::LumoTexture source = canvas.upload(mask);
    lumo::LumoTexture target = canvas.target(20, 10);
    DrawParams params;
    params.textures = &source;
    params.viewport = lumo::LumoRectangle(0, 0, 20, 10);
    program.draw(&params);
    EXPECT_EQ(lumotest::firstDifference(canvas.read(target), mask, 0), "");
}

// Feathering only over the mask's box, the rest of the box cleared, gives the whole feather
// there and leaves everything outside the box as it was.
TEST_F(MaskProgramsTest, FeatherInsideItsBoxMatchesTheWholeFeather) {
    Image mask = lumotest::solidImage(60, 50, grey(0));
    for (int y = 10; y < 30; ++y)
        for (int x = 12; x < 40; ++x) mask.set(x, y, grey(255));
    MaskFeatherProgram program(6.0f, 1.0f, 0.0f);
    program.init();
    lumo::LumoTexture source = canvas.upload(mask);
    DrawParams params;
    params.textures = &source;
    params.viewport = lumo::LumoRectangle(0, 0, 60, 50);
    lumo::LumoTexture whole = canvas.target(60, 50);
    program.draw(&params);
    const Image expected = canvas.read(whole);
    // Feathered and cleared texels are grey, so a stray write over this colour shows up.
    lumo::LumoTexture part = canvas.upload(lumotest::solidImage(60, 50, Rgba{9, 8, 7, 6}));
    canvas.bind(part);
    const lumo::LumoRectangle box(4, 2, 50, 40);
    // Texels of the other colour pass through unchanged, so the feather reaches inwards only and
    // the mask's own box needs no growing by the radius. The rest of the larger box must end as 0,
    // 0, 0, 255, the bytes the whole feather has there.
    featherInside(program, &params, lumo::LumoRectangle(12, 10, 28, 20), box);
    const Image out = canvas.read(part);
    int wrong = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool in = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
            if (!(out.at(x, y) == (in ? expected.at(x, y) : Rgba{9, 8, 7, 6}))) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The scissor is context state; left on, it would clip later draws too.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(MaskProgramsTest, MaskTextureBlendsThroughTheMaskOrTakesTheDestination) {
    const Image src = lumotest::noiseImage(16, 12, 31);
    const Image dst = lumotest::noiseImage(16, 12, 37);
    const Image mask = lumotest::noiseImage(16, 12, 41);
    lumo::LumoTexture textures[2] = {canvas.upload(src), canvas.upload(dst)};
    lumo::LumoTexture maskTexture = canvas.upload(mask);
    MaskTextureProgram program;
    program.init();
    // The same program draws both times, so passing null must also drop the mask set in the first
    // round.
    for (bool withMask : {true, false}) {
        SCOPED_TRACE(withMask ? "with mask" : "without mask");
        program.setMaskTexture(withMask ? &maskTexture : nullptr);
        lumo::LumoTexture target = canvas.target(16, 12);
        DrawParams params;
        params.textures = textures;
        params.viewport = lumo::LumoRectangle(0, 0, 16, 12);
        program.draw(&params);
        Image expected(16, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgba s = src.at(x, y), d = dst.at(x, y);
                // A mask of 0 keeps the first texture's colour and 255 takes the second's; having
                // no mask counts as 1. Alpha comes from the first texture either way.
                const float m = withMask ? mask.at(x, y).r / 255.0f : 1.0f;
                auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * m)); };
                expected.set(x, y, Rgba{mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), s.a});
            }
        EXPECT_EQ(lumotest::firstDifference(canvas.read(target), expected, 1), "");
    }
}

}  // namespace
