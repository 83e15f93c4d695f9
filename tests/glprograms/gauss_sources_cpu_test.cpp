// The generated Gaussian sources: sample radius per blur radius, how many taps go through
// varyings and how many through offsets in the fragment shader, and weights that sum to 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "glprograms/blur/GaussPassProgram.h"

namespace {

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The weights of every tap the fragment shader takes: "...) * 0.123456;".
double weightSum(const std::string& fragment) {
    static const std::regex weight(R"(\) \* ([0-9.]+);)");
    double sum = 0;
    for (std::sregex_iterator it(fragment.begin(), fragment.end(), weight), end; it != end; ++it) {
        sum += std::atof((*it)[1].str().c_str());
    }
    return sum;
}

struct Case {
    float radius;
    int sampleRadius;
    int varyings;        // blurCoordinates entries
    int fragmentTaps;    // taps offset in the fragment shader
};
void PrintTo(const Case& c, std::ostream* out) { *out << "radius " << c.radius; }

class GaussSources : public ::testing::TestWithParam<Case> {};

TEST_P(GaussSources, TapsAndWeightsFollowTheRadius) {
    const Case c = GetParam();
    const int n = GaussPassProgram::sampleRadiusFor(std::round(c.radius));
    EXPECT_EQ(n, c.sampleRadius);
    const std::string vertex = GaussPassProgram::makeVertexSource(n, std::round(c.radius));
    const std::string fragment = GaussPassProgram::makeFragmentSource(n, std::round(c.radius));
    const std::string declaration = "blurCoordinates[" + std::to_string(c.varyings) + "];";
    EXPECT_NE(vertex.find("varying vec2 " + declaration), std::string::npos) << vertex;
    EXPECT_NE(fragment.find("varying highp vec2 " + declaration), std::string::npos) << fragment;
    EXPECT_EQ(count(vertex, "blurCoordinates[") - 1, c.varyings) << vertex;  // declaration + one write each
    EXPECT_EQ(count(fragment, "blurCoordinates[0] + singleStepOffset") +
                  count(fragment, "blurCoordinates[0] - singleStepOffset"),
              c.fragmentTaps)
        << fragment;
    EXPECT_EQ(fragment.find("highp vec2 singleStepOffset") != std::string::npos, c.fragmentTaps > 0);
    EXPECT_EQ(vertex.rfind("#version 100", 0), 0u);
    EXPECT_EQ(fragment.rfind("#version 100", 0), 0u);
    // Six decimals per weight: at most 37 roundings of half a millionth.
    EXPECT_NEAR(weightSum(fragment), 1.0, 2e-5) << fragment;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = "Radius" + std::to_string(info.param.radius);
    for (char& ch : name) {
        if (ch == '.') ch = '_';
    }
    return name.substr(0, name.find('_') + 2);
}

INSTANTIATE_TEST_SUITE_P(Radii, GaussSources,
                         ::testing::Values(Case{1.0f, 4, 5, 0}, Case{1.4f, 4, 5, 0}, Case{2.0f, 6, 7, 0},
                                           Case{4.0f, 10, 11, 0}, Case{8.0f, 18, 15, 4},
                                           Case{20.0f, 36, 15, 22}, Case{0.2f, 0, 5, 0}),
                         caseName);

}  // namespace
