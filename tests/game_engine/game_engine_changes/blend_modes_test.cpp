// Sprites with blend modes on real GL at 320 x 240: every mode of the blend library over a known
// background compared with a CPU reference of its formula, then the renderer's part: overlapping
// blended sprites each blend with what is already behind them (never batched together), sprites
// at and beyond the screen edge, and a sprite whose mode goes back to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cocos/cocos2d.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/GameEngineTestSupport.h"
#include "support/GoldenImage.h"
#include "support/MemoryFileIO.h"

using cocos2d::Color4F;
using cocos2d::Scene;
using cocos2d::Size;
using cocos2d::Sprite;
using cocos2d::Texture2D;
namespace backend = cocos2d::backend;
using lumotest::Image;
using lumotest::Rgba;

namespace {

// Positions in the tests are written for this size: (160, 120) is the centre and 319 the last
// column. One world unit is one framebuffer pixel here, so sprite coordinates and frame.at()
// coordinates can be compared directly.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Four floats in the order r, g, b, a, so index 3 is the alpha. Values may leave 0 to 1 while a
// formula is worked out; expectedPixel clamps them.
struct Vec4 {
    float v[4];
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

Vec4 toVec4(Rgba c) { return {{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}}; }

// Calls f for indices 0 to 3, alpha included, so a formula written once also runs on the alpha
// channel. With two opaque colours base + blend gives an alpha of 2, which the later clamp brings
// back to 1.
template <typename F>
Vec4 each(F f) {
    Vec4 out;
    for (int i = 0; i < 4; ++i) out[i] = f(i);
    return out;
}

// Mixes by the blend colour's alpha and returns an opaque result, so GL's source-alpha blending
// afterwards adds no second mix. Channel values 77 behind and 204 in front at alpha 128 give 77 *
// 127/255 + 204 * 128/255, about 141.
Vec4 opacity(const Vec4& base, const Vec4& blend) {
    Vec4 out = each([&](int i) { return base[i] * (1 - blend[3]) + blend[i] * blend[3]; });
    out[3] = 1;
    return out;
}

// Multiplies below a luminance of 0.45, screens above 0.55 and runs linearly from one to the other
// between them, so there is no jump at either threshold. At 0.522, k is about 0.72. The caller
// picks whose luminance decides: the background's for mode 9, the sprite's for mode 11.
Vec4 overlayBy(float luminance, const Vec4& base, const Vec4& blend) {
    const Vec4 t1 = each([&](int i) { return 2 * base[i] * blend[i]; });
    const Vec4 t2 = each([&](int i) { return 1 - 2 * (1 - base[i]) * (1 - blend[i]); });
    if (luminance < 0.45f) return t1;
    if (luminance > 0.55f) return t2;
    const float k = (luminance - 0.45f) * 10.0f;
    return each([&](int i) { return t1[i] + (t2[i] - t1[i]) * k; });
}

// The weights add up to 1, so white gives 1 and the result shares the 0 to 1 scale of the
// thresholds in overlayBy.
float luminance(const Vec4& c) { return 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2]; }

// The blend library's formulas: base is what is behind, blend the sprite's colour.
Vec4 referenceBlend(int mode, const Vec4& base, Vec4 blend) {
    switch (mode) {
        case 0:
            return blend;
        case 1:
            return each([&](int i) { return std::min(base[i], blend[i]); });
        case 2:
            // The alpha passed on to opacity is the product of both alphas. With an opaque
            // background that is simply the sprite's alpha.
            return opacity(base, each([&](int i) { return base[i] * blend[i]; }));
        case 3:
            // Can fall below 0: 0.6 behind and 0.302 in front give 1 - 0.4 / 0.302, about -0.32,
            // which ends as 0.
            return each([&](int i) { return 1 - (1 - base[i]) / blend[i]; });
        case 4:
            return each([&](int i) { return base[i] + blend[i] - 1; });
        case 5:
            return each([&](int i) { return std::max(base[i], blend[i]); });
        case 6:
            // The colour is weighted by its alpha first and the alpha then set to 1, in that
            // order, since the loop still needs the old alpha. Changing blend is harmless to the
            // caller because it is passed by value.
            for (int i = 0; i < 3; ++i) blend[i] *= blend[3];
            blend[3] = 1;
            return each([&](int i) { return 1 - (1 - base[i]) * (1 - blend[i]); });
        case 7:
            // An alpha of 1 would divide by zero here. At alpha 204 the result is 1 / 0.2 = 5,
            // clamped to 1 later; a channel of 77 behind 90 becomes 77 / (165/255) = 119.
            return each([&](int i) { return base[i] / (1 - blend[i]); });
        case 8:
            return each([&](int i) { return base[i] + blend[i]; });
        case 9:
            return overlayBy(luminance(base), base, blend);
        case 10:
            return each([&](int i) {
                return 2 * base[i] * blend[i] + base[i] * base[i] - 2 * base[i] * base[i] * blend[i];
            });
        case 11:
            return overlayBy(luminance(blend), base, blend);
        case 12:
            return each([&](int i) { return base[i] + base[i] * (2 * blend[i] - 1) / (2 * (1 - blend[i])); });
        case 13:
            return each([&](int i) { return base[i] + 2 * blend[i] - 1; });
        case 14:
            return each([&](int i) { return std::min(base[i], 2 * blend[i] - 1); });
        case 15:
            // Only a fully opaque 8-bit alpha passes the threshold: 255 is 1, while 254 is 0.996
            // and leaves the background showing. Both results are opaque.
            return blend[3] < 0.999f ? Vec4{{base[0], base[1], base[2], 1}} : Vec4{{blend[0], blend[1], blend[2], 1}};
        case 16:
            return opacity(base, blend);
        default:
            // Any other number, negative ones included, gives opaque red.
            return {{1, 0, 0, 1}};
    }
}

// Returns the GL blend factor for channel i, taken from the clamped fragment colour. A factor
// without a case fails the test instead of quietly giving a wrong expectation, so a new blend
// function in a test may need a case here.
float factor(int name, const Vec4& src, int i) {
    switch (name) {
        case GL_ZERO: return 0;
        case GL_ONE: return 1;
        case GL_SRC_ALPHA: return src[3];
        case GL_ONE_MINUS_SRC_ALPHA: return 1 - src[3];
        case GL_ONE_MINUS_SRC_COLOR: return 1 - src[i];
        default: ADD_FAILURE() << "no reference for blend factor " << name; return 0;
    }
}

// What lands in the framebuffer: the fragment colour clamped as the 8-bit target clamps it, then
// GL's blending with the sprite's blend function (by default source alpha, one minus source
// alpha, as for a texture without premultiplied alpha).
Rgba expectedPixel(int mode, Rgba behind, Rgba sprite, int srcFactor = GL_SRC_ALPHA,
                   int dstFactor = GL_ONE_MINUS_SRC_ALPHA) {
    const Vec4 dst = toVec4(behind);
    const Vec4 fragment = referenceBlend(mode, dst, toVec4(sprite));
    // The clamp has to come before the factors are applied, because an alpha of 5 or a negative
    // colour would otherwise distort the mix. std::fmax returns the number when its other argument
    // is NaN, so a 0 / 0 from a formula becomes 0.
    const Vec4 src = each([&](int i) { return std::fmin(1.0f, std::fmax(0.0f, fragment[i])); });
    auto byte = [&](int i) {
        // Alpha goes through the same equation. Mode 0 with sprite alpha 128 over an opaque
        // background leaves 0.502 * 0.502 + 0.498, about 0.75 or 191, not 255. The second clamp is
        // for sums above 1, as additive blending gives.
        const float out = src[i] * factor(srcFactor, src, i) + dst[i] * factor(dstFactor, src, i);
        return static_cast<uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, out)) * 255));
    };
    return Rgba{byte(0), byte(1), byte(2), byte(3)};
}

// A single texel, so a sprite made from it is one unit wide and its scale equals its size in
// pixels. The reference from new is handed to the autorelease pool: callers don't release the
// texture, and a sprite that uses it keeps its own reference.
Texture2D* solidTexture(Rgba colour) {
    auto* texture = new Texture2D();
    const std::vector<uint8_t> pixels = {colour.r, colour.g, colour.b, colour.a};
    EXPECT_TRUE(texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    texture->autorelease();
    return texture;
}

// A square sprite of `size` pixels centred on (x, y).
Sprite* squareSprite(Texture2D* texture, int mode, float x, float y, float size = 40) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Only right for a 1 x 1 texture, where a scale of 40 means 40 pixels. Centred on (160, 120)
    // such a sprite covers x from 140 to 180 and y from 100 to 140.
    sprite->setScale(size);
    sprite->setPosition(x, y);
    sprite->setQuonBlendMode(mode);
    return sprite;
}

class BlendModeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }

    void setBackground(Rgba colour) {
        director->setClearColor(Color4F(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f));
    }

    Image drawFrame(Scene* scene) {
        // glGetError hands out one recorded error per call, so the loop empties them. A check
        // after the frame then reports only errors raised from here on.
        while (glGetError() != GL_NO_ERROR) {
        }
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
        return target.read();
    }

    // Allows a difference of 2 for rounding on the way through 8-bit colours. Pixels that involve
    // no blend formula are compared exactly in the tests instead.
    void expectNear(const Image& frame, int x, int y, Rgba expected) {
        EXPECT_LE(lumotest::colourDifference(frame.at(x, y), expected), 2)
            << "at (" << x << ", " << y << "): " << ::testing::PrintToString(frame.at(x, y)) << ", expected "
            << ::testing::PrintToString(expected);
    }

    // Order matters: members are built from top to bottom and destroyed in reverse, so the GL
    // context exists before the target and the director and outlives both.
    lumotest::HostContext host;
    lumotest::FrameTarget target{kWidth, kHeight};
    lumotest::LaunchedDirector director{kWidth, kHeight};
};

