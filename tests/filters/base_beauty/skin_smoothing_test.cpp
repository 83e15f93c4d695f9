// Skin smoothing (type 3002) on real GL, both variants: the guided filter over the adaptive skin
// mask and, with the performance flag, the bilateral one. Golden images on the portrait at two
// intensities, what the smoothing changes and what it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/FilterManager.h"
#include "filters/base_beauty/BeautyFaceFilterWithBilateralBlur.h"
#include "filters/base_beauty/GuidedFilter.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;
using lumotest::kPortraitSize;

enum class Variant { Guided, Bilateral };

const char* nameOf(Variant v) { return v == Variant::Guided ? "guided" : "bilateral"; }
void PrintTo(Variant v, std::ostream* out) { *out << nameOf(v); }

lumo::LumoServiceSettings settingsFor(Variant variant) {
    lumo::LumoServiceSettings settings;
    settings.setPerformance(variant == Variant::Bilateral);
    return settings;
}

// A square of image pixels (rows y down) around a point.
struct Window {
    int x0, row0, x1, row1;
};

Window around(float x, float row, int half) {
    return Window{static_cast<int>(x) - half, static_cast<int>(row) - half, static_cast<int>(x) + half + 1,
                  static_cast<int>(row) + half + 1};
}

double luminance(const Image& image, int x, int row) {
    const Rgba p = image.at(x, row);
    return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
}

// Fine texture: the mean square of the luminance minus its 3x3 mean, over the window.
double localVariance(const Image& image, Window w) {
    double sum = 0;
    int n = 0;
    for (int row = w.row0; row < w.row1; ++row)
        for (int x = w.x0; x < w.x1; ++x) {
            double mean = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) mean += luminance(image, x + dx, row + dy) / 9;
            const double d = luminance(image, x, row) - mean;
            sum += d * d;
            ++n;
        }
    return sum / n;
}

// Edge strength: the summed luminance steps to the right and downwards over the window.
double edgeStrength(const Image& image, Window w) {
    double sum = 0;
    for (int row = w.row0; row < w.row1; ++row)
        for (int x = w.x0; x < w.x1; ++x) {
            sum += std::abs(luminance(image, x + 1, row) - luminance(image, x, row)) +
                   std::abs(luminance(image, x, row + 1) - luminance(image, x, row));
        }
    return sum;
}

