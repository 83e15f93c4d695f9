// The blur and smoothing programs on real GL against CPU references of their formulas, on small
// generated images, within one or two levels per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/AverageProgram.h"
#include "glprograms/blur/BilateralBlurProgram.h"
#include "glprograms/blur/BoxFilterProgram.h"
#include "glprograms/blur/FaceAdjustProgram.h"
#include "glprograms/blur/GaussianBlurProgram.h"
#include "glprograms/blur/GuidedResultProgram.h"
#include "glprograms/blur/GuidedYBlurProgram.h"
#include "glprograms/blur/HighPassProgram.h"
#include "support/LogCapture.h"
#include "support/ProgramCanvas.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// A float picture for the references, channels 0..1.
struct Picture {
    int width = 0, height = 0;
    std::vector<float> values;  // rgba per pixel
    // The buffer starts at zero in all four channels, alpha included, so a reference that should
    // come out opaque has to write 1 into channel 3 itself.
    Picture(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h * 4, 0.0f) {}
    // Bytes become value / 255, the same scale on which a shader reads an 8-bit normalised
    // texture, so the formulas below can use the shaders' constants directly.
    explicit Picture(const Image& image) : Picture(image.width, image.height) {
        for (size_t i = 0; i < values.size(); ++i) values[i] = image.pixels[i] / 255.0f;
    }
    // Writable access without a range check: x and y must lie inside the picture. Reads that may
    // step over a border go through clamped() instead.
    float& at(int x, int y, int c) { return values[(static_cast<size_t>(y) * width + x) * 4 + c]; }
    // Repeats the border texel for coordinates outside the picture, as GL_CLAMP_TO_EDGE does. In a
    // picture 24 wide, x = -3 reads column 0 and x = 26 reads column 23.
    float clamped(int x, int y, int c) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return values[(static_cast<size_t>(y) * width + x) * 4 + c];
    }
    // Rounds to the nearest level after clamping to 0..1, so a reference may overshoot that range
    // and still compare with what an 8-bit target holds. A value of 0.5 gives 127.5 and is stored
    // as 128.
    Image image() const {
        Image out(width, height);
        for (size_t i = 0; i < values.size(); ++i) {
            out.pixels[i] = static_cast<uint8_t>(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
        }
        return out;
    }
    // A round trip through 8 bits. It gives a reference with several passes the same loss that a
    // real pass suffers when its result is stored in a texture and read again.
    Picture quantised() const { return Picture(image()); }
};

// A gentle picture: gradients with a little noise, so that smoothing has something to keep.
Image gentleImage(int width, int height) {
    Image noise = lumotest::noiseImage(width, height, 7);
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba n = noise.at(x, y);
            // The noise adds 0 to 8 levels to each ramp. Red reaches 60 + 5 * 23 + 8 = 183 at the
            // widest size used here, 24 columns; from column 38 on it could pass 255 and wrap in
            // the cast, which would put a hard edge into the gentle picture.
            image.set(x, y, Rgba{static_cast<uint8_t>(60 + 5 * x + n.r % 9), static_cast<uint8_t>(90 + 4 * y + n.g % 9),
                                 static_cast<uint8_t>(150 + n.b % 9), 255});
        }
    }
    return image;
}

// Left half black, right half white.
Image edgeImage(int width, int height) {
    Image image = lumotest::solidImage(width, height, Rgba{0, 0, 0, 255});
    // The first white column is width / 2, so at 24 columns the step lies between columns 11 and
    // 12, with no grey in between.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) image.set(x, y, Rgba{255, 255, 255, 255});
    return image;
}

class BlurProgramsTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test issues GL calls without a
    // working context.
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    // Draws the standard-quad program over `sources` into a new target of the first source's size.
    Image drawQuad(GLProgram& program, std::vector<lumo::LumoTexture> sources, int textureCount = 0) {
        // No bind follows, so the draw relies on target() leaving the new texture attached to the
        // canvas's frame buffer. Tests that create several targets before drawing have to bind
        // each one themselves.
        lumo::LumoTexture target = canvas->target(sources[0].width, sources[0].height);
        DrawParams params;
        params.textures = sources.data();
        // Zero stands for all the sources. A smaller count hides the trailing textures from the
        // program although they stay in the array, which is how the face test runs without its
        // skin mask.
        params.textureCount = textureCount ? textureCount : static_cast<int>(sources.size());
        params.viewport = lumo::LumoRectangle(0, 0, target.width, target.height);
        program.draw(&params);
        return canvas->read(target);
    }

    // Members are built in this order and destroyed in reverse: the context has to exist before
    // the canvas creates its GL objects and has to outlive them.
    lumotest::HostContext host;
    std::unique_ptr<lumotest::ProgramCanvas> canvas = std::make_unique<lumotest::ProgramCanvas>();
    lumotest::LogCapture log;
};

