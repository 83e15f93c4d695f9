// The makeup filter's lip mask feather: in proportion to the mouth's width, so that the mask
// reaches full strength inside the lips of small faces as of large ones.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "filters/makeup/BeautifulMakeupFilter.h"

namespace {

struct RadiusCase {
    const char* name;
    float mouthWidth;  // mask texels between the mouth corners
    float radius;
};
void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }

class LipFeatherTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(LipFeatherTest, FollowsTheMouthWidth) {
    EXPECT_FLOAT_EQ(lumo::filter::BeautifulMakeupFilter::lipFeatherRadius(GetParam().mouthWidth), GetParam().radius);
}

INSTANTIATE_TEST_SUITE_P(
    Mouths, LipFeatherTest,
    ::testing::Values(RadiusCase{"WebcamFace", 48, 3}, RadiusCase{"CloseUp", 240, 15},
                      RadiusCase{"LargerThanACloseUpIsCapped", 480, 20}, RadiusCase{"TinyFaceFeathersOneTexel", 8, 1},
                      RadiusCase{"NoMouth", 0, 1}),
    [](const ::testing::TestParamInfo<RadiusCase>& info) { return std::string(info.param.name); });

}  // namespace
