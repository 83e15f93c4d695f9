// The mask programs on real GL: ImageMixinProgram takes one mask channel as the image's alpha,
// MaskMixinProgram blends up to three masks as the segmentation history does. Sources are small
// textures of known bytes; results are read back from the frame buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/virtual_background/ImageMixinProgram.h"
#include "glprograms/virtual_background/MaskMixinProgram.h"
#include "support/GLTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kSize = 4;

uint8_t byteOf(double v) { return static_cast<uint8_t>(v * 255.0 + 0.5); }

class MixinProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        fbo = static_cast<GLuint>(genFramebuffer());
        target = keep(lumotest::uploadTexture(Image(kSize, kSize)));
        bind_fbo(target, fbo);
    }
    void TearDown() override {
        int name = static_cast<int>(fbo);
        deleteFramebuffer(&name);
        for (GLuint texture : textures) lumotest::deleteTexture(texture);
    }
    GLuint keep(GLuint texture) {
        textures.push_back(texture);
        return texture;
    }
    lumo::LumoTexture solid(Rgba color) {
        Image image(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) image.set(x, y, color);
        return lumo::LumoTexture(static_cast<int>(keep(lumotest::uploadTexture(image))), kSize, kSize, 0);
    }
    Image draw(GLProgram& program, std::vector<lumo::LumoTexture> list, int count) {
        DrawParams params;
        params.textures = list.data();
        params.textureCount = count;
        params.viewport = lumo::LumoRectangle(0, 0, kSize, kSize);
        program.draw(&params);
        return lumotest::readTexture(target, kSize, kSize);
    }

    lumotest::HostContext host;
    GLuint fbo = 0;
    GLuint target = 0;
    std::vector<GLuint> textures;
};

// The alpha is the chosen mask channel whatever the others hold; colours and rows stay as the
// image has them.
TEST_F(MixinProgramsTest, ImageMixinTakesTheChosenMaskChannelAsAlpha) {
    auto program = makeProgram<ImageMixinProgram>();
    EXPECT_EQ(program->getAlphaChannel(), 2);
    const Image picture = lumotest::quadrantPattern(kSize, kSize);
    lumo::LumoTexture image(static_cast<int>(keep(lumotest::uploadTexture(picture))), kSize, kSize, 0);
    const lumo::LumoTexture mask = solid(Rgba{10, 60, byteOf(0.6), 200});
    const uint8_t expected[4] = {10, 60, byteOf(0.6), 200};
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        program->setAlphaChannel(channel);
        const Image out = draw(*program, {image, mask}, 2);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Rgba in = picture.at(x, y);
                ASSERT_EQ(out.at(x, y), (Rgba{in.r, in.g, in.b, expected[channel]})) << x << "," << y;
            }
        }
    }
}

struct MixCase {
    const char* name;
    int count;                // textures handed over
    double now, next, prev;   // mask values of the current, next and previous textures
    double expected;
};
void PrintTo(const MixCase& c, std::ostream* out) { *out << c.name; }

class MaskMixinProgramTest : public MixinProgramsTest, public ::testing::WithParamInterface<MixCase> {};

// The value is read from the chosen channel of each texture (here green, the others hold noise)
// and lands in all four channels.
TEST_P(MaskMixinProgramTest, BlendsTheHistory) {
    const MixCase& c = GetParam();
    auto program = makeProgram<MaskMixinProgram>();
    program->setAlphaChannel(1);
    auto mask = [&](double v) { return solid(Rgba{byteOf(1.0 - v), byteOf(v), 77, 13}); };
    const Image out = draw(*program, {mask(c.now), mask(c.next), mask(c.prev)}, c.count);
    const Rgba p = out.at(1, 2);
    EXPECT_NEAR(p.r / 255.0, c.expected, 1.5 / 255);
    EXPECT_EQ(p.g, p.r);
    EXPECT_EQ(p.b, p.r);
    EXPECT_EQ(p.a, p.r);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskMixinProgramTest,
    ::testing::Values(
        // One texture: v = now, then thresholded.
        MixCase{"OneTextureKeepsAMiddleValue", 1, 0.5, 0.9, 0.9, 0.5},
        MixCase{"OneTextureAbovePointEightIsOne", 1, 0.85, 0.0, 0.0, 1.0},
        MixCase{"OneTextureBelowPointTwoIsZero", 1, 0.15, 1.0, 1.0, 0.0},
        MixCase{"AnyOtherCountTakesTheCurrentOnly", 0, 0.5, 0.9, 0.9, 0.5},
        // Two: prev = now. 0.1 x 0.6 + 0.8 x 0.6 + 0.1 x 0.2 = 0.56.
        MixCase{"TwoTexturesPrevIsNow", 2, 0.6, 0.2, 1.0, 0.56},
        // Three: 0.1 x 0.3 + 0.8 x 0.6 + 0.1 x 0.4 = 0.55.
        MixCase{"ThreeTexturesWeighOneEightOne", 3, 0.6, 0.4, 0.3, 0.55},
        // prev and next agree on the person, now does not: now = 0.9, v = 0.9, then 1.
        MixCase{"AHoleBetweenTwoAgreeingFramesIsFilled", 3, 0.1, 0.9, 0.9, 1.0},
        // prev below 0.5: no filling, 0.1 x 0.4 + 0.8 x 0.1 + 0.1 x 0.9 = 0.21.
        MixCase{"NoFillingUnlessBothNeighboursAgree", 3, 0.1, 0.9, 0.4, 0.21}),
    [](const ::testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

}  // namespace