// One row of the table: a sprite colour over a background colour in one mode. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct ModeCase {
    const char* name;
    int mode;
    Rgba sprite;
    Rgba background;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode << " (" << c.name << ")"; }

// Sprite and background colours lie away from 0 and 1 where a mode divides by (1 - blend) or by
// blend; the sprite's alpha is below 1 for the modes that divide by (1 - blend), whose alpha would
// otherwise be divided by zero.
const Rgba kSprite{204, 77, 153, 255};
// Its luminance is about 0.52, between the two overlay thresholds, which is what the
// OverlayBetweenThresholds case depends on.
const Rgba kBackground{77, 153, 102, 255};
const Rgba kTranslucent{204, 77, 153, 128};
// Luminance about 0.21, well under 0.45, for the multiplying branch of overlay. It is also dark
// enough that adding {90, 60, 120} gives 130, 120 and 150, so no colour channel is hidden by the
// clamp.
const Rgba kDark{40, 60, 30, 255};

// Modes with branches have a row for each: mode 9 has three backgrounds with luminances of about
// 0.52, 0.21 and 0.87; mode 11 has sprites at about 0.43 and 0.90; mode 15 has alphas 255 and 254.
// Changing a shared colour can move a row into another branch.
const ModeCase kModeCases[] = {
    {"None", 0, kSprite, kBackground},
    {"NoneTranslucent", 0, kTranslucent, kBackground},
    {"Darken", 1, kSprite, kBackground},
    {"Multiply", 2, kTranslucent, kBackground},
    {"ColorBurn", 3, kSprite, kBackground},
    {"LinearBurn", 4, kSprite, kBackground},
    {"Lighten", 5, kSprite, kBackground},
    {"Screen", 6, kTranslucent, kBackground},
    {"ColorDodge", 7, {90, 60, 120, 204}, kBackground},
    {"LinearDodage", 8, {90, 60, 120, 255}, kDark},
    {"OverlayBetweenThresholds", 9, kSprite, kBackground},
    {"OverlayDarkBackground", 9, kSprite, kDark},
    {"OverlayBrightBackground", 9, kSprite, {230, 220, 200, 255}},
    {"SoftLight", 10, kSprite, kBackground},
    {"HardLight", 11, kSprite, kBackground},
    {"HardLightBrightSprite", 11, {240, 230, 180, 255}, kBackground},
    {"VividLight", 12, {150, 90, 60, 204}, kBackground},
    {"LinearLight", 13, kSprite, kBackground},
    {"PinLight", 14, kSprite, kBackground},
    {"SegmentOpaque", 15, kSprite, kBackground},
    {"SegmentTranslucent", 15, {204, 77, 153, 254}, kBackground},
    {"Opacity", 16, kTranslucent, kBackground},
    {"OutOfRange17", 17, kSprite, kBackground},
    {"OutOfRangeNegative", -1, kSprite, kBackground},
};

