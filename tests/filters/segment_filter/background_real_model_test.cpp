// Background replacement with the real square segmentation model on the sample portrait: a new
// background of another aspect (2:1) under each clip type; skipped when the model is absent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorFormat.h"
#include "core/ImageBuffer.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// A 1000 x 500 scene: a sky from deep to pale blue, a low sun, green hills, and a row of dark
// posts, so that the crop and the scale of each fit can be seen.
Image scene() {
    Image image(1000, 500);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double v = y / 499.0;
            Rgba c{static_cast<uint8_t>(40 + 140 * v), static_cast<uint8_t>(90 + 120 * v), 230, 255};
            if (std::hypot(x - 720.0, y - 150.0) < 60) c = Rgba{255, 220, 90, 255};
            const double hill = 330 + 40 * std::sin(x / 90.0);
            if (y > hill) c = Rgba{static_cast<uint8_t>(50 + 40 * std::sin(x / 13.0)), 150, 60, 255};
            if (x % 100 < 8 && y > 250 && y < hill) c = Rgba{70, 50, 40, 255};
            image.set(x, y, c);
        }
    }
    return image;
}

int channelDistance(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct ClipCase {
    const char* name;
    lumo::BackgroundClipType type;
};
void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }

class BackgroundRealModelTest : public ::testing::TestWithParam<ClipCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        std::string why;
        models = lumotest::realModelSettings("Segmentation", 1, &why);
        if (models.empty()) GTEST_SKIP() << "skipped: " << why;
        settings = std::make_unique<lumotest::ScopedServiceSettings>(lumotest::segmentSettings(models));
    }
    lumotest::HostContext host;
    std::vector<lumo::ModelSetting> models;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
};

// Her where the mask is high (face, suit), the new background where it is low (flag, shuttle,
// wall), fitted by the clip type; every pixel opaque.
TEST_P(BackgroundRealModelTest, ReplacesTheBackdropBehindHer) {
    const Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    const Image bg = scene();
    lumotest::EffectHarness harness(portrait.width, portrait.height);
    ASSERT_NE(harness.createFilter(lumo::FilterType_Segment), nullptr);
    auto* background = dynamic_cast<lumo::IBackgroundFilterRef*>(harness.createFilter(lumo::FilterType_Background));
    ASSERT_NE(background, nullptr);
    background->setBackgroundClipType(GetParam().type);
    lumo::ImageBuffer buffer(bg.width, bg.height, bg.pixels.data(), static_cast<uint32_t>(bg.pixels.size()),
                             lumo::ColorFormat_RGBA);
    background->setBackgroundImage(&buffer);
    harness.render(portrait, 1);
    const Image out = harness.render(portrait, 1);
    EXPECT_TRUE(harness.errors().errors().empty());

    for (const auto& p : {std::make_pair(225, 130), std::make_pair(100, 290), std::make_pair(330, 300)}) {
        EXPECT_LE(channelDistance(out.at(p.first, p.second), portrait.at(p.first, p.second)), 12)
            << "her at " << p.first << "," << p.second;
    }
    for (const auto& p : {std::make_pair(30, 150), std::make_pair(400, 150), std::make_pair(480, 40)}) {
        EXPECT_GT(channelDistance(out.at(p.first, p.second), portrait.at(p.first, p.second)), 40)
            << "backdrop at " << p.first << "," << p.second;
    }
    // Centre zoom: the 2:1 scene fills rows 128..383 of the frame; above it the bar is black.
    if (GetParam().type == lumo::BackgroundClipType_CenterZoom) {
        EXPECT_EQ(out.at(480, 40), (Rgba{0, 0, 0, 255}));
    } else {
        EXPECT_GT(out.at(480, 40).b, 200) << "the sky";
    }
    for (size_t i = 3; i < out.pixels.size(); i += 4) ASSERT_EQ(out.pixels[i], 255);
    EXPECT_TRUE(lumotest::matchesGolden(std::string("background_portrait_") + GetParam().name, out,
                                        lumotest::Tolerance{3, 0.002}));
}

INSTANTIATE_TEST_SUITE_P(Types, BackgroundRealModelTest,
                         ::testing::Values(ClipCase{"stretch", lumo::BackgroundClipType_Stretch},
                                           ClipCase{"center_fill", lumo::BackgroundClipType_CenterFill},
                                           ClipCase{"center_zoom", lumo::BackgroundClipType_CenterZoom}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

}  // namespace