// The Gaussian over a window of `sampleRadius` texels with sigma `radius`, edges clamped,
// quantised between the vertical and the horizontal pass as the intermediate texture is.
Picture gaussianReference(const Picture& in, float radius, int sampleRadius) {
    // The window reaches at least 4 texels to each side, even if the requested sample radius is
    // smaller.
    const int m = std::max(sampleRadius, 4);
    std::vector<double> w(m + 1);
    double total = 0;
    for (int i = 0; i <= m; ++i) {
        // Sigma is the blur radius itself, so it must not be zero. For radius 1 and m = 4 the
        // weights sum to about 2.507 with both sides counted, which leaves the centre tap about
        // 0.399.
        w[i] = std::exp(-(i * i) / (2.0 * radius * radius));
        // The table holds one side of a symmetric kernel, so each weight but the centre counts
        // twice. Dividing by this total keeps the brightness of a flat area.
        total += i == 0 ? w[i] : 2 * w[i];
    }
    // One pass along (dx, dy): (0, 1) runs down the columns and (1, 0) along the rows. Three
    // colour channels are filtered and alpha is set to 1, so the alpha of the source has no
    // effect.
    auto pass = [&](const Picture& source, int dx, int dy) {
        Picture out(source.width, source.height);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int i = -m; i <= m; ++i) sum += w[std::abs(i)] / total * source.clamped(x + i * dx, y + i * dy, c);
                    out.at(x, y, c) = static_cast<float>(sum);
                    out.at(x, y, 3) = 1.0f;
                }
        return out;
    };
    // The vertical pass has to come first: with rounding in between, the two orders can differ by
    // a level. The final result stays in floats until the caller turns it into an image.
    return pass(pass(in, 0, 1).quantised(), 1, 0);
}

class GaussianBlurTest : public BlurProgramsTest, public ::testing::WithParamInterface<float> {};

TEST_P(GaussianBlurTest, TwoPassesMatchTheSeparableGaussian) {
    const float radius = GetParam();
    const Image input = lumotest::noiseImage(24, 16, 3);
    auto program = makeProgram<GaussianBlurProgram>();
    program->setBlurRadius(radius);
    lumo::LumoTexture source = canvas->upload(input);
    lumo::LumoTexture target = canvas->target(24, 16);
    // The program draws into its own intermediate texture first, so it is told the final target
    // here and given the frame buffer in the draw call, rather than using whatever is attached.
    program->setTargetTexture(&target);
    DrawParams params;
    params.textures = &source;
    params.viewport = lumo::LumoRectangle(0, 0, 24, 16);
    program->drawToFrameBuffer(&params, canvas->frameBuffer());
    const Image expected =
        gaussianReference(Picture(input), std::round(radius), GaussPassProgram::sampleRadiusFor(std::round(radius))).image();
    // Both passes store 8-bit values, and each may round differently from the reference, hence two
    // levels.
    EXPECT_EQ(lumotest::firstDifference(canvas->read(target), expected, 2), "");
    EXPECT_FALSE(log.contains("GLError"));
}

INSTANTIATE_TEST_SUITE_P(Radii, GaussianBlurTest, ::testing::Values(1.0f, 2.0f, 4.0f, 8.0f, 20.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // gtest accepts only letters, digits and underscores in a name and
                             // needs each one to be unique. The cast drops the fraction, so adding
                             // 1.4 to the list would clash with 1.0.
                             return "Radius" + std::to_string(static_cast<int>(info.param));
                         });