// The parameter is added in a derived class because TEST_F can't be used with a parameterised
// fixture, and the tests further down use BlendModeTest directly.
class BlendModeTableTest : public BlendModeTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BlendModeTableTest, SpriteOverBackgroundMatchesTheFormula) {
    const ModeCase& c = GetParam();
    setBackground(c.background);
    Scene* scene = Scene::create();
    scene->addChild(squareSprite(solidTexture(c.sprite), c.mode, 160, 120));

    const Image frame = drawFrame(scene);

    const Rgba expected = expectedPixel(c.mode, c.background, c.sprite);
    // The centre and two points just inside opposite corners of the 40 pixel square, so a
    // background copied for only part of the sprite would show.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{160, 120}, {141, 101}, {178, 138}}) expectNear(frame, x, y, expected);
    EXPECT_EQ(frame.at(135, 120), c.background);  // the copied region around it is left as it was
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(AllModes, BlendModeTableTest, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             // A minus sign isn't allowed in a test name, so mode -1 is spelled
                             // out: ModeMinus1_OutOfRangeNegative.
                             const int mode = info.param.mode;
                             return "Mode" + (mode < 0 ? "Minus" + std::to_string(-mode) : std::to_string(mode)) +
                                    "_" + info.param.name;
                         });

TEST_F(BlendModeTest, ModeZeroIsThePlainSpriteAndOutOfRangeIsRed) {
    setBackground(kBackground);
    Scene* scene = Scene::create();
    Texture2D* texture = solidTexture(kSprite);
    scene->addChild(squareSprite(texture, 0, 80, 120));
    scene->addChild(squareSprite(texture, 17, 240, 120));

    const Image frame = drawFrame(scene);

    // Exact, because the sprite is opaque: with alpha 1, source-alpha blending replaces the
    // background completely.
    EXPECT_EQ(frame.at(80, 120), kSprite);
    EXPECT_EQ(frame.at(240, 120), (Rgba{255, 0, 0, 255}));
}

