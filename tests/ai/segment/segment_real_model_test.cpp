// The segmentation filter with the real models (square 256 x 256 and landscape 256 x 144 with two
// channels) on the sample portrait; skipped when the models are absent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"
#include "util/TimeUtil.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

struct Point {
    const char* what;
    int x, row;  // portrait pixels, rows y down
};

// On her: face, hair, both shoulders of the suit, the patch. Not her: flag, shuttle, wall.
const Point kPerson[] = {{"face", 225, 130},         {"hair", 220, 40}, {"suit left", 100, 290},
                         {"suit right", 330, 300}, {"patch", 170, 385}};
const Point kBackdrop[] = {{"flag", 30, 150}, {"shuttle", 400, 150}, {"wall top right", 480, 40},
                           {"wall left of her hair", 120, 60}};

// The portrait as a webcam frames it: a 512 x 288 crop of rows 24..311, her head and shoulders
// with the flag on one side and the shuttle on the other.
constexpr int kCropTop = 24, kCropHeight = 288;

Image landscapeCrop(const Image& portrait) {
    Image crop(portrait.width, kCropHeight);
    for (int y = 0; y < kCropHeight; ++y)
        for (int x = 0; x < portrait.width; ++x) crop.set(x, y, portrait.at(x, kCropTop + y));
    return crop;
}

// A landscape frame turned a quarter, as a sensor-oriented buffer holds it: pixel (x, y) of the
// turned frame is pixel (y, height - 1 - x) of the original, so the model's turn sets her upright.
Image turned(const Image& image) {
    Image out(image.height, image.width);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.set(x, y, image.at(y, image.height - 1 - x));
    return out;
}

// Where a portrait point lies in the frame; false when the crop leaves it out.
bool place(const Point& p, bool cropped, double* x, double* row) {
    *x = p.x + 0.5;
    *row = p.row + 0.5 - (cropped ? kCropTop : 0);
    return *row >= 0 && *row < (cropped ? kCropHeight : 512);
}

// The mask value at a frame point, the mask covering the frame.
double maskAt(const Image& mask, const Image& frame, double x, double row) {
    const int mx = static_cast<int>(x * mask.width / frame.width);
    const int my = static_cast<int>(row * mask.height / frame.height);
    return mask.at(mx, my).r / 255.0;
}

// The mask holds its value in alpha too; opaque, its PNG shows the grey levels.
Image opaque(Image image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

// Each model on a frame of its own shape (a frame of another shape is drawn squeezed into the
// model's input, and the masks come out less sure).
struct RealCase {
    const char* name;
    const char* folder;
    bool cropped;  // the landscape crop, else the 512 x 512 portrait
};
void PrintTo(const RealCase& c, std::ostream* out) { *out << c.name; }

class SegmentRealModelTest : public ::testing::TestWithParam<RealCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        std::string why;
        models = lumotest::realModelSettings(GetParam().folder, 1, &why);
        if (models.empty()) GTEST_SKIP() << "skipped: " << why;
        settings = std::make_unique<lumotest::ScopedServiceSettings>(lumotest::segmentSettings(models));
        const Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
        ASSERT_EQ(portrait.width, 512);
        frame = GetParam().cropped ? landscapeCrop(portrait) : portrait;
    }
    void TearDown() override { lumo::clearFixedTimeMs(); }

    // An engine for `image` with the segmentation filter; two calls of it, 100 ms apart (no
    // smoothing between them). The last mask, and what the engine wrote.
    Image maskOf(const Image& image, Image* output = nullptr) {
        lumotest::EffectHarness harness(image.width, image.height);
        EXPECT_NE(harness.createFilter(lumo::FilterType_Segment), nullptr);
        EXPECT_NE(harness.createFilter(lumotest::MaskProbe::kType), nullptr);
        Image out;
        for (int call = 1; call <= 2; ++call) {
            lumo::setFixedTimeMs(1000.0 + 100.0 * call);
            out = harness.render(image, 1);
        }
        EXPECT_TRUE(harness.errors().errors().empty());
        if (output) *output = out;
        std::vector<lumotest::SeenMask> seen = probe.take();
        return seen.empty() || !seen.back().present ? Image() : seen.back().image;
    }

    lumotest::HostContext host;
    lumotest::MaskProbe probe;
    std::vector<lumo::ModelSetting> models;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
    Image frame;
};

// High on her face and suit, low on the flag, the shuttle and the wall; the composite keeps her
// colours and carries the mask in alpha.
TEST_P(SegmentRealModelTest, MasksHerAndNotTheBackdrop) {
    Image composite;
    const Image mask = maskOf(frame, &composite);
    ASSERT_GT(mask.width, 0);
    double x = 0, row = 0;
    for (const Point& p : kPerson) {
        if (place(p, GetParam().cropped, &x, &row)) {
            EXPECT_GT(maskAt(mask, frame, x, row), 0.8) << p.what;
        }
    }
    for (const Point& p : kBackdrop) {
        if (place(p, GetParam().cropped, &x, &row)) {
            EXPECT_LT(maskAt(mask, frame, x, row), 0.2) << p.what;
        }
    }
    const std::string name = std::string("segment_") + GetParam().name;
    EXPECT_TRUE(lumotest::matchesGolden(name + "_mask", opaque(mask), lumotest::Tolerance{3, 0.002}));
    EXPECT_TRUE(lumotest::matchesGolden(name + "_composite", composite, lumotest::Tolerance{3, 0.002}));
}

// A landscape frame turned a quarter takes the turned path (the model is landscape, the frame
// portrait): the model sees her upright again, and the mask, turned back, is the landscape
// frame's mask up to resampling.
class SegmentRealModelTurnTest : public SegmentRealModelTest {};

TEST_P(SegmentRealModelTurnTest, TurnedFrameGivesTheSameMask) {
    const Image straight = maskOf(frame);
    const Image sideways = maskOf(turned(frame));
    ASSERT_GT(straight.width, 0);
    ASSERT_EQ(sideways.width, straight.height);
    ASSERT_EQ(sideways.height, straight.width);
    double total = 0;
    int far = 0;
    for (int y = 0; y < sideways.height; ++y) {
        for (int x = 0; x < sideways.width; ++x) {
            const double d = std::fabs(sideways.at(x, y).r - straight.at(y, straight.height - 1 - x).r) / 255.0;
            total += d;
            if (d > 0.25) ++far;
        }
    }
    const double count = static_cast<double>(sideways.width) * sideways.height;
    EXPECT_LT(total / count, 0.02);
    EXPECT_LT(far / count, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Models, SegmentRealModelTest,
                         ::testing::Values(RealCase{"Square_Portrait", "Segmentation", false},
                                           RealCase{"Landscape_LandscapeCrop", "SegmentationLandscape", true}),
                         [](const ::testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Models, SegmentRealModelTurnTest,
                         ::testing::Values(RealCase{"Landscape_LandscapeCrop", "SegmentationLandscape", true}),
                         [](const ::testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

}  // namespace