// With a region, the region comes out as the whole blur has it, however far the blur reaches
// (the first pass, which mirrors, drawn over the region's rows upside down), and nothing else
// of the target is drawn.
TEST_P(GaussianBlurTest, ARegionComesOutAsInTheWholeBlurAndNothingElseIsDrawn) {
    lumo::LumoTexture source = canvas->upload(lumotest::noiseImage(40, 30, 9));
    lumo::LumoTexture other = canvas->upload(lumotest::noiseImage(40, 30, 10));
    auto program = makeProgram<GaussianBlurProgram>();
    program->setBlurRadius(GetParam());
    auto blur = [&](lumo::LumoTexture& from, const lumo::LumoRectangle* region) {
        // The odd colour 1, 2, 3, 4 marks each pixel the blur leaves alone; a clear or a draw
        // outside the region would replace it.
        lumo::LumoTexture target = canvas->upload(lumotest::solidImage(40, 30, Rgba{1, 2, 3, 4}));
        canvas->bind(target);
        program->setTargetTexture(&target);
        // A null region means the whole target. The program keeps this setting between draws, so
        // each call sets it again, including the ones that want no region.
        program->setRegion(region);
        DrawParams params;
        params.textures = &from;
        params.viewport = lumo::LumoRectangle(0, 0, 40, 30);
        program->drawToFrameBuffer(&params, canvas->frameBuffer());
        return canvas->read(target);
    };
    // The intermediate texture holds another picture's blur beforehand, as it does in a chain.
    auto blurInto = [&](const lumo::LumoRectangle* region) {
        // If the first pass covered too few rows for the second one, the second would read texels
        // left over from this other picture, and the result would differ from the whole blur.
        blur(other, nullptr);
        return blur(source, region);
    };
    const Image whole = blurInto(nullptr);
    // One region lies inside the picture, so the blur reaches past it on all four sides. The other
    // touches the left border and ends at row 30, the last edge, where clamping at the border
    // meets the region's own limits.
    for (const lumo::LumoRectangle& region : {lumo::LumoRectangle(10, 4, 12, 8), lumo::LumoRectangle(0, 20, 7, 10)}) {
        SCOPED_TRACE(std::to_string(region.x) + "," + std::to_string(region.y));
        const Image part = blurInto(&region);
        int inside = 0, wrong = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // The rectangle is half open: x = 10 with width 12 covers columns 10 to 21.
                // Inside, pixels must equal the whole blur exactly, since the same taps are taken
                // there.
                const bool in = x >= region.x && x < region.x + region.width && y >= region.y && y < region.y + region.height;
                inside += in ? 1 : 0;
                if (!(part.at(x, y) == (in ? whole.at(x, y) : Rgba{1, 2, 3, 4}))) ++wrong;
            }
        }
        // Checks the test itself: 96 and 70 pixels have to be inside, or the comparison would pass
        // without having looked at the full region.
        EXPECT_EQ(inside, region.width * region.height);
        EXPECT_EQ(wrong, 0);
    }
    // The pointer refers to a loop variable that is gone by now, so it is cleared before the next
    // use of the program.
    program->setRegion(nullptr);
    EXPECT_EQ(lumotest::firstDifference(blurInto(nullptr), whole, 0), "") << "a cleared region blurs everything";
    // Limiting a draw to a region must not leave the scissor test on, since it would clip whatever
    // is drawn next in this context.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(log.contains("GLError"));
}

// One pass mirrors vertically (no matrix in the generated vertex shader); two do not. A target of
// another size gets an intermediate texture of its own size.
TEST_F(BlurProgramsTest, OnePassMirrorsAndTheIntermediateFollowsTheTarget) {
    const Image input = lumotest::noiseImage(20, 12, 5);
    lumo::LumoTexture source = canvas->upload(input);

    GaussPassProgram pass;
    // The radius is not set, so the pass runs with its initial value of 1, which is why the
    // references below use sigma 1 and a window of 4.
    pass.init();
    lumo::LumoTexture target = canvas->target(20, 12);
    pass.setTexelSize(20.0f, 0.0f);  // horizontal
    DrawParams params;
    params.textures = &source;
    params.viewport = lumo::LumoRectangle(0, 0, 20, 12);
    pass.draw(&params);
    Picture reference = gaussianReference(Picture(input), 1.0f, 4);
    // Without the vertical pass: blur the rows only, then reverse them.
    Picture rows(20, 12);
    {
        const Picture in(input);
        // The weights are exp(-i * i / 2) for i = 0 to 4, the sigma 1 case of the Gaussian written
        // out.
        const double w[5] = {1, std::exp(-0.5), std::exp(-2.0), std::exp(-4.5), std::exp(-8.0)};
        const double total = w[0] + 2 * (w[1] + w[2] + w[3] + w[4]);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    // Row 11 - y is the mirror of row y in a picture 12 high, so output row 0 is
                    // compared with the blurred source row 11. Without a vertical pass, only
                    // columns are clamped.
                    for (int i = -4; i <= 4; ++i) sum += w[std::abs(i)] / total * in.clamped(x + i, 11 - y, c);
                    rows.at(x, y, c) = static_cast<float>(sum);
                }
                rows.at(x, y, 3) = 1.0f;
            }
    }
    // There is a single rounding to 8 bits here, so one level is enough where the two-pass
    // comparison allows two.
    EXPECT_EQ(lumotest::firstDifference(canvas->read(target), rows.image(), 1), "");

    auto blur = makeProgram<GaussianBlurProgram>();
    // One program serves both sizes, so the second round finds an intermediate texture 20 wide and
    // must not go on using it for a target 10 wide.
    for (int size : {20, 10}) {
        SCOPED_TRACE(size);
        // Into a target of `size` x 12: both passes run in its viewport over the whole source.
        lumo::LumoTexture small = canvas->target(size, 12);
        blur->setTargetTexture(&small);
        DrawParams p;
        p.textures = &source;
        p.viewport = lumo::LumoRectangle(0, 0, size, 12);
        blur->drawToFrameBuffer(&p, canvas->frameBuffer());
        Image out = canvas->read(small);
        if (size == 20) {
            EXPECT_EQ(lumotest::firstDifference(out, reference.image(), 2), "");
        } else {
            // The source squeezed to half width: each output texel sits between two source texels.
            EXPECT_EQ(out.at(5, 6).a, 255);
            // Output column 5 has its centre at 5.5 * 2 = 11 in source texels, the border between
            // columns 10 and 11. The reference is taken at full size from column 10, so this is a
            // rough check that the picture lands in the right place, not an exact one.
            EXPECT_NEAR(out.at(5, 6).r, reference.clamped(10, 6, 0) * 255, 40);
        }
    }
    EXPECT_FALSE(log.contains("GLError"));
}