// Screen with a blend function that keeps the screened colour (alpha 1) as it is needs no copy of
// the background: GL's blending screens it. Any other blend function takes the copy; the colours
// are the formula's either way.
TEST_F(BlendModeTest, ScreenCopiesTheBackgroundOnlyWhereGLsBlendingCannotScreen) {
    const struct {
        const char* name;
        cocos2d::BlendFunc blend;
        size_t copies;
    } cases[] = {
        {"non-premultiplied", cocos2d::BlendFunc::ALPHA_NON_PREMULTIPLIED, 0},
        {"premultiplied", cocos2d::BlendFunc::ALPHA_PREMULTIPLIED, 0},
        {"disabled", cocos2d::BlendFunc::DISABLE, 0},
        {"additive", {GL_ONE, GL_ONE}, 1},
        {"kept background", {GL_ZERO, GL_ONE}, 1},
    };
    // Screening gives about (118, 133, 171) with alpha 1, which the first three blend functions
    // leave as it is. The additive one adds the background again, (178, 253, 255) after the clamp,
    // and the last one leaves (60, 120, 90).
    const Rgba sprite{120, 40, 200, 160}, background{60, 120, 90, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setBackground(background);
        Scene* scene = Scene::create();
        Sprite* screened = squareSprite(solidTexture(sprite), 6, 160, 120);
        screened->setBlendFunc(c.blend);
        scene->addChild(screened);
        const Image frame = drawFrame(scene);
        const bool blending = !(c.blend == cocos2d::BlendFunc::DISABLE);
        expectNear(frame, 160, 120,
                   blending ? expectedPixel(6, background, sprite, c.blend.src, c.blend.dst)
                            : expectedPixel(6, background, sprite, GL_ONE, GL_ZERO));
        // The last two cases run on the same director and each expect 1, so this relies on the
        // counter covering one frame and not adding up over frames.
        EXPECT_EQ(director->getRenderer()->getBackgroundCopies(), c.copies);
    }
}

// Each fragment blends with the very pixel behind it: over columns of alternating colours a
// coordinate that missed by a fraction of a pixel would mix in the neighbouring column.
TEST_F(BlendModeTest, EachFragmentBlendsWithThePixelBehindIt) {
    setBackground(kBackground);
    Image stripes(kWidth, 1);
    // Even columns are bright and odd ones dark. Darken turns the bright ones into the sprite's
    // colour (204, 77, 153) and leaves the dark ones at (40, 60, 30), so neighbouring results
    // differ by far more than the tolerance.
    for (int x = 0; x < kWidth; ++x) stripes.set(x, 0, x % 2 ? kDark : Rgba{230, 220, 200, 255});
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(stripes.pixels.data(), stripes.pixels.size(), backend::PixelFormat::RGBA8888,
                                      kWidth, 1, Size(kWidth, 1)));
    texture->autorelease();
    Scene* scene = Scene::create();
    Sprite* columns = Sprite::createWithTexture(texture);
    // Anchored at the corner and unscaled in x, so that texel column x falls exactly on pixel
    // column x.
    columns->setAnchorPoint(cocos2d::Vec2(0, 0));
    columns->setScaleY(kHeight);
    scene->addChild(columns);
    Sprite* darkened = squareSprite(solidTexture(kSprite), 1, kWidth / 2, kHeight / 2);
    // Replaces the scale of 40 from squareSprite, so the sprite covers the whole frame and each
    // column can be checked.
    darkened->setScaleX(kWidth);
    darkened->setScaleY(kHeight);
    scene->addChild(darkened);

    const Image frame = drawFrame(scene);

    for (int x = 0; x < kWidth; ++x) expectNear(frame, x, kHeight / 2, expectedPixel(1, stripes.at(x, 0), kSprite));
}

// Drawn flipped (rows top first), a blending sprite still blends with what is behind it: world y
// 60 lands in framebuffer row 180, and its background is copied from there.
TEST_F(BlendModeTest, FlippedTheBackgroundIsCopiedFromWhereTheSpriteLands) {
    director->setFlippedY(true);
    setBackground(kBackground);
    Scene* scene = Scene::create();
    Sprite* lowerHalf = Sprite::createWithTexture(solidTexture(kDark));
    lowerHalf->setAnchorPoint(cocos2d::Vec2(0, 0));
    lowerHalf->setScaleX(kWidth);
    lowerHalf->setScaleY(kHeight / 2);
    scene->addChild(lowerHalf);
    scene->addChild(squareSprite(solidTexture(kSprite), 2, 160, 60));

    const Image frame = drawFrame(scene);

    // Multiplying with the dark half gives about (32, 18, 18). A background copied from the
    // unflipped row 60 would give about (62, 46, 61) instead.
    expectNear(frame, 160, 180, expectedPixel(2, kDark, kSprite));
    EXPECT_EQ(frame.at(20, 180), kDark);
    // Framebuffer row 60 is world y 180, above the dark half, so it shows the plain background.
    EXPECT_EQ(frame.at(160, 60), kBackground);
    EXPECT_EQ(director->getRenderer()->getBackgroundCopies(), 1u);
}

