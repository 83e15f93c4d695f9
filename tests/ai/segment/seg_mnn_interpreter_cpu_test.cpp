// The segmentation model engine on the generated models: sizes read in N,H,W,C whatever layout the
// model keeps, the mask of each layout, values clamped to 0..1, and the models it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/segment/SegMnnInterpreter.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/SegmentTestSupport.h"

namespace {

using lumotest::testModelPath;

struct Sizes {
    int inW, inH, inC, outW, outH, outC;
};

struct ModelCase {
    const char* name;
    const char* file;
    Sizes sizes;
};
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }

std::vector<ModelCase> models() {
    return {
        {"SquareNHWC", "segmentation_256x256.onnx", {256, 256, 3, 256, 256, 1}},
        {"SquareNCHW", "segmentation_nchw_256x256.onnx", {256, 256, 3, 256, 256, 1}},
        {"LandscapeTwoChannelsNHWC", "segmentation_256x144.onnx", {256, 144, 3, 256, 144, 2}},
        {"LandscapeTwoChannelsNCHW", "segmentation_nchw_256x144.onnx", {256, 144, 3, 256, 144, 2}},
        {"Portrait", "segmentation_portrait_144x256.onnx", {144, 256, 3, 144, 256, 1}},
        {"OutputLargerThanInput", "segmentation_upsample_128.onnx", {128, 128, 3, 256, 256, 1}},
        {"OutputSmallerThanInput", "segmentation_downsample_256.onnx", {256, 256, 3, 128, 128, 1}},
    };
}

// Each pixel a different grey around the middle, so the mask has values across 0..1 and every
// position is told apart: grey = 96 + (x * 7 + y * 3) % 64.
std::vector<uint8_t> rampImage(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(96 + (x * 7 + y * 3) % 64);
            p[3] = 255;
        }
    }
    return rgba;
}

class SegMnnInterpreterTest : public ::testing::TestWithParam<ModelCase>, public lumotest::ModelTestContext {};

// Sizes come out in N,H,W,C order for NCHW models too, and each output pixel is the person value
// of the input pixels at the same place (channel 1 of a two-channel model, with 1 - p beside it).
TEST_P(SegMnnInterpreterTest, MasksEachInputPixelInPlace) {
    const ModelCase& c = GetParam();
    lumo::AISetting setting = lumotest::modelSettingFor(testModelPath(c.file));
    lumo::SegMnnInterpreter interpreter;
    ASSERT_TRUE(interpreter.init(context.get(), &setting)) << log.dump();
    Sizes s{};
    interpreter.getInputSize(&s.inW, &s.inH, &s.inC);
    interpreter.getOutputSize(&s.outW, &s.outH, &s.outC);
    EXPECT_EQ(s.inW, c.sizes.inW);
    EXPECT_EQ(s.inH, c.sizes.inH);
    EXPECT_EQ(s.inC, c.sizes.inC);
    EXPECT_EQ(s.outW, c.sizes.outW);
    EXPECT_EQ(s.outH, c.sizes.outH);
    EXPECT_EQ(s.outC, c.sizes.outC);

    const std::vector<uint8_t> image = rampImage(s.inW, s.inH);
    std::vector<float> mask(static_cast<size_t>(s.outW) * s.outH * s.outC, -1.0f);
    uint8_t* out = reinterpret_cast<uint8_t*>(mask.data());
    ASSERT_TRUE(interpreter.invoke(image.data(), s.inW, s.inH, &out));
    // Input pixels per output pixel along each side: 2 for the smaller output, 1/2 for the larger.
    const double step = static_cast<double>(s.inW) / s.outW;
    const int block = std::max(1, static_cast<int>(step));
    double worst = 0;
    for (int y = 0; y < s.outH; ++y) {
        for (int x = 0; x < s.outW; ++x) {
            double expected = 0;
            for (int dy = 0; dy < block; ++dy) {
                for (int dx = 0; dx < block; ++dx) {
                    const int ix = static_cast<int>(x * step) + dx, iy = static_cast<int>(y * step) + dy;
                    const uint8_t* p = &image[(static_cast<size_t>(iy) * s.inW + ix) * 4];
                    expected += lumotest::testModelPerson(lumotest::Rgba{p[0], p[1], p[2], 255}) / (block * block);
                }
            }
            const float* m = &mask[(static_cast<size_t>(y) * s.outW + x) * s.outC];
            worst = std::max(worst, std::fabs(m[s.outC - 1] - expected));
            if (s.outC == 2) worst = std::max(worst, std::fabs(m[0] - (1.0 - expected)));
        }
    }
    EXPECT_LT(worst, 1e-4);
    EXPECT_TRUE(log.contains("SegmentFilter: ==>interpreter run time cost=", lumo::LogLevel_Info));
}