TEST_F(BlurProgramsTest, RoundedRadiusDecidesWhetherSourcesChange) {
    GaussPassProgram pass;
    pass.init();
    EXPECT_EQ(pass.getBlurRadius(), 1.0f);
    const std::string first = pass.getFragmentSource();
    // 1.4 rounds back to 1, so the sources must stay identical and no new shader is needed. 1.6
    // rounds to 2, which changes the weights and the number of taps, so the text has to differ.
    pass.setBlurRadius(1.4f);
    EXPECT_EQ(pass.getBlurRadius(), 1.0f);
    EXPECT_EQ(pass.getFragmentSource(), first);
    pass.setBlurRadius(1.6f);
    EXPECT_EQ(pass.getBlurRadius(), 2.0f);
    EXPECT_NE(pass.getFragmentSource(), first);
}

TEST_F(BlurProgramsTest, BilateralMatchesItsReferenceAndKeepsAHardEdge) {
    for (const Image& input : {gentleImage(24, 16), edgeImage(24, 16)}) {
        const Picture in(input);
        Picture expected(24, 16);
        // The nine weights sum to 1, but the colour test below reduces some of them, so the result
        // is still divided by the weights that were really used.
        const float weights[9] = {0.05f, 0.09f, 0.12f, 0.15f, 0.18f, 0.15f, 0.12f, 0.09f, 0.05f};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                float sum[4] = {}, total = 0;
                for (int m = -4; m <= 4; ++m) {
                    float d2 = 0;
                    for (int c = 0; c < 4; ++c) {
                        // All nine taps lie on one diagonal, three texels apart in x and in y. The
                        // factor 3 here has to match the step scale set on the program.
                        const float d = in.clamped(x + 3 * m, y + 3 * m, c) - in.clamped(x, y, c);
                        d2 += d * d;
                    }
                    // The weight falls linearly with the distance over all four channels and
                    // reaches zero at 1 / 8, about 32 levels. Black against white is far beyond
                    // that, so taps across the edge count for nothing. The centre tap has distance
                    // 0 and keeps its 0.18, so the total is never zero.
                    const float w = weights[m + 4] * (1.0f - std::min(std::sqrt(d2) * 8.0f, 1.0f));
                    total += w;
                    for (int c = 0; c < 4; ++c) sum[c] += w * in.clamped(x + 3 * m, y + 3 * m, c);
                }
                for (int c = 0; c < 4; ++c) expected.at(x, y, c) = sum[c] / total;
            }
        BilateralBlurProgram program;
        program.init();
        program.setStepScale(3.0f);
        Image out = drawQuad(program, {canvas->upload(input)});
        EXPECT_EQ(lumotest::firstDifference(out, expected.image(), 2), "");
        // Picks out the edge image: the gentle one starts at red 60 or more. Each tap is either of
        // the same colour or has weight zero, so the output must equal the input exactly.
        if (input.at(0, 0).r == 0) {
            EXPECT_EQ(lumotest::firstDifference(out, input, 0), "") << "the edge moved";
        }
    }
}

