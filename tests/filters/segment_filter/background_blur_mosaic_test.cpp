// Background blur, mosaic and the foreground tint on real GL, without models: the person is
// whatever the frame's alpha says (alpha 0 is background), or what the chroma key or the
// generated segmentation model (p = sigmoid(20 * (mean - 0.5))) leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "filters/chroma_key/ChromaKeyFilter.h"
#include "filters/segment_filter/BackgroundBlurFilter.h"
#include "filters/segment_filter/BackgroundMosaicFilter.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// Frames are 360 x 640, the engine's inner size for them, so nothing is resampled.
constexpr int kW = 360, kH = 640;

// Noise, the left half opaque (the person) up to column kEdge, then an alpha falling to 0 over
// 20 columns, as along a mask's soft edge; transparent (background) beyond.
constexpr int kEdge = kW / 2 - 10;

Image halfPerson() {
    Image frame = lumotest::noiseImage(kW, kH, 11);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            frame.pixels[(static_cast<size_t>(y) * kW + x) * 4 + 3] =
                static_cast<uint8_t>(std::clamp(255 - (x - kEdge) * 255 / 20, 0, 255));
    return frame;
}

// Mean squared difference of horizontal neighbours over the columns x0..x1 of every row.
double detail(const Image& image, int x0, int x1) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = x0; x < x1; ++x) {
            const double d = image.at(x + 1, y).g - image.at(x, y).g;
            sum += d * d;
            ++n;
        }
    return sum / n;
}

class BackgroundEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }

    // The harness with the segmentation filter when `segmentModel` names a model, then the
    // filter of `type`.
    lumo::IFilterRef* start(lumo::FilterType type, const char* segmentModel = nullptr) {
        settings = std::make_unique<lumotest::ScopedServiceSettings>(
            lumotest::segmentSettings(segmentModel ? lumotest::testSegmentModel(segmentModel)
                                                   : std::vector<lumo::ModelSetting>{}));
        harness = std::make_unique<lumotest::EffectHarness>(kW, kH);
        EXPECT_EQ(harness->engine().getInnerWidth(), kW);
        if (segmentModel) EXPECT_NE(harness->createFilter(lumo::FilterType_Segment), nullptr);
        lumo::IFilterRef* ref = harness->createFilter(type);
        EXPECT_NE(ref, nullptr);
        return ref;
    }

    // Two calls of the frame (the chain draws the previous call's frame), each a fresh upload.
    Image render(const Image& frame) {
        harness->render(frame, 1);
        return harness->render(frame, 1);
    }

    template <typename FilterClass>
    std::shared_ptr<FilterClass> filterOf(lumo::FilterType type) {
        return std::dynamic_pointer_cast<FilterClass>(harness->engine().getFilterManager()->findByType(type));
    }

    lumotest::HostContext host;
    lumotest::LevelLogCapture log;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
    std::unique_ptr<lumotest::EffectHarness> harness;
};

struct BackgroundCase {
    const char* name;
    lumo::FilterType type;
};
void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

class BackgroundKindTest : public BackgroundEffectsTest, public ::testing::WithParamInterface<BackgroundCase> {};

// The person (alpha 1) keeps every pixel, the background (alpha 0) loses its detail, and the
// result is opaque everywhere, along the edge between them too.
TEST_P(BackgroundKindTest, KeepsThePersonAndChangesTheRestOpaquely) {
    start(GetParam().type);
    const Image frame = halfPerson();
    const Image out = render(frame);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x <= kEdge; ++x) {
            const Rgba a = out.at(x, y), b = frame.at(x, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
    EXPECT_LT(detail(out, kW / 2 + 20, kW - 2), 0.1 * detail(frame, kW / 2 + 20, kW - 2));
    for (size_t i = 3; i < out.pixels.size(); i += 4) ASSERT_EQ(out.pixels[i], 255) << "pixel " << i / 4;
    EXPECT_TRUE(harness->errors().errors().empty());
}

// With face mesh and segmentation both on and no face, the person is drawn for eight frames and
// hidden from the ninth: the frame is then the background alone.
TEST_P(BackgroundKindTest, HidesThePersonFromTheNinthFacelessFrame) {
    lumotest::ScopedPublishedFace face(lumotest::TestFace{});
    start(GetParam().type, "segmentation_256x256.onnx");
    ASSERT_NE(harness->createFilter(lumo::FilterType_FaceMesh), nullptr);
    // Bright noise on the left (the model's p is 1 there), dark noise on the right.
    Image frame = lumotest::noiseImage(kW, kH, 5);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba c = frame.at(x, y);
            const int base = x < kW / 2 ? 200 : 0;
            frame.set(x, y, Rgba{static_cast<uint8_t>(base + c.r / 5), static_cast<uint8_t>(base + c.g / 5),
                                 static_cast<uint8_t>(base + c.b / 5), 255});
        }
    // She is shown when her pixels are the frame's own.
    auto herShown = [&](const Image& out) {
        for (int y = 300; y < 340; ++y)
            for (int x = 40; x < 80; ++x)
                if (!(out.at(x, y) == frame.at(x, y))) return false;
        return true;
    };
    std::vector<bool> shown;
    for (int call = 1; call <= 10; ++call) shown.push_back(herShown(harness->render(frame, 1)));
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, true, true, true, false, false}));
    EXPECT_EQ(log.count("BackgroundFilter: cannot find face! only show bg", lumo::LogLevel_Info), 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackgroundKindTest,
                         ::testing::Values(BackgroundCase{"Blur", lumo::FilterType_BackgroundBlur},
                                           BackgroundCase{"Mosaic", lumo::FilterType_BackgroundMosaic}),
                         [](const ::testing::TestParamInfo<BackgroundCase>& info) {
                             return std::string(info.param.name);
                         });

