// When the teeth whitening filter counts a mouth as open: the inner lips (13, 14) apart by at
// least 0.54 of the outer lip height (12, 15).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ai/face/model/FaceTypes.h"
#include "filters/teeth/TeethWhiteningFilter.h"

namespace {

// Feeds hand-picked lip heights straight to the static isMouthOpen, with no GL context or model,
// and compares its answer with the flag expected for each case.
struct MouthCase {
    const char* name;
    float y12, y13, y14, y15;
    bool open;
};
void PrintTo(const MouthCase& c, std::ostream* os) { *os << c.name; }

class MouthOpenTest : public ::testing::TestWithParam<MouthCase> {};

TEST_P(MouthOpenTest, ByTheInnerLipsShareOfTheOuterLipHeight) {
    const MouthCase& c = GetParam();
    // Just the y (index 1) of four points is written, so the expected answers rest on those values
    // alone.
    lumo::FaceLandmark face;
    face.points[12][1] = c.y12;
    face.points[13][1] = c.y13;
    face.points[14][1] = c.y14;
    face.points[15][1] = c.y15;
    EXPECT_EQ(lumo::filter::TeethWhiteningFilter::isMouthOpen(face), c.open);
}

// JustBelowTheShare gives 10.6 / 20 = 0.53 and AtTheShare 10.8 / 20 = 0.54, pinning the limit from
// both sides. UpsideDown negates both differences and must still count as open. NoLipHeight must
// be closed, although 0 >= 0.54 x 0 holds.
INSTANTIATE_TEST_SUITE_P(
    Mouths, MouthOpenTest,
    ::testing::Values(MouthCase{"LipsTogether", 110, 100, 100, 90, false},
                      MouthCase{"JustBelowTheShare", 110, 105.3f, 94.7f, 90, false},
                      MouthCase{"AtTheShare", 110, 105.4f, 94.6f, 90, true},
                      MouthCase{"WideOpen", 120, 118, 82, 80, true},
                      MouthCase{"UpsideDown", 90, 94.6f, 105.4f, 110, true},
                      MouthCase{"NoLipHeight", 100, 100, 100, 100, false}),
    [](const ::testing::TestParamInfo<MouthCase>& info) { return std::string(info.param.name); });

}  // namespace