TEST_F(BlurProgramsTest, BoxFilterConvolvesWithItsScale) {
    // The entries sum to 5 - 4 = 1, so the scale stays 1. The negative neighbours can push a
    // result out of 0..1, which the conversion to an image clamps.
    const float sharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    struct Case {
        const char* what;
        const float* kernel;
        float step;
    };
    const Image input = gentleImage(20, 14);
    const Picture in(input);
    for (const Case& c : {Case{"all ones, step 1", BoxFilterProgram::kAllOnes, 1.0f},
                          Case{"all ones, step 2", BoxFilterProgram::kAllOnes, 2.0f},
                          Case{"sharpen, step 1", sharpen, 1.0f}}) {
        SCOPED_TRACE(c.what);
        BoxFilterProgram program;
        program.init();
        program.setKernel(c.kernel);
        program.setStepOffset(c.step);
        float sum = 0;
        for (int i = 0; i < 9; ++i) sum += c.kernel[i];
        // setKernel() derives the scale from the kernel's sum, so a kernel that sums to zero would
        // have no usable scale.
        EXPECT_FLOAT_EQ(program.getScale(), 1.0f / sum);
        Picture expected(20, 14);
        const int s = static_cast<int>(c.step);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    float v = 0;
                    // The index runs row by row over the 3 x 3 grid: i = 5 gives column offset 5 %
                    // 3 - 1 = 1 and row offset 5 / 3 - 1 = 0, the right neighbour. The step
                    // spreads the taps without adding any.
                    for (int i = 0; i < 9; ++i) v += c.kernel[i] / sum * in.clamped(x + (i % 3 - 1) * s, y + (i / 3 - 1) * s, ch);
                    expected.at(x, y, ch) = v;
                }
                expected.at(x, y, 3) = 1.0f;
            }
        EXPECT_EQ(lumotest::firstDifference(drawQuad(program, {canvas->upload(input)}), expected.image(), 1), "");
    }
}

TEST_F(BlurProgramsTest, HighPassSquaresTheDetailAndIsZeroOnAFlatImage) {
    const Image source = gentleImage(16, 12);
    const Image blur = lumotest::noiseImage(16, 12, 11);
    HighPassProgram program;
    program.init();
    const Picture s(source), b(blur);
    Picture expected(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            for (int c = 0; c < 3; ++c) {
                const float d = s.clamped(x, y, c) - b.clamped(x, y, c);
                // Squaring drops the sign, so detail brighter or darker than the blur gives the
                // same value. The result saturates once d reaches about 0.144, or 37 levels.
                expected.at(x, y, c) = std::min(48.0f * d * d, 1.0f);
            }
            expected.at(x, y, 3) = 1.0f;
        }
    // 48 d^2 turns one level of d into up to ten: two levels of slack.
    EXPECT_EQ(lumotest::firstDifference(drawQuad(program, {canvas->upload(source), canvas->upload(blur)}),
                                        expected.image(), 2),
              "");
    const Image flat = lumotest::solidImage(16, 12, Rgba{120, 80, 200, 255});
    const lumo::LumoTexture flatTexture = canvas->upload(flat);
    // The same texture serves as source and blur, so the difference is exactly zero and no
    // tolerance is needed.
    EXPECT_EQ(lumotest::firstDifference(drawQuad(program, {flatTexture, flatTexture}),
                                        lumotest::solidImage(16, 12, Rgba{0, 0, 0, 255}), 0),
              "");
}

// Average along one direction with negative coordinates mirrored in and taps past the far edge
// left out.
Picture averageReference(const Picture& in, bool vertical, int radius) {
    Picture out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float sum[4] = {};
            int count = 0;
            for (int i = -radius; i <= radius; ++i) {
                int px = vertical ? x : x + i, py = vertical ? y + i : y;
                // Mirroring repeats the border texel: -1 reads 0 and -2 reads 1. At x = 0 with
                // radius 3 the taps read 2, 1, 0, 0, 1, 2, 3.
                if (px < 0) px = -px - 1;
                if (py < 0) py = -py - 1;
                // The two ends differ: taps past the far edge are dropped and not counted. In a
                // row of 18 with radius 3, the last pixel averages the 4 texels from 14 to 17.
                if (px >= in.width || py >= in.height) continue;
                for (int c = 0; c < 4; ++c) sum[c] += in.clamped(px, py, c);
                ++count;
            }
            // The centre tap lies inside the picture, so count is at least 1. Alpha is averaged
            // like the colours.
            for (int c = 0; c < 4; ++c) out.at(x, y, c) = sum[c] / count;
        }
    return out;
}

