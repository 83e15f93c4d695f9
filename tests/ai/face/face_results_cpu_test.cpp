// How the face effects pick their face from a landmark result.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "ai/face/FaceResults.h"
#include "core/LumoContext.h"

namespace {

// name also becomes the suffix of the generated test, so it must be unique and made of letters,
// digits or underscores.
struct PickCase {
    const char* name;
    int faceCount;
    float scores[2];
    int picked;  // index of the face picked, -1 for none
};
// GoogleTest finds this overload through the argument type; without it a failing case would be
// printed as raw bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class FirstEffectFaceTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(FirstEffectFaceTest, PicksTheFirstFaceScoringAtLeastFive) {
    const PickCase& c = GetParam();
    lumo::FaceLandmarkResult result;
    result.faceCount = c.faceCount;
    result.faces[0].score = c.scores[0];
    result.faces[1].score = c.scores[1];
    const lumo::FaceLandmark* face = lumo::firstEffectFace(&result);
    // Compares addresses, not contents: the returned pointer has to point into result.faces, so it
    // is valid just as long as result lives.
    EXPECT_EQ(face, c.picked < 0 ? nullptr : &result.faces[c.picked]);
}

// 5.0 passes and 4.9 doesn't, so the limit is inclusive. NoFace carries good scores that a count
// of 0 must hide.
INSTANTIATE_TEST_SUITE_P(
    Faces, FirstEffectFaceTest,
    ::testing::Values(PickCase{"NoFace", 0, {9, 9}, -1}, PickCase{"FirstAtThreshold", 1, {5.0f, 0}, 0},
                      PickCase{"FirstJustBelow", 1, {4.9f, 0}, -1},
                      PickCase{"SecondWhenTheFirstIsWeak", 2, {4.9f, 7}, 1},
                      PickCase{"FirstOfTwoGoodOnes", 2, {6, 7}, 0},
                      PickCase{"CountBeyondTheArrayStopsAtTwo", 5, {1, 2}, -1}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST(PublishedLandmarksTest, ReadsOnlyALandmarkResult) {
    auto context = std::make_shared<lumo::LumoContext>(nullptr, nullptr);
    EXPECT_EQ(lumo::publishedLandmarks(*context), nullptr);
    EXPECT_EQ(lumo::firstEffectFace(nullptr), nullptr);
    // Another type stored under the same key must read as no landmarks instead of being taken for
    // a landmark result.
    context->setOutputData(lumo::OutputDataKey_FaceLandmark, std::make_shared<lumo::LumoSize>(1, 1));
    EXPECT_EQ(lumo::publishedLandmarks(*context), nullptr);
    auto result = std::make_shared<lumo::FaceLandmarkResult>();
    context->setOutputData(lumo::OutputDataKey_FaceLandmark, result);
    EXPECT_EQ(lumo::publishedLandmarks(*context), result);
}

}  // namespace