// How far the green channel takes to rise from a quarter to three quarters along the line from
// (x, y) in steps of (dx, dy), in pixels.
int riseWidth(const Image& image, int x, int y, int dx, int dy) {
    int quarter = -1, n = 0;
    for (;; ++n, x += dx, y += dy) {
        const int g = image.at(x, y).g;
        if (quarter < 0 && g * 4 >= 255) quarter = n;
        if (g * 4 >= 255 * 3) return n - quarter;
    }
}

// A white half-plane over black: the edge widens as much across as down, and wider the higher the
// intensity. Radius 3 at intensity 0, 12 at 50 and 20 at 100, in half-size pixels: a Gaussian of
// sigma s full-size pixels rises from a quarter to three quarters over 1.35 s.
TEST_F(BackgroundEffectsTest, BlurSpreadsEquallyBothWaysAndGrowsWithTheIntensity) {
    lumo::IFilterRef* blur = start(lumo::FilterType_BackgroundBlur);
    EXPECT_EQ(blur->getIntensity(), 50);
    auto halfPlane = [](bool leftHalf) {
        Image frame(kW, kH);
        lumotest::fillRect(&frame, 0, 0, kW, kH, Rgba{0, 0, 0, 0});
        lumotest::fillRect(&frame, 0, 0, leftHalf ? kW / 2 : kW, leftHalf ? kH : kH / 2, Rgba{255, 255, 255, 0});
        return frame;
    };
    const Image left = halfPlane(true), top = halfPlane(false);
    for (const auto& c : {std::make_pair(0, 3), std::make_pair(50, 12), std::make_pair(100, 20)}) {
        SCOPED_TRACE(c.first);
        blur->setIntensity(c.first);
        const int across = riseWidth(render(left), kW - 1, kH / 2, -1, 0);
        const int down = riseWidth(render(top), kW / 2, kH - 1, 0, -1);
        const double expected = 1.35 * 2 * c.second;
        EXPECT_NEAR(across, expected, 0.15 * expected);
        EXPECT_NEAR(down, expected, 0.15 * expected);
    }
}

// The chroma key in place of segmentation: the keyed-out green shows the blurred frame, the rest
// stays sharp.
TEST_F(BackgroundEffectsTest, BlurBehindTheChromaKey) {
    start(lumo::FilterType_BackgroundBlur);
    ASSERT_NE(harness->createFilter(lumo::FilterType_ChromaKey), nullptr);
    // Green screen on the right, with a thin red bar in it; noise without green on the left.
    Image frame = lumotest::noiseImage(kW, kH, 3);
    for (size_t i = 1; i < frame.pixels.size(); i += 4) frame.pixels[i] = 0;
    lumotest::fillRect(&frame, kW / 2, 0, kW, kH, Rgba{0, 255, 0, 255});
    lumotest::fillRect(&frame, 270, 0, 278, kH, Rgba{255, 0, 0, 255});
    const Image out = render(frame);
    for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW / 2 - 4; x += 3) ASSERT_EQ(out.at(x, y), frame.at(x, y)) << x << "," << y;
    // The bar is kept sharp (not green); the green beside it shows the bar blurred into it.
    EXPECT_GT(out.at(274, 320).r, 200);
    EXPECT_GT(out.at(290, 320).r, 10);
    EXPECT_LT(out.at(290, 320).r, 120);
}