TEST_F(BlurProgramsTest, AverageMeansAlongOneDirection) {
    const Image input = lumotest::noiseImage(18, 12, 13);
    AverageProgram program;
    program.init();
    lumo::LumoTexture source = canvas->upload(input);
    for (int direction : {AverageProgram::kVertical, 0}) {
        // Radius 0 leaves the centre tap alone, so the pass must return its input.
        for (int radius : {0, 2, 3}) {
            SCOPED_TRACE(std::to_string(direction) + " radius " + std::to_string(radius));
            lumo::LumoTexture target = canvas->target(18, 12);
            program.drawAverage(&source, direction, radius);
            const Image expected = averageReference(Picture(input), direction == AverageProgram::kVertical, radius).image();
            EXPECT_EQ(lumotest::firstDifference(canvas->read(target), expected, 1), "");
        }
    }
    // Culling is not left on for the programs that draw after it.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(BlurProgramsTest, GuidedStatisticsAndResultMatchTheirReferences) {
    const Image input = gentleImage(16, 10);
    const Picture in(input);
    auto luminance = [&](const Picture& p, int x, int y) {
        // The three factors sum to 1, so a grey pixel keeps its own value as luminance.
        return 0.299f * p.clamped(x, y, 0) + 0.587f * p.clamped(x, y, 1) + 0.114f * p.clamped(x, y, 2);
    };
    // Statistics: (mean Y, mean Y^2, 0, 0) over 5 horizontal taps inside the image.
    Picture stats(16, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            float sy = 0, syy = 0;
            int n = 0;
            for (int i = -2; i <= 2; ++i) {
                // Outside taps are skipped, neither clamped nor mirrored, so x = 0 averages three
                // values instead of five.
                if (x + i < 0 || x + i >= 16) continue;
                const float v = luminance(in, x + i, y);
                sy += v;
                syy += v * v;
                ++n;
            }
            stats.at(x, y, 0) = sy / n;
            // This is the mean of the squares, not the square of the mean; the result pass
            // subtracts one from the other to get the variance. Blue and alpha keep the zeros the
            // picture started with.
            stats.at(x, y, 1) = syy / n;
        }
    GuidedYBlurProgram yy;
    yy.init();
    lumo::LumoTexture source = canvas->upload(input);
    lumo::LumoTexture statsTarget = canvas->target(16, 10);
    // The 2 is the tap radius, matching the loop above. The 0.012 is the same constant that the
    // result pass adds to the variance.
    yy.drawYAverage(&source, {2, 0.012f});
    EXPECT_EQ(lumotest::firstDifference(canvas->read(statsTarget), stats.image(), 1, "rgba"), "");

    // Result from given statistics: a, b averaged over 7 taps, luminance replaced, chroma kept.
    Image statImage = lumotest::noiseImage(16, 10, 17);
    for (int i = 0; i < 160; ++i) {  // keep mean Y^2 near (mean Y)^2, with some pixels a level under it
        uint8_t* p = &statImage.pixels[i * 4];
        const float mean = p[0] / 255.0f;
        p[1] = static_cast<uint8_t>(std::min(255.0f, std::lround(mean * mean * 255.0f) + (p[1] % 7) - 1.0f));
    }
    const Picture st(statImage);
    Picture expected(16, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            float sa = 0, sb = 0;
            int n = 0;
            for (int i = -3; i <= 3; ++i) {
                if (x + i < 0 || x + i >= 16) continue;
                const float mean = st.clamped(x + i, y, 0), corr = st.clamped(x + i, y, 1);
                // Statistics stored in 8 bits can put the mean square slightly below the squared
                // mean; the floor stops a negative variance from making a negative.
                const float var = std::max(corr - mean * mean, 0.0f);
                // Near zero in flat areas, where the output follows the mean, and near 1 where the
                // variance is large, where the pixel keeps its own luminance. With mean 0.5 and
                // variance 0.012, a is 0.5 and b is 0.25.
                const float a = var / (var + 0.012f);
                sa += a;
                sb += mean - a * mean;
                ++n;
            }
            const float r = in.clamped(x, y, 0), g = in.clamped(x, y, 1), b = in.clamped(x, y, 2);
            const float cb = -0.168736f * r - 0.331264f * g + 0.5f * b + 0.5f;
            const float cr = 0.5f * r - 0.418688f * g - 0.081312f * b + 0.5f;
            // a and b are averaged first and then applied to the pixel's own luminance. The clamp
            // acts on luminance alone, before the chroma goes back in; the colour channels are
            // clamped later, in image().
            const float yv = std::clamp(sa / n * luminance(in, x, y) + sb / n, 0.0f, 1.0f);
            expected.at(x, y, 0) = yv + 1.402f * (cr - 0.5f);
            expected.at(x, y, 1) = yv - 0.34414f * (cb - 0.5f) - 0.71414f * (cr - 0.5f);
            expected.at(x, y, 2) = yv + 1.772f * (cb - 0.5f);
            expected.at(x, y, 3) = 1.0f;
        }
    GuidedResultProgram result;
    result.init();
    lumo::LumoTexture statTexture = canvas->upload(statImage);
    lumo::LumoTexture out = canvas->target(16, 10);
    result.drawResult(&statTexture, &source, {3, 0.012f}, 16, 10);
    EXPECT_EQ(lumotest::firstDifference(canvas->read(out), expected.image(), 2), "");
}

