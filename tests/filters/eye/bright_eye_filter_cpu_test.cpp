// The eye brightening filter's feather radius: in proportion to the eye's width in the frame.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "filters/eye/BrightEyeFilter.h"

namespace {

// Checks a pure calculation without a GL context, running one parameterized test over a table of
// eye corner distances, frame widths and expected radii.
struct RadiusCase {
    const char* name;
    float cornerDistance;
    float frameWidth;
    float radius;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RadiusCase.
void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }

class FeatherRadiusTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(FeatherRadiusTest, FollowsTheEyeWidth) {
    const RadiusCase& c = GetParam();
    EXPECT_FLOAT_EQ(lumo::filter::BrightEyeFilter::featherRadius(c.cornerDistance, c.frameWidth), c.radius);
}

// The expected radius is 30 times |distance| / width: 64 / 640 gives 3, while 400 / 640 would give
// 18.75 but stops at 15.
INSTANTIATE_TEST_SUITE_P(
    Eyes, FeatherRadiusTest,
    ::testing::Values(RadiusCase{"TenthOfTheFrame", 64, 640, 3}, RadiusCase{"CornersInEitherOrder", -64, 640, 3},
                      RadiusCase{"HalfTheFrame", 320, 640, 15}, RadiusCase{"WiderThanHalfIsCapped", 400, 640, 15},
                      RadiusCase{"FrameWithoutWidth", 64, 0, 0}),
    [](const ::testing::TestParamInfo<RadiusCase>& info) { return std::string(info.param.name); });

}  // namespace
