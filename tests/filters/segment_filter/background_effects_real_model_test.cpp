// Blurred and mosaic backgrounds and the foreground tint with the real square segmentation model
// on the sample portrait; skipped when the model is absent. She stays as she is (face, suit), the
// backdrop (flag, shuttle, wall) changes; goldens of each.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorFormat.h"
#include "core/ImageBuffer.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "filters/segment_filter/BackgroundMosaicFilter.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

struct Point {
    int x, y;
};

// On her: forehead, cheek, suit. On the backdrop: the flag, the shuttle window, the wall.
const Point kHer[] = {{225, 130}, {200, 190}, {100, 290}, {330, 300}};
const Point kBackdrop[] = {{30, 150}, {400, 150}, {480, 40}};

// Mean squared difference of neighbouring pixels (luma) in the 21 x 21 window around p: how much
// fine detail is left there.
double detail(const Image& image, Point p) {
    double sum = 0;
    int n = 0;
    auto luma = [&](int x, int y) {
        const Rgba c = image.at(x, y);
        return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    };
    for (int y = p.y - 10; y <= p.y + 10; ++y)
        for (int x = p.x - 10; x < p.x + 10; ++x) {
            const double d = luma(x + 1, y) - luma(x, y);
            sum += d * d;
            ++n;
        }
    return sum / n;
}

// The share of horizontally neighbouring pixels in the 41 x 41 window around p that are equal:
// near 1 over flat cells.
double flatShare(const Image& image, Point p) {
    int equal = 0, n = 0;
    for (int y = p.y - 20; y <= p.y + 20; ++y)
        for (int x = p.x - 20; x < p.x + 20; ++x, ++n) equal += image.at(x + 1, y) == image.at(x, y);
    return static_cast<double>(equal) / n;
}

int channelDistance(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class BackgroundEffectsRealModelTest : public lumotest::PortraitEffectTest {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        models = lumotest::realModelSettings("Segmentation", 1, &why);
        if (models.empty()) GTEST_SKIP() << "skipped: " << why;
        settings = std::make_unique<lumotest::ScopedServiceSettings>(lumotest::segmentSettings(models));
    }

    // The portrait through segmentation and the filter of `type`, after `setup` on its handle.
    Image render(lumo::FilterType type, const std::function<void(lumo::IFilterRef&)>& setup = {}) {
        lumotest::EffectHarness harness(portrait.width, portrait.height);
        EXPECT_NE(harness.createFilter(lumo::FilterType_Segment), nullptr);
        lumo::IFilterRef* ref = harness.createFilter(type);
        EXPECT_NE(ref, nullptr);
        if (ref && setup) setup(*ref);
        const Image out = harness.render(portrait);
        EXPECT_TRUE(harness.errors().errors().empty());
        return out;
    }

    // She keeps her pixels; every pixel is opaque.
    void expectHerKept(const Image& out) {
        for (Point p : kHer) {
            EXPECT_LE(channelDistance(out.at(p.x, p.y), plain.at(p.x, p.y)), 12) << "her at " << p.x << "," << p.y;
        }
        for (size_t i = 3; i < out.pixels.size(); i += 4) ASSERT_EQ(out.pixels[i], 255) << "pixel " << i / 4;
    }

    std::vector<lumo::ModelSetting> models;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
};

// The backdrop loses its detail with the intensity while her face and suit keep theirs.
TEST_F(BackgroundEffectsRealModelTest, BlurSoftensTheBackdropAndKeepsHerSharp) {
    const Image soft = render(lumo::FilterType_BackgroundBlur, [](lumo::IFilterRef& ref) { ref.setIntensity(20); });
    const Image strong = render(lumo::FilterType_BackgroundBlur, [](lumo::IFilterRef& ref) { ref.setIntensity(100); });
    for (const Image* out : {&soft, &strong}) expectHerKept(*out);
    for (Point p : {Point{225, 130}, Point{330, 300}}) {
        EXPECT_GT(detail(strong, p), 0.8 * detail(plain, p)) << "her detail at " << p.x << "," << p.y;
    }
    for (Point p : {Point{40, 120}, Point{440, 180}}) {
        const double before = detail(plain, p);
        EXPECT_LT(detail(soft, p), 0.5 * before) << p.x << "," << p.y;
        EXPECT_LT(detail(strong, p), detail(soft, p)) << p.x << "," << p.y;
    }
    EXPECT_TRUE(lumotest::matchesGolden("background_blur_portrait_20", soft, lumotest::Tolerance{3, 0.002}));
    EXPECT_TRUE(lumotest::matchesGolden("background_blur_portrait_100", strong, lumotest::Tolerance{3, 0.002}));
}