TEST_F(BlendModeTest, OverlappingSpritesEachBlendWithWhatIsBehindThem) {
    // One texture and one blend function: without their modes the renderer would batch the two,
    // and the second would be drawn with the first one's mode and background.
    setBackground(kBackground);
    Scene* scene = Scene::create();
    Texture2D* texture = solidTexture(kSprite);
    scene->addChild(squareSprite(texture, 1, 140, 120, 60));  // darken, [110, 170)
    scene->addChild(squareSprite(texture, 6, 180, 120, 60));  // screen, [150, 210)

    const Image frame = drawFrame(scene);

    // Rounded to 8 bits, as the framebuffer stores it, and then used as the colour behind the
    // second sprite.
    const Rgba darkened = expectedPixel(1, kBackground, kSprite);
    expectNear(frame, 125, 120, darkened);
    // Green tells the two backgrounds apart: screened over the darkened 77 it is about 131, but
    // over the original 153 about 184. The second value would mean that the first sprite was
    // missing from what the second blended with.
    expectNear(frame, 160, 120, expectedPixel(6, darkened, kSprite));
    expectNear(frame, 195, 120, expectedPixel(6, kBackground, kSprite));
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2u);
}

TEST_F(BlendModeTest, PlainSpritesNextToABlendedOneAreNotDrawnWithItsMode) {
    setBackground(kBackground);
    Scene* scene = Scene::create();
    Texture2D* texture = solidTexture(kSprite);
    scene->addChild(squareSprite(texture, 0, 60, 120));
    // Drawn between two plain sprites with the same texture. Linear burn gives (26, 0, 0) here, so
    // a plain sprite that picked up the mode would be clearly off from (204, 77, 153).
    scene->addChild(squareSprite(texture, 4, 160, 120));
    scene->addChild(squareSprite(texture, 0, 260, 120));

    const Image frame = drawFrame(scene);

    EXPECT_EQ(frame.at(60, 120), kSprite);
    expectNear(frame, 160, 120, expectedPixel(4, kBackground, kSprite));
    EXPECT_EQ(frame.at(260, 120), kSprite);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 3u);
}

