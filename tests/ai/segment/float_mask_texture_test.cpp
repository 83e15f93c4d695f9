// The model output texture on real GL, in the 32-bit formats (where the context filters them
// linearly) and in the half-float formats that stand in without GL_OES_texture_float_linear:
// every format is complete under a linear sampler and interpolates between texels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/segment/FloatMaskTexture.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "support/GLTestSupport.h"

namespace {

struct FormatCase {
    const char* name;
    int channels;
    bool floatLinear;
    GLenum internalFormat;
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class FloatMaskTextureTest : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    lumotest::HostContext host;
};

TEST_P(FloatMaskTextureTest, FiltersLinearly) {
    const FormatCase& c = GetParam();
    if (c.floatLinear && !lumo::floatTexturesFilterLinearly()) GTEST_SKIP() << "no GL_OES_texture_float_linear here";
    const lumo::FloatMaskFormat format = lumo::floatMaskFormat(c.channels, c.floatLinear);
    EXPECT_EQ(format.internalFormat, c.internalFormat);
    EXPECT_EQ(format.format, static_cast<GLenum>(c.channels == 2 ? GL_RG : GL_RED));

    // Two texels, 0.25 and 0.75 in the last channel (the person's), 0.5 in the first of two.
    const std::vector<float> values =
        c.channels == 2 ? std::vector<float>{0.5f, 0.25f, 0.5f, 0.75f} : std::vector<float>{0.25f, 0.75f};
    const GLuint mask = lumo::createFloatMaskTexture(format, 2, 1);
    lumo::uploadFloatMask(mask, format, 2, 1, values.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Drawn 8 texels wide: the middle ones lie between the two texels.
    const GLuint target = lumotest::uploadTexture(lumotest::Image(8, 1));
    int fbo = genFramebuffer();
    bind_fbo(target, static_cast<GLuint>(fbo));
    auto program = makeProgram<FullDrawProgram>();
    FullDrawProgram::drawTextureId(program.get(), static_cast<int>(mask), 8, 1, true);
    const lumotest::Image out = lumotest::readTexture(target, 8, 1);
    const int channel = c.channels - 1;
    auto at = [&](int x) { return channel == 0 ? out.at(x, 0).r : out.at(x, 0).g; };
    EXPECT_NEAR(at(0), 64, 2);   // up to the first texel's centre: its own value
    EXPECT_NEAR(at(3), 112, 3);  // 0.25 + 0.5 x 0.375 of the way
    EXPECT_NEAR(at(4), 143, 3);
    EXPECT_NEAR(at(7), 191, 2);
    if (c.channels == 2) {
        EXPECT_NEAR(out.at(5, 0).r, 128, 2);
    }

    program.reset();
    deleteFramebuffer(&fbo);
    lumotest::deleteTexture(target);
    lumotest::deleteTexture(mask);
}

INSTANTIATE_TEST_SUITE_P(Formats, FloatMaskTextureTest,
                         ::testing::Values(FormatCase{"OneChannel32", 1, true, GL_R32F},
                                           FormatCase{"TwoChannels32", 2, true, GL_RG32F},
                                           FormatCase{"OneChannelHalfWithoutTheExtension", 1, false, GL_R16F},
                                           FormatCase{"TwoChannelsHalfWithoutTheExtension", 2, false, GL_RG16F}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace
