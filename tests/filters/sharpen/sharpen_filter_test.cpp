// The sharpening filter on real GL, against a CPU reference of its formula: rgb = 5 c - (up +
// down + left + right), the neighbours intensity / 100 texels away, sampled bilinearly as GL
// samples them. 640 x 480 is a candidate size, so the chain runs at the frame's own size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Four quadrants of different colours: a vertical and a horizontal step edge.
Image steps() {
    Image image(kWidth, kHeight);
    const Rgba colours[4] = {{100, 60, 30, 255}, {150, 200, 90, 255}, {60, 120, 180, 255}, {200, 40, 140, 255}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) image.set(x, y, colours[(y >= kHeight / 2) * 2 + (x >= kWidth / 2)]);
    return image;
}

// The image sampled bilinearly at (x, y) in texels (texel centres at + 0.5), clamped to the edge.
void sample(const Image& image, double x, double y, double out[3]) {
    const double u = x - 0.5, v = y - 0.5;
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    auto at = [&](int xi, int yi) {
        return image.at(std::clamp(xi, 0, image.width - 1), std::clamp(yi, 0, image.height - 1));
    };
    const Rgba c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
    const uint8_t Rgba::*channels[3] = {&Rgba::r, &Rgba::g, &Rgba::b};
    for (int c = 0; c < 3; ++c) {
        const double top = c00.*channels[c] * (1 - fx) + c10.*channels[c] * fx;
        const double bottom = c01.*channels[c] * (1 - fx) + c11.*channels[c] * fx;
        out[c] = top * (1 - fy) + bottom * fy;
    }
}

Image sharpenedOnCpu(const Image& image, int intensity) {
    const double step = intensity / 100.0;
    Image out(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            double centre[3], up[3], down[3], left[3], right[3];
            sample(image, cx, cy, centre);
            sample(image, cx, cy - step, up);
            sample(image, cx, cy + step, down);
            sample(image, cx - step, cy, left);
            sample(image, cx + step, cy, right);
            uint8_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                const double value = 5 * centre[c] - (up[c] + down[c] + left[c] + right[c]);
                rgb[c] = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
            }
            out.set(x, y, Rgba{rgb[0], rgb[1], rgb[2], 255});
        }
    }
    return out;
}

Image sharpened(const Image& image, int intensity) {
    lumotest::EffectHarness harness(image.width, image.height);
    lumo::IFilterRef* sharpen = harness.createFilter(lumo::FilterType_Sharpen);
    EXPECT_NE(sharpen, nullptr);
    if (sharpen) sharpen->setIntensity(intensity);
    return harness.render(image);
}

class SharpenFilterTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    lumotest::HostContext host;
};

TEST_P(SharpenFilterTest, StepEdgesFollowTheFormula) {
    const Image input = steps();
    const Image out = sharpened(input, GetParam());
    EXPECT_LE(lumotest::maxChannelDifference(out, sharpenedOnCpu(input, GetParam())), 2);
    // Beside the vertical edge (red 100 | 150), away from the horizontal one, one tap of each
    // side reads the step s = intensity / 100 of the way across: 100 - 50 s and 150 + 50 s.
    const int row = kHeight / 4;
    const double s = GetParam() / 100.0;
    EXPECT_NEAR(out.at(kWidth / 2 - 1, row).r, 100 - 50 * s, 1);
    EXPECT_NEAR(out.at(kWidth / 2, row).r, 150 + 50 * s, 1);
}

INSTANTIATE_TEST_SUITE_P(Intensities, SharpenFilterTest, ::testing::Values(0, 50, 100),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Intensity" + std::to_string(info.param);
                         });

TEST_P(SharpenFilterTest, LeavesAFlatImageUnchanged) {
    Image flat(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) flat.set(x, y, Rgba{37, 142, 219, 255});
    EXPECT_EQ(lumotest::maxChannelDifference(sharpened(flat, GetParam()), flat), 0);
}

class SharpenPortraitTest : public lumotest::PortraitEffectTest {};

TEST_F(SharpenPortraitTest, PortraitMatchesItsGoldens) {
    for (int intensity : {50, 100}) {
        EXPECT_TRUE(lumotest::matchesGolden("sharpen_" + std::to_string(intensity), sharpened(portrait, intensity)));
    }
    EXPECT_EQ(lumotest::maxChannelDifference(sharpened(portrait, 0), plain), 0);
}

}  // namespace