int maxDifference(const Image& a, const Image& b, Window w) {
    int worst = 0;
    for (int row = w.row0; row < w.row1; ++row)
        for (int x = w.x0; x < w.x1; ++x) {
            const Rgba p = a.at(x, row), q = b.at(x, row);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return worst;
}

class SkinSmoothingTest : public lumotest::PortraitEffectTest, public ::testing::WithParamInterface<Variant> {
protected:
    // The portrait smoothed at `intensity`, with the real face published when there is one.
    Image smoothed(int intensity) {
        lumotest::ScopedServiceSettings settings(settingsFor(GetParam()));
        lumotest::EffectHarness harness(kPortraitSize, kPortraitSize);
        lumo::IFilterRef* smooth = harness.createFilter(lumo::FilterType_BeautyFace);
        EXPECT_NE(smooth, nullptr);
        if (smooth) smooth->setIntensity(intensity);
        Image out = harness.render(portrait);
        EXPECT_TRUE(harness.errors().errors().empty());
        return out;
    }
    // The real face, published in the face mesh filter's place; false when the models are absent.
    bool publishRealFace() {
        std::string why;
        if (!lumotest::realPortraitFace(&face, &why)) {
            skipReason = why;
            return false;
        }
        published = std::make_unique<lumotest::ScopedPublishedFace>(face);
        return true;
    }
    // A face point as image pixels of the portrait (rows y down).
    std::pair<float, float> pixelOf(int point) const {
        const float* p = face.landmarks.faces[0].points[point];
        return {p[0] * kPortraitSize / face.width, kPortraitSize - p[1] * kPortraitSize / face.height};
    }

    lumotest::TestFace face;
    std::unique_ptr<lumotest::ScopedPublishedFace> published;
    std::string skipReason;
};

TEST_P(SkinSmoothingTest, PortraitAtTwoIntensitiesMatchesTheGoldens) {
    if (!publishRealFace()) GTEST_SKIP() << skipReason;
    for (int intensity : {40, 90}) {
        SCOPED_TRACE(intensity);
        EXPECT_TRUE(lumotest::matchesGolden(std::string("smooth_") + nameOf(GetParam()) + "_" +
                                                std::to_string(intensity),
                                            smoothed(intensity)));
    }
}

// Her cheeks get smoother; the edges of her eyes stay; the background stays (the guided variant
// smooths only skin, the bilateral one only what is bright and without strong detail).
TEST_P(SkinSmoothingTest, CheeksGetSmootherWhileEyesAndBackgroundStay) {
    if (!publishRealFace()) GTEST_SKIP() << skipReason;
    const Image out = smoothed(90);
    for (int point : {205, 425, 50, 280}) {
        const auto [x, row] = pixelOf(point);
        const Window cheek = around(x, row, 5);
        const double before = localVariance(plain, cheek), after = localVariance(out, cheek);
        EXPECT_LT(after, 0.6 * before) << "cheek point " << point;
    }
    // The eye between its corners, from the upper to the lower lid.
    for (auto [corner, other, upper, lower] : {std::make_tuple(33, 133, 159, 145), std::make_tuple(362, 263, 386, 374)}) {
        const Window eye{static_cast<int>(std::min(pixelOf(corner).first, pixelOf(other).first)),
                         static_cast<int>(pixelOf(upper).second) - 1,
                         static_cast<int>(std::max(pixelOf(corner).first, pixelOf(other).first)) + 1,
                         static_cast<int>(pixelOf(lower).second) + 2};
        const double before = edgeStrength(plain, eye), after = edgeStrength(out, eye);
        EXPECT_GT(after, 0.85 * before) << "eye " << corner;
    }
    const Window background{330, 20, 370, 60};
    EXPECT_LE(maxDifference(out, plain, background), GetParam() == Variant::Guided ? 0 : 10);
}

TEST_P(SkinSmoothingTest, IntensityZeroGivesTheInputBack) {
    // With or without the models: the canonical face stands in for the real one.
    if (!publishRealFace()) published = std::make_unique<lumotest::ScopedPublishedFace>(lumotest::canonicalPortraitFace());
    EXPECT_EQ(lumotest::maxChannelDifference(smoothed(0), plain), 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, SkinSmoothingTest, ::testing::Values(Variant::Guided, Variant::Bilateral),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return std::string(info.param == Variant::Guided ? "Guided" : "Bilateral");
                         });

class SkinSmoothingChainTest : public lumotest::PortraitEffectTest {};

// Without a face the skin mask is black: the guided variant gives the picture back as it was.
TEST_F(SkinSmoothingChainTest, GuidedWithoutAFaceLeavesThePicture) {
    lumotest::TestFace none;
    lumotest::ScopedPublishedFace published(none);
    lumotest::EffectHarness harness(kPortraitSize, kPortraitSize);
    harness.createFilter(lumo::FilterType_BeautyFace)->setIntensity(100);
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(portrait, 3), plain), 0);
    EXPECT_TRUE(harness.errors().errors().empty());
}

// Dark pixels (blue at most 0.2 in the source or the smoothed image) are never smoothed.
TEST_F(SkinSmoothingChainTest, BilateralLeavesDarkPixels) {
    lumotest::ScopedServiceSettings settings(settingsFor(Variant::Bilateral));
    Image dark = lumotest::noiseImage(320, 240, 5);
    for (size_t i = 2; i < dark.pixels.size(); i += 4) dark.pixels[i] = static_cast<uint8_t>(dark.pixels[i] % 45);
    lumotest::EffectHarness plainHarness(320, 240);
    const Image expected = plainHarness.render(dark);
    lumotest::EffectHarness harness(320, 240);
    harness.createFilter(lumo::FilterType_BeautyFace)->setIntensity(100);
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(dark), expected), 0);
}

// The guided variant brings its skin filter and the face mesh, both drawn before it; the
// bilateral one neither.
TEST_F(SkinSmoothingChainTest, EachVariantBringsWhatItNeeds) {
    lumotest::ScopedPublishedFace published(lumotest::canonicalPortraitFace());
    for (Variant variant : {Variant::Guided, Variant::Bilateral}) {
        SCOPED_TRACE(nameOf(variant));
        lumotest::ScopedServiceSettings settings(settingsFor(variant));
        lumotest::EffectHarness harness(kPortraitSize, kPortraitSize);
        harness.createFilter(lumo::FilterType_BeautyFace);
        std::vector<int> types;
        harness.engine().getFilterManager()->forEach(
            [&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) { types.push_back(filter->getType()); });
        auto smooth = harness.engine().getFilterManager()->findByType(lumo::FilterType_BeautyFace);
        if (variant == Variant::Guided) {
            EXPECT_EQ(types, (std::vector<int>{1010, 2086, 3020, 3002, 1011}));
            EXPECT_TRUE(std::dynamic_pointer_cast<lumo::filter::GuidedFilter>(smooth));
        } else {
            EXPECT_EQ(types, (std::vector<int>{1010, 3002, 1011}));
            EXPECT_TRUE(std::dynamic_pointer_cast<lumo::filter::BeautyFaceFilterWithBilateralBlur>(smooth));
        }
    }
}

}  // namespace