TEST_F(BlendModeTest, SpritesAtAndBeyondTheEdgeCopyOnlyInsideTheViewport) {
    setBackground(kBackground);
    Scene* scene = Scene::create();
    Texture2D* texture = solidTexture(kSprite);
    // Cut by the bottom left and by the right edge; one wholly off screen, one without area.
    scene->addChild(squareSprite(texture, 3, 5, 5));
    // Covers x from 295 to 335, so only the part up to column 319 is on screen. The checks at 300
    // and 319 lie near both ends of that part.
    scene->addChild(squareSprite(texture, 13, 315, 120));
    scene->addChild(squareSprite(texture, 2, -400, 120));
    scene->addChild(squareSprite(texture, 5, 160, 120, 0));

    const Image frame = drawFrame(scene);

    expectNear(frame, 1, 1, expectedPixel(3, kBackground, kSprite));
    expectNear(frame, 20, 20, expectedPixel(3, kBackground, kSprite));
    expectNear(frame, 319, 120, expectedPixel(13, kBackground, kSprite));
    expectNear(frame, 300, 130, expectedPixel(13, kBackground, kSprite));
    // The sprite without area must leave its own centre untouched, although its mode is set.
    EXPECT_EQ(frame.at(160, 120), kBackground);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BlendModeTest, ASpriteSetBackToModeZeroDrawsPlainAgain) {
    setBackground(kBackground);
    Scene* scene = Scene::create();
    Sprite* sprite = squareSprite(solidTexture(kSprite), 14, 160, 120);
    // The scene holds the sprite and the director holds the running scene, so the pointer stays
    // valid over the frames below.
    scene->addChild(sprite);
    expectNear(drawFrame(scene), 160, 120, expectedPixel(14, kBackground, kSprite));
    EXPECT_EQ(sprite->getProgramState()->getBlendMode(), 14);

    sprite->setQuonBlendMode(0);
    // The scene is already running, so another turn of the main loop is enough to draw it with the
    // new mode.
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(target.read().at(160, 120), kSprite);

    // A copy of the state keeps its values but not the mode.
    sprite->setQuonBlendMode(9);
    director->mainLoop(1.0f / 60);
    backend::ProgramState* copy = sprite->getProgramState()->clone();
    EXPECT_EQ(sprite->getProgramState()->getBlendMode(), 9);
    EXPECT_EQ(copy->getBlendMode(), 0);
    // clone() gives the caller a reference of its own, which has to be released here.
    copy->release();
}

TEST_F(BlendModeTest, BothSpriteProgramsAreBuiltFromTheBlendLibrary) {
    backend::ProgramCache* cache = backend::ProgramCache::getInstance();
    for (auto type : {backend::ProgramType::POSITION_TEXTURE_COLOR, backend::ProgramType::ETC1}) {
        backend::ProgramGL* program = cache->getBuiltinProgram(type);
        ASSERT_NE(program, nullptr);
        // GL reports -1 for a uniform that the linked program doesn't use. Locations from 0 up
        // therefore show that the shader really reads the background texture, the mode and the
        // width.
        EXPECT_GE(program->getBuiltinUniformLocation(backend::TEXTURE3), 0);
        EXPECT_GE(program->getBuiltinUniformLocation(backend::EFFECT_TYPE), 0);
        EXPECT_GE(program->getUniformLocation("u_width"), 0);
    }
}

