// The light effect on real GL: the portrait with the canonical face published in the face mesh
// filter's place (flat, so the streaks are straight bands) and the clock held still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"
#include "util/TimeUtil.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kSize = lumotest::kPortraitSize;
// A clock reading in the style of the wall clock, a whole number of 1000 s: the effect sees
// seconds modulo 1000, so kEpochMs + 13000 shows what 13 s shows.
constexpr double kEpochMs = 1.7e12;
// At 31 s the streaks light the whole face mesh.
constexpr double kWholeFaceLitMs = 31000;

int channelDifference(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class MogicLightFilterTest : public lumotest::PortraitEffectTest {
protected:
    void TearDown() override { lumo::clearFixedTimeMs(); }

    Image renderAt(lumotest::EffectHarness& harness, double ms) {
        lumo::setFixedTimeMs(ms);
        return harness.render(portrait);
    }

    // An engine with the light effect and the published face (the stand-in face mesh filter).
    std::unique_ptr<lumotest::EffectHarness> lightHarness() {
        auto harness = std::make_unique<lumotest::EffectHarness>(kSize, kSize);
        EXPECT_NE(harness->createFilter(lumo::FilterType_MogicLight), nullptr);
        EXPECT_NE(harness->createFilter(lumo::FilterType_FaceMesh), nullptr);
        return harness;
    }
};

TEST_F(MogicLightFilterTest, StreaksAtTwoClockReadingsMatchTheirGoldens) {
    lumotest::ScopedPublishedFace face(lumotest::canonicalPortraitFace());
    auto harness = lightHarness();
    const Image at5 = renderAt(*harness, 5000);
    const Image at13 = renderAt(*harness, 13000);
    EXPECT_TRUE(lumotest::matchesGolden("mogic_light_5s", at5));
    EXPECT_TRUE(lumotest::matchesGolden("mogic_light_13s", at13));
    EXPECT_GT(lumotest::maxChannelDifference(at5, at13), 100);
    EXPECT_TRUE(harness->errors().errors().empty());
}

// The streaks follow the clock alone: the same reading gives the same picture, in a new engine
// and 1000 s later; another reading does not.
TEST_F(MogicLightFilterTest, TheSameClockReadingGivesTheSameStreaks) {
    lumotest::ScopedPublishedFace face(lumotest::canonicalPortraitFace());
    lumotest::LogCapture log;
    const Image first = renderAt(*lightHarness(), 13000);
    EXPECT_TRUE(log.contains("MogicLightProgram time 13.00"));
    auto harness = lightHarness();
    EXPECT_EQ(lumotest::maxChannelDifference(renderAt(*harness, 13000), first), 0);
    EXPECT_EQ(lumotest::maxChannelDifference(renderAt(*harness, kEpochMs + 13000), first), 0);
    EXPECT_GT(lumotest::maxChannelDifference(renderAt(*harness, 14000), first), 100);
}

struct NoFaceCase {
    const char* name;
    bool publishEmptyResult;  // a result without faces, or no result at all
};

class MogicLightNoFaceTest : public MogicLightFilterTest, public ::testing::WithParamInterface<NoFaceCase> {};
void PrintTo(const NoFaceCase& c, std::ostream* os) { *os << c.name; }

TEST_P(MogicLightNoFaceTest, CopiesTheFrame) {
    std::unique_ptr<lumotest::ScopedPublishedFace> face;
    lumotest::EffectHarness harness(kSize, kSize);
    ASSERT_NE(harness.createFilter(lumo::FilterType_MogicLight), nullptr);
    if (GetParam().publishEmptyResult) {
        face = std::make_unique<lumotest::ScopedPublishedFace>(lumotest::TestFace{});
        ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    }
    EXPECT_EQ(lumotest::maxChannelDifference(renderAt(harness, kWholeFaceLitMs), plain), 0);
}

INSTANTIATE_TEST_SUITE_P(NoFace, MogicLightNoFaceTest,
                         ::testing::Values(NoFaceCase{"EmptyResult", true}, NoFaceCase{"NoResult", false}),
                         [](const ::testing::TestParamInfo<NoFaceCase>& info) { return std::string(info.param.name); });

// The mesh leaves out the eye openings, and its outline points carry alpha 0: where the streaks
// light the whole face, the eyes show the plain frame and the outline barely anything.
TEST_F(MogicLightFilterTest, EyesAndOutlineStayPlainWhileTheFaceIsLit) {
    const lumotest::TestFace face = lumotest::canonicalPortraitFace();
    lumotest::ScopedPublishedFace published(face);
    const Image out = renderAt(*lightHarness(), kWholeFaceLitMs);
    const auto& points = face.landmarks.faces[0].points;
    auto pixel = [&](const Image& image, float x, float y) {
        return image.at(static_cast<int>(x), static_cast<int>(lumotest::rowOfFaceY(y, kSize)));
    };
    auto between = [&](const Image& image, int a, int b) {
        return pixel(image, (points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2);
    };
    for (int cheek : {50, 280}) {
        EXPECT_GT(channelDifference(pixel(out, points[cheek][0], points[cheek][1]),
                                    pixel(plain, points[cheek][0], points[cheek][1])),
                  40)
            << "cheek point " << cheek;
    }
    // Lower and upper lid centres of each eye.
    EXPECT_EQ(between(out, 145, 159), between(plain, 145, 159));
    EXPECT_EQ(between(out, 374, 386), between(plain, 374, 386));
    // The forehead's and the chin's outline points, half a pixel inside the face.
    EXPECT_LE(channelDifference(pixel(out, points[10][0], points[10][1] - 0.5f),
                                pixel(plain, points[10][0], points[10][1] - 0.5f)),
              12);
    EXPECT_LE(channelDifference(pixel(out, points[152][0], points[152][1] + 0.5f),
                                pixel(plain, points[152][0], points[152][1] + 0.5f)),
              12);
}

// Model depths run to tens of pixels either side of zero; the mesh is scaled into the clip
// volume, so a face standing out towards the camera is drawn whole, not clipped away.
TEST_F(MogicLightFilterTest, AFaceWithDepthIsDrawnWhole) {
    lumotest::TestFace face = lumotest::canonicalPortraitFace();
    for (auto& point : face.landmarks.faces[0].points) point[2] = -40.0f;
    face.landmarks.faces[0].points[1][2] = -60.0f;  // the nose tip nearest
    lumotest::ScopedPublishedFace published(face);
    auto harness = lightHarness();
    const auto& points = face.landmarks.faces[0].points;
    const Image out = renderAt(*harness, 39000);  // lights both cheeks at this depth
    for (int point : {50, 280}) {
        const int x = static_cast<int>(points[point][0]);
        const int row = static_cast<int>(lumotest::rowOfFaceY(points[point][1], kSize));
        EXPECT_GT(channelDifference(out.at(x, row), plain.at(x, row)), 40) << "point " << point;
    }
}

}  // namespace