INSTANTIATE_TEST_SUITE_P(Models, SegMnnInterpreterTest, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

class SegMnnInterpreterLimitsTest : public ::testing::Test, public lumotest::ModelTestContext {};

// A model that hands out values past 0..1 (here 2 x mean - 0.5) gives a mask clamped to 0..1.
TEST_F(SegMnnInterpreterLimitsTest, ClampsTheMaskToUnitRange) {
    lumo::AISetting setting = lumotest::modelSettingFor(testModelPath("segmentation_unbounded_256x256.onnx"));
    lumo::SegMnnInterpreter interpreter;
    ASSERT_TRUE(interpreter.init(context.get(), &setting)) << log.dump();
    std::vector<uint8_t> image(256 * 256 * 4, 255);
    for (size_t i = 0; i < 256 * 128 * 4; ++i) image[i] = 0;           // upper half black: -0.5
    for (size_t i = 256 * 200 * 4; i < 256 * 201 * 4; ++i) image[i] = 128;  // one row of grey
    for (size_t i = 3; i < image.size(); i += 4) image[i] = 255;
    std::vector<float> mask(256 * 256, -1.0f);
    uint8_t* out = reinterpret_cast<uint8_t*>(mask.data());
    ASSERT_TRUE(interpreter.invoke(image.data(), 256, 256, &out));
    EXPECT_EQ(mask[0], 0.0f);
    EXPECT_EQ(mask[256 * 127 + 255], 0.0f);
    EXPECT_EQ(mask[256 * 128], 1.0f);  // white: 1.5
    EXPECT_NEAR(mask[256 * 200 + 7], 2.0 * 128 / 255 - 0.5, 1e-5);
}

// Wrong sizes and a missing output buffer are refused without touching anything.
TEST_F(SegMnnInterpreterLimitsTest, InvokeRefusesAnotherSizeAndNoOutput) {
    lumo::AISetting setting = lumotest::modelSettingFor(testModelPath("segmentation_256x256.onnx"));
    lumo::SegMnnInterpreter interpreter;
    ASSERT_TRUE(interpreter.init(context.get(), &setting));
    std::vector<uint8_t> image(256 * 256 * 4, 200);
    std::vector<float> mask(256 * 256, -1.0f);
    uint8_t* out = reinterpret_cast<uint8_t*>(mask.data());
    EXPECT_FALSE(interpreter.invoke(image.data(), 128, 256, &out));
    uint8_t* none = nullptr;
    EXPECT_FALSE(interpreter.invoke(image.data(), 256, 256, &none));
    EXPECT_FALSE(interpreter.invoke(image.data(), 256, 256, nullptr));
    EXPECT_EQ(mask[0], -1.0f);

    lumo::SegMnnInterpreter uninitialised;
    EXPECT_FALSE(uninitialised.invoke(image.data(), 256, 256, &out));
    int w = -7, h = -7, c = -7;
    uninitialised.getInputSize(&w, &h, &c);
    uninitialised.getOutputSize(&w, &h, &c);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    EXPECT_EQ(c, -7);
}

struct MisfitCase {
    const char* name;
    const char* file;
    const char* refusal;
};
void PrintTo(const MisfitCase& c, std::ostream* out) { *out << c.name; }

class SegMnnInterpreterMisfitTest : public ::testing::TestWithParam<MisfitCase>, public lumotest::ModelTestContext {};

// Models the filter cannot feed or upload are refused at init, saying what is wrong.
TEST_P(SegMnnInterpreterMisfitTest, RefusesTheModel) {
    const MisfitCase& c = GetParam();
    lumo::AISetting setting = lumotest::modelSettingFor(testModelPath(c.file));
    lumo::SegMnnInterpreter interpreter;
    EXPECT_FALSE(interpreter.init(context.get(), &setting));
    EXPECT_TRUE(log.contains(c.refusal, lumo::LogLevel_Error)) << log.dump();
    int w = -7;
    interpreter.getInputSize(&w, nullptr, nullptr);
    EXPECT_EQ(w, -7);
}

INSTANTIATE_TEST_SUITE_P(
    Models, SegMnnInterpreterMisfitTest,
    ::testing::Values(
        MisfitCase{"ThreeOutputChannels", "misfit_segmentation_three_channels.onnx",
                   "SegMnnInterpreter: output must be a float mask of 1 or 2 channels and 1..2048 per side, got "
                   "256x256x3"},
        MisfitCase{"FourInputChannels", "misfit_segmentation_rgba_input.onnx",
                   "SegMnnInterpreter: input must be a float RGB image of 1..2048 per side, got 256x256x4"},
        MisfitCase{"MissingFile", "no_such_model.onnx", "MNNInterpreter: create interpreter fail"}),
    [](const ::testing::TestParamInfo<MisfitCase>& info) { return std::string(info.param.name); });

}  // namespace
