// The landmark debug view on real GL: the portrait with a known face published in the face mesh
// filter's place, read back and compared with a golden and at the landmark positions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "ai/face/FaceResults.h"
#include "core/LumoContext.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kSize = lumotest::kPortraitSize;

bool isWhite(Rgba c) { return c.r >= 240 && c.g >= 240 && c.b >= 240; }
bool isRed(Rgba c) { return c.r >= 240 && c.g <= 15 && c.b <= 15; }

// The output pixel at face point (x, y) of a 512 x 512 frame (y up from the last row).
Rgba pixelAt(const Image& image, const float* point) {
    return image.at(static_cast<int>(std::floor(point[0])),
                    static_cast<int>(std::floor(lumotest::rowOfFaceY(point[1], kSize))));
}

// Nose tip, nose bridge, a lip point and the two eye centres; extra points on the jaw, away from
// the region box that hugs the canonical face.
constexpr int kMeshPoints[] = {1, 4, 13, 145, 374};
constexpr int kJawExtraPoints[] = {4, 7, 16};

class LandmarkFilterTest : public lumotest::PortraitEffectTest {
protected:
    // The portrait through the debug view, with whatever stands in for the face mesh filter.
    Image render() {
        lumotest::EffectHarness harness(kSize, kSize);
        EXPECT_NE(harness.createFilter(lumo::FilterType_Landmark), nullptr);
        Image out = harness.render(portrait);
        EXPECT_TRUE(harness.errors().errors().empty());
        return out;
    }
};

// White dots on the mesh points, red ones on the extra outline points, a white box of the
// region's size; the picture away from the face is untouched.
TEST_F(LandmarkFilterTest, MarksThePortraitFacesLandmarks) {
    const lumotest::TestFace face = lumotest::canonicalPortraitFace();
    lumotest::ScopedPublishedFace published(face);
    const Image out = render();
    EXPECT_TRUE(lumotest::matchesGolden("landmark_debug_portrait", out));

    lumo::FaceLandmark landmark = face.landmarks.faces[0];
    lumo::computeFaceExtraPoints(&landmark);
    for (int point : kMeshPoints) {
        EXPECT_TRUE(isWhite(pixelAt(out, landmark.points[point]))) << "mesh point " << point;
    }
    for (int extra : kJawExtraPoints) {
        EXPECT_TRUE(isRed(pixelAt(out, landmark.extraPoints[extra]))) << "extra point " << extra;
    }
    // The box is the region's size set 5 px left and down (y is up): its left border runs just
    // outside the region, its right one just inside.
    const lumo::FaceRegion& region = landmark.region;
    const float left = static_cast<float>(region.centerX - region.width / 2);
    const float right = static_cast<float>(region.centerX + region.width / 2);
    // Rows at the middle and, clear of the red jaw points, near the top of the region.
    const float y = static_cast<float>(region.centerY);
    const float nearTop = static_cast<float>(region.centerY + region.height / 2) - 12.0f;
    const float leftBorder[2] = {left - 2.5f, y}, beyondLeft[2] = {left - 8.0f, y};
    const float rightBorder[2] = {right - 7.5f, nearTop}, beyondRight[2] = {right - 2.5f, nearTop};
    EXPECT_TRUE(isWhite(pixelAt(out, leftBorder)));
    EXPECT_EQ(pixelAt(out, beyondLeft), pixelAt(plain, beyondLeft));
    EXPECT_TRUE(isWhite(pixelAt(out, rightBorder)));
    EXPECT_EQ(pixelAt(out, beyondRight), pixelAt(plain, beyondRight));
    EXPECT_EQ(out.at(40, 400), plain.at(40, 400));
}

// The face the real models find on her: the dots sit on her nose, lips and eyes.
TEST_F(LandmarkFilterTest, MarksTheFaceTheModelsFind) {
    lumotest::TestFace face;
    std::string why;
    if (!lumotest::realPortraitFace(&face, &why)) GTEST_SKIP() << why;
    lumotest::ScopedPublishedFace published(face);
    const Image out = render();
    // The models ran at the inner size; the dots are looked for on the 512 x 512 frame.
    const float scale = static_cast<float>(kSize) / face.width;
    for (int point : kMeshPoints) {
        const float at[2] = {face.landmarks.faces[0].points[point][0] * scale,
                             face.landmarks.faces[0].points[point][1] * scale};
        EXPECT_TRUE(isWhite(pixelAt(out, at))) << "mesh point " << point;
    }
}

struct ScoreCase {
    const char* name;
    float score;
    bool drawn;
};
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name << " (score " << c.score << ")"; }

class LandmarkFilterScoreTest : public LandmarkFilterTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(LandmarkFilterScoreTest, DrawsOnlyFacesScoringAtLeastFive) {
    lumotest::TestFace face = lumotest::canonicalPortraitFace();
    face.landmarks.faces[0].score = GetParam().score;
    lumotest::ScopedPublishedFace published(face);
    const Image out = render();
    if (GetParam().drawn) {
        for (int point : kMeshPoints) EXPECT_TRUE(isWhite(pixelAt(out, face.landmarks.faces[0].points[point])));
    } else {
        EXPECT_EQ(lumotest::maxChannelDifference(out, plain), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, LandmarkFilterScoreTest,
                         ::testing::Values(ScoreCase{"Below", 4.9f, false}, ScoreCase{"AtThreshold", 5.0f, true},
                                           ScoreCase{"Above", 23.0f, true}),
                         [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

// Without any face result in the store the output is the frame as it came.
TEST_F(LandmarkFilterTest, WithoutAFaceResultTheFramePassesUnchanged) {
    lumotest::ScopedFilterClass silentFaceMesh(
        lumotest::Declaration{lumo::FilterType_FaceMesh, 999, 0, false, false}, nullptr);
    EXPECT_EQ(lumotest::maxChannelDifference(render(), plain), 0);
}

// A second face comes without extra points (only the first face's are computed), so its 22 red
// dots all land at the frame's first column and last row.
TEST_F(LandmarkFilterTest, ASecondFacesExtraPointsMarkTheCorner) {
    const lumotest::TestFace face = lumotest::canonicalPortraitFace();
    for (int faces : {1, 2}) {
        SCOPED_TRACE(std::to_string(faces) + " faces");
        lumotest::ScopedFilterClass faceMesh(
            lumotest::Declaration{lumo::FilterType_FaceMesh, 999, 0, false, false}, nullptr,
            [&](lumotest::DeclaredFilter& filter, lumo::filter::RenderParams* params) {
                lumotest::TestFace published = face;
                published.landmarks.faceCount = faces;
                published.landmarks.faces[1] = face.landmarks.faces[0];
                published.landmarks.faces[1].score = 5.0f;
                lumotest::publishFace(*filter.context(), published, params->seq, params->input->width,
                                      params->input->height);
                auto result = std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
                    filter.context()->getOutputData(lumo::OutputDataKey_FaceLandmark));
                for (auto& point : result->faces[1].extraPoints) point[0] = point[1] = point[2] = 0.0f;
            });
        const Image out = render();
        for (int x : {0, 1}) {
            const Rgba corner = out.at(x, kSize - 1 - x);
            if (faces == 2) {
                EXPECT_TRUE(isRed(corner)) << x;
            } else {
                EXPECT_EQ(corner, plain.at(x, kSize - 1 - x));
            }
        }
    }
}

}  // namespace