TEST(BlendModeLuaTest, AScriptGivesASpriteItsModeAndSeesTheBlendSources) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    lumotest::FrameTarget target(kWidth, kHeight);
    lumotest::ScratchDirectory files("blend_lua");
    files.write("tile.png", lumotest::encodePng(1, 1, 4, {kSprite.r, kSprite.g, kSprite.b, kSprite.a}));
    lumotest::InstalledLuaEngine lua;
    lumotest::LaunchedDirector director(kWidth, kHeight);
    // Lets the script load the image by its bare name.
    cocos2d::FileUtils::getInstance()->addSearchPath(files.path());
    director->setClearColor(
        Color4F(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    // The script chains its setters, so each binding has to return the sprite. It leaves both
    // shader sources in Lua globals, which the checks after the frame read back.
    ASSERT_EQ(lua.run("local scene = cc.Scene:create()\n"
                      "local sprite = cc.Sprite:create('tile.png')\n"
                      "sprite:setScale(40):setPosition(160, 120):setQuonBlendMode(10)\n"
                      "scene:addChild(sprite)\n"
                      "cc.Director:getInstance():runWithScene(scene)\n"
                      "frag = cc.positionTextureColor_frag\n"
                      "etc1 = cc.etc1_frag\n"),
              0);
    director->mainLoop(1.0f / 60);

    const Rgba drawn = target.read().at(160, 120), expected = expectedPixel(10, kBackground, kSprite);
    EXPECT_LE(lumotest::colourDifference(drawn, expected), 2)
        << ::testing::PrintToString(drawn) << ", expected " << ::testing::PrintToString(expected);
    for (const char* name : {"frag", "etc1"}) {
        // rfind with position 0 can match only at the very start, so this checks what the source
        // begins with.
        EXPECT_EQ(lua.globalString(name).rfind("#ifdef GL_ES\nprecision mediump float;", 0), 0u) << name;
        EXPECT_NE(lua.globalString(name).find("gl_FragColor = quon_blend(baseColor, blendColor, u_effectType);"),
                  std::string::npos)
            << name;
    }
}

// Every mode once, as tiles over the portrait: a tile's colours run from orange on the left to blue
// on the right, its alpha from opaque at the top to half at the bottom.
TEST(BlendModeGoldenTest, TilesOfEveryModeOverThePortrait) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    lumotest::FrameTarget target(400, 300);
    lumotest::LaunchedDirector director(400, 300);
    // The game engine opens files inside its search paths only.
    const std::string portraitPath = lumotest::astronautImagePath();
    cocos2d::FileUtils::getInstance()->addSearchPath(portraitPath.substr(0, portraitPath.rfind('/')));
    Scene* scene = Scene::create();
    Sprite* portrait = Sprite::create(portraitPath);
    ASSERT_NE(portrait, nullptr);
    // Brings a side of 512 pixels to the 300 pixels of the frame's height.
    portrait->setScale(300.0f / 512);
    portrait->setPosition(200, 150);
    scene->addChild(portrait);
    // At x = 15 the colour is (40, 80, 240) and at y = 15 the alpha is 135, so the casts to 8 bits
    // never wrap.
    Image ramp(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ramp.set(x, y, Rgba{static_cast<uint8_t>(250 - x * 14), static_cast<uint8_t>(140 - x * 4),
                                static_cast<uint8_t>(30 + x * 14), static_cast<uint8_t>(255 - y * 8)});
    Texture2D* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(ramp.pixels.data(), ramp.pixels.size(), backend::PixelFormat::RGBA8888, 16, 16,
                                      Size(16, 16)));
    texture->autorelease();
    // Runs to 17, one past the last mode with a formula, so the final tile shows the red of an
    // unknown mode.
    for (int mode = 0; mode < 18; ++mode) {
        Sprite* tile = Sprite::createWithTexture(texture);
        tile->setScale(3.5f);
        // Six tiles to a row, rows going down: mode 8 lands at (170, 150). A tile is 16 * 3.5 = 56
        // pixels wide at a spacing of 60, which keeps 4 pixels between neighbours.
        tile->setPosition(50 + (mode % 6) * 60, 250 - (mode / 6) * 100);
        tile->setQuonBlendMode(mode);
        scene->addChild(tile);
    }
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);
    // Top row first, as on screen.
    const Image frame = target.read();
    // Reading the target gives the bottom row first, so row 0 here is taken from row 299.
    Image upright(frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) upright.set(x, y, frame.at(x, frame.height - 1 - y));
    EXPECT_TRUE(lumotest::matchesGolden("game_engine_blend_modes", upright));
}

TEST(BlendBackTextureTest, TheCommandBufferMakesItAtTheVisibleSizeAndSaysSo) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    // Has to start before the director is built, because the line looked for below is written
    // while it launches.
    lumotest::StderrCapture capture;
    // Width and height differ, so swapping them would be noticed.
    lumotest::LaunchedDirector director(200, 100);
    const std::string written = capture.take();
    backend::Texture2DGL* back = director->getRenderer()->getCommandBuffer()->getBackTexture();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getWidth(), 200);
    EXPECT_EQ(back->getHeight(), 100);
    EXPECT_TRUE(glIsTexture(back->getHandler()));
    const std::string line = "CommandBufferGL back texture width:200 height100 textureID:" +
                             std::to_string(back->getHandler());
    // Searches for the line instead of comparing the whole text, so other output during the launch
    // doesn't matter. The wording has to match exactly, down to the missing colon after height.
    EXPECT_NE(written.find(line), std::string::npos) << written;
}

}  // namespace