// The three guided passes in the filter's order return a flat patch as it was.
// Drawn into two targets at once, the result pass also gives what the high pass program makes of
// the source against that result; the result itself stays as it is alone.
TEST_F(BlurProgramsTest, GuidedResultWithTheHighPassMatchesTheTwoPasses) {
    const Image input = lumotest::noiseImage(32, 20, 21);
    // Three sizes are in play: statistics of 8 x 5, a source of 32 x 20 and targets of 16 x 10.
    // Both ways of drawing therefore have to sample the inputs at the same positions.
    Image statImage = lumotest::noiseImage(8, 5, 22);
    for (int i = 0; i < 40; ++i) {  // mean Y^2 near (mean Y)^2: variances small and large
        uint8_t* p = &statImage.pixels[i * 4];
        const float mean = p[0] / 255.0f;
        p[1] = static_cast<uint8_t>(std::min(255L, std::lround(mean * mean * 255.0f) + (p[1] % 40)));
    }
    lumo::LumoTexture source = canvas->upload(input);
    lumo::LumoTexture stats = canvas->upload(statImage);
    GuidedResultProgram result;
    result.init();
    // Without support for two targets the rest has nothing to compare, so the test stops here.
    ASSERT_TRUE(result.drawsHighPass(3)) << "Mesa draws to two targets from these shaders";

    lumo::LumoTexture alone = canvas->target(16, 10);
    result.drawResult(&stats, &source, {3, 0.012f}, 16, 10);
    // Created after the first draw on purpose: a new target takes over the frame buffer, and the
    // high pass below is meant to land in this one.
    lumo::LumoTexture separate = canvas->target(16, 10);
    HighPassProgram highPass;
    highPass.init();
    // The high pass takes the full-size source first and the finished result second, in place of a
    // blur.
    std::vector<lumo::LumoTexture> pair = {source, alone};
    DrawParams params;
    params.textures = pair.data();
    params.textureCount = 2;
    params.viewport = lumo::LumoRectangle(0, 0, 16, 10);
    highPass.draw(&params);

    lumo::LumoTexture together = canvas->target(16, 10);
    lumo::LumoTexture second = canvas->upload(Image(16, 10));
    canvas->bind(together);
    // This call changes the frame buffer that is bound at the moment, so it has to follow the bind
    // of `together`.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, static_cast<GLuint>(second.id), 0);
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // By default a frame buffer object writes to its first attachment alone; without this list the
    // second output of the shader would be lost.
    glDrawBuffers(2, both);
    result.drawResult(&stats, &source, {3, 0.012f}, 16, 10, true);
    const GLenum first = GL_COLOR_ATTACHMENT0;
    // The draw buffer list and the attachments belong to the frame buffer object, which the canvas
    // uses again for the reads below, so both are put back to a single target.
    glDrawBuffers(1, &first);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);

    EXPECT_EQ(lumotest::firstDifference(canvas->read(together), canvas->read(alone), 0), "");
    EXPECT_EQ(lumotest::firstDifference(canvas->read(second), canvas->read(separate), 1), "");
    EXPECT_FALSE(log.contains("GLError"));
}

