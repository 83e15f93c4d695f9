// The eye brightening filter on real GL: the portrait with a face published in the face mesh
// filter's place (the canonical mesh over her face, or the face the real models find).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ai/face/FaceMeshTopology.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kSize = lumotest::kPortraitSize;
// The mask is drawn at a quarter of the engine's inner size (540) and sampled from half size:
// its edge may stand this many pixels beyond the eye openings' polygon.
constexpr int kMaskSlack = 8;

double luma(Rgba c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Pixels of a 512 x 512 frame whose centres lie inside the eye triangles of `face`.
std::vector<bool> eyeOpenings(const lumo::FaceLandmark& face) {
    std::vector<bool> inside(kSize * kSize, false);
    int count = 0;
    const int* triangles = lumo::getEyeTriangles(&count);
    auto rowOf = [](float y) { return lumotest::rowOfFaceY(y, kSize); };
    for (int t = 0; t + 2 < count; t += 3) {
        const float* p[3] = {face.points[triangles[t]], face.points[triangles[t + 1]], face.points[triangles[t + 2]]};
        const double xs[3] = {p[0][0], p[1][0], p[2][0]}, ys[3] = {rowOf(p[0][1]), rowOf(p[1][1]), rowOf(p[2][1])};
        const int x0 = std::max(0, static_cast<int>(*std::min_element(xs, xs + 3)));
        const int x1 = std::min(kSize - 1, static_cast<int>(*std::max_element(xs, xs + 3)) + 1);
        const int y0 = std::max(0, static_cast<int>(*std::min_element(ys, ys + 3)));
        const int y1 = std::min(kSize - 1, static_cast<int>(*std::max_element(ys, ys + 3)) + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double side[3];
                for (int e = 0; e < 3; ++e) {
                    const int f = (e + 1) % 3;
                    side[e] = (xs[f] - xs[e]) * (py - ys[e]) - (ys[f] - ys[e]) * (px - xs[e]);
                }
                const bool allNonNegative = side[0] >= 0 && side[1] >= 0 && side[2] >= 0;
                const bool allNonPositive = side[0] <= 0 && side[1] <= 0 && side[2] <= 0;
                if (allNonNegative || allNonPositive) inside[y * kSize + x] = true;
            }
        }
    }
    return inside;
}

// `mask` grown by `radius` pixels in every direction (a square neighbourhood).
std::vector<bool> grown(const std::vector<bool>& mask, int radius) {
    std::vector<bool> rows(mask.size(), false), out(mask.size(), false);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int d = -radius; d <= radius && !rows[y * kSize + x]; ++d)
                rows[y * kSize + x] = x + d >= 0 && x + d < kSize && mask[y * kSize + x + d];
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int d = -radius; d <= radius && !out[y * kSize + x]; ++d)
                out[y * kSize + x] = y + d >= 0 && y + d < kSize && rows[(y + d) * kSize + x];
    return out;
}

struct FaceSource {
    const char* name;
    bool realModels;
};
void PrintTo(const FaceSource& s, std::ostream* os) { *os << s.name; }

class BrightEyeFilterTest : public lumotest::PortraitEffectTest {
protected:
    Image brightened(const lumotest::TestFace& face, int intensity) {
        lumotest::ScopedPublishedFace published(face);
        lumotest::EffectHarness harness(kSize, kSize);
        lumo::IFilterRef* eyes = harness.createFilter(lumo::FilterType_BrightEye);
        EXPECT_NE(eyes, nullptr);
        if (eyes) eyes->setIntensity(intensity);
        Image out = harness.render(portrait);
        EXPECT_TRUE(harness.errors().errors().empty());
        return out;
    }
};

class BrightEyeFaceTest : public BrightEyeFilterTest, public ::testing::WithParamInterface<FaceSource> {};

// Every changed pixel lies in (or at the soft edge of) an eye opening, and the openings come out
// brighter.
TEST_P(BrightEyeFaceTest, BrightensOnlyInsideTheEyeOpenings) {
    lumotest::TestFace face = lumotest::canonicalPortraitFace();
    std::string why;
    if (GetParam().realModels && !lumotest::realPortraitFace(&face, &why)) GTEST_SKIP() << why;
    const Image out = brightened(face, 100);

    lumo::FaceLandmark scaled = face.landmarks.faces[0];
    for (auto& point : scaled.points) {
        point[0] *= static_cast<float>(kSize) / face.width;
        point[1] *= static_cast<float>(kSize) / face.height;
    }
    const std::vector<bool> openings = eyeOpenings(scaled);
    const std::vector<bool> allowed = grown(openings, kMaskSlack);
    int changedOutside = 0, inside = 0;
    double lumaBefore = 0, lumaAfter = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgba was = plain.at(x, y), now = out.at(x, y);
            if (!allowed[y * kSize + x] && !(was == now)) ++changedOutside;
            if (openings[y * kSize + x]) {
                ++inside;
                lumaBefore += luma(was);
                lumaAfter += luma(now);
            }
        }
    }
    EXPECT_EQ(changedOutside, 0);
    ASSERT_GT(inside, 50) << "the eye openings cover some pixels";
    EXPECT_GT((lumaAfter - lumaBefore) / inside, 5.0) << "mean brightness gain over the openings";
}

INSTANTIATE_TEST_SUITE_P(Faces, BrightEyeFaceTest,
                         ::testing::Values(FaceSource{"CanonicalMesh", false}, FaceSource{"RealModels", true}),
                         [](const ::testing::TestParamInfo<FaceSource>& info) { return std::string(info.param.name); });

// The effect changes only a few hundred pixels: the default share of differing pixels would
// let a frame without it pass.
TEST_F(BrightEyeFilterTest, PortraitMatchesItsGoldens) {
    for (int intensity : {50, 100}) {
        EXPECT_TRUE(lumotest::matchesGolden("bright_eye_" + std::to_string(intensity),
                                            brightened(lumotest::canonicalPortraitFace(), intensity),
                                            lumotest::Tolerance{2, 0.00002}));
    }
}

TEST_F(BrightEyeFilterTest, WithoutEffectTheFramePassesUnchanged) {
    EXPECT_EQ(lumotest::maxChannelDifference(brightened(lumotest::canonicalPortraitFace(), 0), plain), 0)
        << "intensity 0";
    EXPECT_EQ(lumotest::maxChannelDifference(brightened(lumotest::TestFace{}, 100), plain), 0) << "no face";
    lumotest::TestFace weak = lumotest::canonicalPortraitFace();
    weak.landmarks.faces[0].score = 4.9f;
    EXPECT_EQ(lumotest::maxChannelDifference(brightened(weak, 100), plain), 0) << "a face scoring below 5";
}

}  // namespace