struct MosaicCase {
    const char* name;
    lumo::MosaicType type;
};
void PrintTo(const MosaicCase& c, std::ostream* out) { *out << c.name; }

class BackgroundMosaicRealModelTest : public BackgroundEffectsRealModelTest,
                                      public ::testing::WithParamInterface<MosaicCase> {};

// Each shape tiles the backdrop; she is left as she is.
TEST_P(BackgroundMosaicRealModelTest, TilesTheBackdropAndLeavesHer) {
    const Image out = render(lumo::FilterType_BackgroundMosaic, [](lumo::IFilterRef& ref) {
        dynamic_cast<lumo::IBackgroundMosaicFilterRef&>(ref).setMosaicType(GetParam().type);
    });
    expectHerKept(out);
    for (Point p : {Point{40, 120}, Point{440, 180}, Point{470, 50}}) {
        EXPECT_LT(flatShare(plain, p), 0.3) << p.x << "," << p.y;
        EXPECT_GT(flatShare(out, p), 0.6) << p.x << "," << p.y;
    }
    EXPECT_TRUE(lumotest::matchesGolden(std::string("background_mosaic_portrait_") + GetParam().name, out,
                                        lumotest::Tolerance{3, 0.002}));
}

INSTANTIATE_TEST_SUITE_P(Types, BackgroundMosaicRealModelTest,
                         ::testing::Values(MosaicCase{"triangle", lumo::MosaicType_Triangle},
                                           MosaicCase{"square", lumo::MosaicType_Square},
                                           MosaicCase{"circle", lumo::MosaicType_Circle},
                                           MosaicCase{"hexagon", lumo::MosaicType_Hexagon}),
                         [](const ::testing::TestParamInfo<MosaicCase>& info) { return std::string(info.param.name); });

// The foreground tint lies on her and nowhere else.
TEST_F(BackgroundEffectsRealModelTest, ForegroundTintsHerAlone) {
    const Image out = render(lumo::FilterType_Foreground);
    for (Point p : kHer) {
        const Rgba was = plain.at(p.x, p.y), now = out.at(p.x, p.y);
        EXPECT_NEAR(now.r, was.r / 2 + 127, 3) << p.x << "," << p.y;
        EXPECT_NEAR(now.g, was.g / 2, 3) << p.x << "," << p.y;
    }
    for (Point p : kBackdrop) {
        EXPECT_LE(channelDistance(out.at(p.x, p.y), plain.at(p.x, p.y)), 2) << p.x << "," << p.y;
    }
    EXPECT_TRUE(lumotest::matchesGolden("foreground_portrait", out, lumotest::Tolerance{3, 0.002}));
}

// With a foreground rectangle the background replacement draws her, whole, into that rectangle:
// here the lower right quarter of the frame, over a plain grey backdrop.
TEST_F(BackgroundEffectsRealModelTest, ForegroundRectanglePlacesHer) {
    std::vector<uint8_t> grey(64 * 64 * 4, 160);
    const Image out = render(lumo::FilterType_Background, [&](lumo::IFilterRef& ref) {
        auto& background = dynamic_cast<lumo::IBackgroundFilterRef&>(ref);
        lumo::ImageBuffer buffer(64, 64, grey.data(), static_cast<uint32_t>(grey.size()), lumo::ColorFormat_RGBA);
        background.setBackgroundImage(&buffer);
        lumo::LumoRectangle rect(256, 256, 256, 256);
        background.setForegroundPosition(&rect);
    });
    // Her face, shrunk to half around (256 + x / 2, 256 + y / 2); the grey everywhere else.
    for (Point p : {Point{225, 130}, Point{330, 300}}) {
        EXPECT_LE(channelDistance(out.at(256 + p.x / 2, 256 + p.y / 2), plain.at(p.x, p.y)), 30) << p.x << "," << p.y;
    }
    for (Point p : {Point{225, 130}, Point{100, 400}, Point{400, 100}}) {
        EXPECT_LE(channelDistance(out.at(p.x, p.y), Rgba{160, 160, 160, 255}), 2) << p.x << "," << p.y;
    }
    EXPECT_TRUE(lumotest::matchesGolden("background_portrait_foreground_rect", out, lumotest::Tolerance{3, 0.002}));
}

}  // namespace