TEST_F(BlurProgramsTest, GuidedTrioReturnsAFlatPatch) {
    for (Rgba colour : {Rgba{200, 150, 120, 255}, Rgba{30, 40, 50, 255}, Rgba{255, 255, 255, 255}}) {
        const Image flat = lumotest::solidImage(16, 12, colour);
        GuidedYBlurProgram yy;
        yy.init();
        AverageProgram average;
        average.init();
        GuidedResultProgram result;
        result.init();
        lumo::LumoTexture input = canvas->upload(flat);
        lumo::LumoTexture a = canvas->target(16, 12);
        lumo::LumoTexture b = canvas->target(16, 12);
        lumo::LumoTexture s = canvas->target(16, 12);
        // All three targets exist already, so each pass has to bind its own. The data runs from
        // the input through b, which holds the row statistics, to a, which adds the column
        // average, and then to s.
        canvas->bind(b);
        yy.drawYAverage(&input, {2, 0.012f});
        canvas->bind(a);
        average.drawAverage(&b, AverageProgram::kVertical, 2);
        canvas->bind(s);
        result.drawResult(&a, &input, {3, 0.012f}, 16, 12);
        // On a flat patch the variance is zero, so the output is the mean luminance plus the
        // pixel's own chroma. For 200, 150, 120 the luminance of 161.5 is stored as 162 and its
        // square as 102, just under 162 squared, so the floor at zero applies and the error stays
        // below one level.
        EXPECT_EQ(lumotest::firstDifference(canvas->read(s), flat, 2), "") << int(colour.r);
    }
}

TEST_F(BlurProgramsTest, FaceAdjustMixesByBrightnessDetailAndSkin) {
    const Image source = gentleImage(16, 12);
    Image blur = lumotest::noiseImage(16, 12, 19);
    const Image highPass = lumotest::noiseImage(16, 12, 23);
    const Image skin = lumotest::noiseImage(16, 12, 29);
    for (int i = 0; i < 16 * 12; ++i) blur.pixels[i * 4 + 3] = 255;
    const Picture s(source), bl(blur), hp(highPass), sk(skin);
    for (float intensity : {0.0f, 0.5f, 1.0f}) {
        for (bool withSkin : {false, true}) {
            SCOPED_TRACE(std::to_string(intensity) + (withSkin ? " with skin" : " without skin"));
            Picture expected(16, 12);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x) {
                    // A ramp on the darker of the two blue values: nothing at 0.2 or below, half
                    // at 0.3, full from 0.4 on. Dark areas therefore keep the source.
                    const float value = std::clamp((std::min(s.clamped(x, y, 2), bl.clamped(x, y, 2)) - 0.2f) * 5.0f, 0.0f, 1.0f);
                    const float c = std::max({hp.clamped(x, y, 0), hp.clamped(x, y, 1), hp.clamped(x, y, 2)});
                    // Strong detail weakens the blur: the factor is 1 at c = 0, one half at c =
                    // 0.2 and about 0.17 at c = 1. The 0.2 also keeps the division valid when c is
                    // zero.
                    const float strength = (1.0f - c / (c + 0.2f)) * value * intensity;
                    for (int ch = 0; ch < 3; ++ch) {
                        float v = s.clamped(x, y, ch) + (bl.clamped(x, y, ch) - s.clamped(x, y, ch)) * strength;
                        // The mask's red channel moves the mixed colour back towards the source:
                        // at 0 the pixel is unchanged, at 1 the mix stands in full.
                        if (withSkin) v = s.clamped(x, y, ch) + (v - s.clamped(x, y, ch)) * sk.clamped(x, y, 0);
                        expected.at(x, y, ch) = v;
                    }
                    expected.at(x, y, 3) = s.clamped(x, y, 3);
                }
            FaceAdjustProgram program;
            program.init();
            program.setIntensity(intensity);
            // The order is fixed: source, blur, high pass, skin. The mask comes last so that a
            // count of 3 can leave it out.
            std::vector<lumo::LumoTexture> textures = {canvas->upload(source), canvas->upload(blur),
                                                       canvas->upload(highPass), canvas->upload(skin)};
            Image out = drawQuad(program, textures, withSkin ? 4 : 3);
            EXPECT_EQ(lumotest::firstDifference(out, expected.image(), 1), "");
            if (intensity == 0.0f) {
                // With intensity 0 the strength is zero at each pixel, so the source must come
                // back exactly, with or without the mask.
                EXPECT_EQ(lumotest::firstDifference(out, source, 0), "");
            }
        }
    }
}

}  // namespace