// Square cells of 10 + intensity x 0.9 pixels, each one colour: every pixel of a cell (away from
// the cell's last row and column, where float rounding may place a pixel in the next cell) has
// the colour of the cell's first pixel, and neighbouring cells differ.
TEST_F(BackgroundEffectsTest, SquareMosaicCellsAreOneColourOfTheirSize) {
    lumo::IFilterRef* mosaic = start(lumo::FilterType_BackgroundMosaic);
    auto filter = filterOf<lumo::filter::BackgroundMosaicFilter>(lumo::FilterType_BackgroundMosaic);
    Image frame = lumotest::noiseImage(kW, kH, 7);
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 0;
    for (const auto& c : {std::make_pair(0, 10), std::make_pair(50, 55), std::make_pair(100, 100)}) {
        SCOPED_TRACE(c.first);
        mosaic->setIntensity(c.first);
        const Image out = render(frame);
        float size = 0;
        harness->engine().getContext()->runOnThread([&] { size = filter->getMosaicSize(); });
        EXPECT_FLOAT_EQ(size, static_cast<float>(c.second));
        const int s = c.second;
        int cells = 0, differing = 0;
        for (int cy = 0; cy * s < kH; ++cy)
            for (int cx = 0; cx * s < kW; ++cx) {
                const Rgba first = out.at(cx * s, cy * s);
                for (int y = cy * s; y < std::min(kH, cy * s + s - 1); ++y)
                    for (int x = cx * s; x < std::min(kW, cx * s + s - 1); ++x)
                        ASSERT_EQ(out.at(x, y), first) << "cell " << cx << "," << cy << " at " << x << "," << y;
                ++cells;
                if (cx > 0 && !(out.at((cx - 1) * s, cy * s) == first)) ++differing;
            }
        EXPECT_GT(differing, cells / 2);
    }
}

// The mosaic type: a new type of 0..3 replaces the cells' shape, hexagons take two thirds of the
// size as their side; the stored type changes nothing; a type outside 0..3 keeps the shape and
// is stored, and the size is then not divided.
TEST_F(BackgroundEffectsTest, MosaicTypeChoosesTheShape) {
    auto* mosaic = dynamic_cast<lumo::IBackgroundMosaicFilterRef*>(start(lumo::FilterType_BackgroundMosaic));
    ASSERT_NE(mosaic, nullptr);
    auto filter = filterOf<lumo::filter::BackgroundMosaicFilter>(lumo::FilterType_BackgroundMosaic);
    Image frame = lumotest::noiseImage(kW, kH, 9);
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 0;
    auto sizeAndType = [&] {
        std::pair<float, int> seen;
        harness->engine().getContext()->runOnThread(
            [&] { seen = {filter->getMosaicSize(), filter->getMosaicType()}; });
        return seen;
    };
    const Image square = render(frame);
    std::vector<Image> shapes;
    for (lumo::MosaicType type : {lumo::MosaicType_Triangle, lumo::MosaicType_Circle, lumo::MosaicType_Hexagon}) {
        mosaic->setMosaicType(type);
        shapes.push_back(render(frame));
        EXPECT_GT(lumotest::maxChannelDifference(shapes.back(), square), 40) << type;
    }
    EXPECT_EQ(sizeAndType(), std::make_pair(55.0f / 1.5f, 3));
    mosaic->setMosaicType(lumo::MosaicType_Hexagon);
    EXPECT_EQ(lumotest::maxChannelDifference(render(frame), shapes[2]), 0);
    mosaic->setMosaicType(static_cast<lumo::MosaicType>(7));
    const Image seven = render(frame);
    EXPECT_EQ(sizeAndType(), std::make_pair(55.0f, 7));
    EXPECT_GT(lumotest::maxChannelDifference(seven, shapes[2]), 0) << "hexagons of side 55";
    mosaic->setMosaicType(lumo::MosaicType_Square);
    EXPECT_EQ(lumotest::maxChannelDifference(render(frame), square), 0);
    EXPECT_FALSE(log.contains("GLError", lumo::LogLevel_Error));
}

struct TintCase {
    const char* name;
    uint8_t alpha;
    double red;  // what the tint adds to half the colour's red; -1: the pixel is unchanged
};
void PrintTo(const TintCase& c, std::ostream* out) { *out << c.name; }

class ForegroundTintTest : public BackgroundEffectsTest, public ::testing::WithParamInterface<TintCase> {};

// Alpha 0.5 and above adds full red to half the colour, 0.3 and below leaves the pixel, between
// them (a - 0.3) x 5 from 0.49 on; the frame's alpha is kept.
TEST_P(ForegroundTintTest, TintsByTheAlpha) {
    start(lumo::FilterType_Foreground);
    const TintCase& c = GetParam();
    Image frame(kW, kH);
    lumotest::fillRect(&frame, 0, 0, kW, kH, Rgba{100, 150, 200, c.alpha});
    const Rgba out = render(frame).at(kW / 2, kH / 2);
    if (c.red < 0) {
        EXPECT_EQ(out, frame.at(0, 0));
        return;
    }
    EXPECT_NEAR(out.r, 50 + c.red * 255 / 2, 1.5);
    EXPECT_NEAR(out.g, 75, 1.5);
    EXPECT_NEAR(out.b, 100, 1.5);
    EXPECT_EQ(out.a, c.alpha);
}

INSTANTIATE_TEST_SUITE_P(Alphas, ForegroundTintTest,
                         ::testing::Values(TintCase{"Opaque", 255, 1.0}, TintCase{"Half", 128, 1.0},
                                           TintCase{"A045", 115, (115 / 255.0 - 0.3) * 5},
                                           TintCase{"A035", 89, -1}, TintCase{"Clear", 0, -1}),
                         [](const ::testing::TestParamInfo<TintCase>& info) { return std::string(info.param.name); });

}  // namespace
