// The segmentation filter in the engine's chain on real GL, with the generated models (person
// value p = sigmoid(20 * (mean - 0.5)) at each pixel) as the service's models of type 2010. A
// probe after the composite reads back the mask the store holds.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"
#include "util/TimeUtil.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr double kPi = 3.14159265358979;

// A grey that changes smoothly across the frame, differently along x and y, so that a mask turned
// or flipped the wrong way cannot match: 128 + 40 sin(2 pi u) + 30 (2 v - 1) at texture
// coordinate (u, v).
double smoothGrey(double u, double v) { return 128.0 + 40.0 * std::sin(2.0 * kPi * u) + 30.0 * (2.0 * v - 1.0); }

Image smoothFrame(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto g = static_cast<uint8_t>(std::lround(smoothGrey((x + 0.5) / width, (y + 0.5) / height)));
            image.set(x, y, Rgba{g, g, g, 255});
        }
    }
    return image;
}

Image uniformFrame(int width, int height, uint8_t grey) {
    Image image(width, height);
    lumotest::fillRect(&image, 0, 0, width, height, Rgba{grey, grey, grey, 255});
    return image;
}

// How far a read-back mask is from the mask the model gives the smooth frame, sampled at each
// mask pixel's centre.
struct MaskError {
    double mean = 0;
    double farFraction = 0;  // pixels more than 0.1 off
};

MaskError compareWithSmoothFrame(const Image& mask) {
    MaskError error;
    int far = 0;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const double g = smoothGrey((x + 0.5) / mask.width, (y + 0.5) / mask.height) / 255.0;
            const double expected = lumotest::thresholdedMask(1.0 / (1.0 + std::exp(-20.0 * (g - 0.5))));
            const double d = std::fabs(mask.at(x, y).r / 255.0 - expected);
            error.mean += d;
            if (d > 0.1) ++far;
        }
    }
    const double count = static_cast<double>(mask.width) * mask.height;
    error.mean /= count;
    error.farFraction = far / count;
    return error;
}

class SegmentFilterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    void TearDown() override {
        harness.reset();
        lumo::clearFixedTimeMs();
    }

    // The engine for frames of width x height with the segmentation filter and the probe, with
    // `models` as the service's models of type 2010.
    void start(int width, int height, const std::vector<lumo::ModelSetting>& models) {
        settings = std::make_unique<lumotest::ScopedServiceSettings>(lumotest::segmentSettings(models));
        harness = std::make_unique<lumotest::EffectHarness>(width, height);
        segmentRef = harness->createFilter(lumo::FilterType_Segment);
        ASSERT_NE(segmentRef, nullptr);
        ASSERT_NE(harness->createFilter(lumotest::MaskProbe::kType), nullptr);
    }

    // One frame through the engine at `timeMs` on the engine's clock; returns what it wrote.
    Image render(const Image& frame, double timeMs) {
        lumo::setFixedTimeMs(timeMs);
        return harness->render(frame, 1);
    }

    int reportCount(int code) { return harness->errors().count(code, lumo::FilterType_Segment); }
    // The operation the first message containing `text` names.
    std::string functionOf(const std::string& text) {
        for (const auto& record : log.records()) {
            if (record.message.find(text) != std::string::npos) return record.function;
        }
        return "";
    }

    lumotest::HostContext host;
    lumotest::LevelLogCapture log;
    lumotest::MaskProbe probe;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
    std::unique_ptr<lumotest::EffectHarness> harness;
    lumo::IFilterRef* segmentRef = nullptr;
};

struct LayoutCase {
    const char* name;
    const char* model;
    int frameWidth, frameHeight;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class SegmentFilterLayoutTest : public SegmentFilterTest, public ::testing::WithParamInterface<LayoutCase> {};

// Whatever the model's layout, channel count, orientation or output size, the published mask lies
// on the frame as the frame is: models of the other orientation see it turned a quarter and
// their mask is turned back. Frames 100 ms apart leave each mask unsmoothed.
TEST_P(SegmentFilterLayoutTest, PublishesTheMaskOfTheFrameInPlace) {
    const LayoutCase& c = GetParam();
    start(c.frameWidth, c.frameHeight, lumotest::testSegmentModel(c.model));
    const Image frame = smoothFrame(c.frameWidth, c.frameHeight);
    for (int call = 1; call <= 2; ++call) render(frame, 1000.0 + 100.0 * call);
    std::vector<lumotest::SeenMask> seen = probe.take();
    ASSERT_EQ(seen.size(), 2u);
    for (const lumotest::SeenMask& s : seen) {
        ASSERT_TRUE(s.present);
        EXPECT_EQ(s.maskSeq, s.seq);
    }
    const Image& mask = seen.back().image;
    // Half the inner size (the frame is far from 24 times the mask's pixel count).
    EXPECT_EQ(mask.width, harness->engine().getInnerWidth() / 2);
    EXPECT_EQ(mask.height, harness->engine().getInnerHeight() / 2);
    const MaskError error = compareWithSmoothFrame(mask);
    EXPECT_LT(error.mean, 0.02);
    EXPECT_LT(error.farFraction, 0.03);
    EXPECT_TRUE(harness->errors().errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, SegmentFilterLayoutTest,
    ::testing::Values(LayoutCase{"SquareNHWC_PortraitFrame", "segmentation_256x256.onnx", 240, 320},
                      LayoutCase{"SquareNHWC_LandscapeFrame", "segmentation_256x256.onnx", 320, 240},
                      LayoutCase{"SquareNCHW_PortraitFrame", "segmentation_nchw_256x256.onnx", 240, 320},
                      LayoutCase{"TwoChannelLandscapeNHWC_LandscapeFrame", "segmentation_256x144.onnx", 320, 180},
                      LayoutCase{"TwoChannelLandscapeNHWC_PortraitFrameTurned", "segmentation_256x144.onnx", 180, 320},
                      LayoutCase{"TwoChannelLandscapeNCHW_PortraitFrameTurned", "segmentation_nchw_256x144.onnx", 180,
                                 320},
                      LayoutCase{"PortraitModel_LandscapeFrameTurned", "segmentation_portrait_144x256.onnx", 320, 180},
                      LayoutCase{"OutputLargerThanInput_PortraitFrame", "segmentation_upsample_128.onnx", 240, 320},
                      LayoutCase{"OutputSmallerThanInput_PortraitFrame", "segmentation_downsample_256.onnx", 240, 320}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct HistoryCase {
    const char* name;
    double spacingMs;             // between frames
    std::vector<uint8_t> greys;   // one uniform frame each
    std::vector<double> expected; // the published mask of each frame
};
void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }

// The chain draws the first frame on the first two calls and from then on the frame before the
// newest. Each published mask is that drawn frame's: its raw mask (now, weight 0.8) blended with
// the newest frame's (next) and the mask published before (prev) unless that is more than 66 ms
// older; a frame between two that agree is filled in; values past 0.8 and below 0.2 go to 1 and
// 0. Person values of the greys: 255 -> 1, 0 -> 0, 128 -> 0.5098, 120 -> 0.3570, 135 -> 0.6430.
std::vector<HistoryCase> historyCases() {
    return {
        {"ThirtyPerSecondFillsTheHoleOfOneFrame", 33, {255, 0, 255, 0, 0}, {1, 1, 1, 1, 0}},
        {"SixtySixMillisecondsStillBlend", 66, {255, 0, 255, 0, 0}, {1, 1, 1, 1, 0}},
        // The drawn frames 1, 1, 2, 3, 4 with a tenth of the newest: no hole is filled.
        {"SixtySevenMillisecondsDoNot", 67, {255, 0, 255, 0, 0}, {1, 1, 0, 1, 0}},
        {"TenPerSecondFollowTheDrawnFrame", 100, {255, 0, 255, 0, 0}, {1, 1, 0, 1, 0}},
        // 0.1 x 0.5098 + 0.8 x 0.5098 + 0.1 x 0.3570 = 0.4945, then
        // 0.1 x 0.4941 + 0.8 x 0.3569 + 0.1 x 0.6431 = 0.3992 (the textures hold 8 bits).
        {"ThirtyPerSecondWeighsOneEightOne", 33, {128, 120, 135}, {0.5098, 0.4945, 0.3992}},
        // The first frame's twice, then 0.9 x 0.3569 + 0.1 x 0.6431 = 0.3855.
        {"TenPerSecondKeepsMiddleValues", 100, {128, 120, 135}, {0.5098, 0.4945, 0.3855}},
    };
}

class SegmentFilterHistoryTest : public SegmentFilterTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(SegmentFilterHistoryTest, SmoothsOverNeighbouringFrames) {
    const HistoryCase& c = GetParam();
    start(64, 48, lumotest::testSegmentModel("segmentation_256x256.onnx"));
    for (size_t i = 0; i < c.greys.size(); ++i) render(uniformFrame(64, 48, c.greys[i]), 5000.0 + c.spacingMs * i);
    std::vector<lumotest::SeenMask> seen = probe.take();
    ASSERT_EQ(seen.size(), c.expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_TRUE(seen[i].present);
        const Image& mask = seen[i].image;
        EXPECT_NEAR(mask.at(mask.width / 2, mask.height / 2).r / 255.0, c.expected[i], 2.5 / 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Spacings, SegmentFilterHistoryTest, ::testing::ValuesIn(historyCases()),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// Without a model path: error 15 when the filter is made, 16 on every frame, no mask, and the
// composite leaves the frame as it is.
TEST_F(SegmentFilterTest, WithoutAModelReportsAtCreationAndOnEveryFrame) {
    start(640, 480, {});
    EXPECT_EQ(reportCount(lumo::EngineError_ModelPathMissing), 1);
    EXPECT_TRUE(log.contains("SegmentFilter: modelPath is null, did you set the modelSetting?", lumo::LogLevel_Error));
    EXPECT_EQ(functionOf("SegmentFilter: modelPath is null"), "onCreate");
    const Image frame = lumotest::quadrantPattern(640, 480);
    Image out;
    for (int call = 1; call <= 3; ++call) out = render(frame, 1000.0 + 33.0 * call);
    EXPECT_EQ(reportCount(lumo::EngineError_InferenceFailed), 3);
    EXPECT_TRUE(log.contains("SegmentFilter: missing ai engine!!!!!", lumo::LogLevel_Error));
    for (const lumotest::SeenMask& s : probe.take()) EXPECT_FALSE(s.present);
    EXPECT_EQ(lumotest::maxChannelDifference(out, frame), 0);
}

// A model whose output is no mask is refused when the filter is made (16), and every frame says
// the engine is missing.
TEST_F(SegmentFilterTest, AModelItCannotUseReportsAtCreationAndOnEveryFrame) {
    start(640, 480, lumotest::testSegmentModel("misfit_segmentation_three_channels.onnx"));
    EXPECT_EQ(reportCount(lumo::EngineError_InferenceFailed), 1);
    EXPECT_TRUE(log.contains("SegmentFilter: init segment AIEngine fail!", lumo::LogLevel_Error));
    EXPECT_EQ(functionOf("SegmentFilter: init segment AIEngine fail!"), "onCreate");
    render(lumotest::quadrantPattern(640, 480), 1000.0);
    render(lumotest::quadrantPattern(640, 480), 1033.0);
    EXPECT_EQ(reportCount(lumo::EngineError_InferenceFailed), 3);
    for (const lumotest::SeenMask& s : probe.take()) EXPECT_FALSE(s.present);
}

// Frames at the inner size, so the chain copies them exactly. The composite puts the mask into the frame's alpha and keeps its colours; it counts as disabled
// while the segmentation filter is, and the frame then keeps its own alpha. Removing the
// segmentation filter takes its mask out of the store.
TEST_F(SegmentFilterTest, CompositeWritesTheMaskIntoTheFramesAlpha) {
    start(640, 480, lumotest::testSegmentModel("segmentation_256x256.onnx"));
    // White left half (the person), dark red right half (not).
    Image frame(640, 480);
    lumotest::fillRect(&frame, 0, 0, 320, 480, lumotest::kWhite);
    lumotest::fillRect(&frame, 320, 0, 640, 480, Rgba{120, 0, 0, 255});
    Image out;
    for (int call = 1; call <= 2; ++call) out = render(frame, 1000.0 + 100.0 * call);
    EXPECT_EQ(out.at(80, 240), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(out.at(560, 240), (Rgba{120, 0, 0, 0}));
    EXPECT_EQ(out.at(4, 2).a, 255);
    EXPECT_EQ(out.at(636, 477).a, 0);

    std::shared_ptr<lumo::filter::Filter> composite =
        harness->engine().getFilterManager()->findByType(lumo::FilterType_SegmentComposite);
    ASSERT_NE(composite, nullptr);
    EXPECT_TRUE(composite->isEnable());
    segmentRef->setEnable(false);
    EXPECT_FALSE(composite->isEnable());
    out = render(frame, 1300.0);
    EXPECT_EQ(lumotest::maxChannelDifference(out, frame), 0);

    harness->engine().deleteFilter(segmentRef);
    EXPECT_EQ(harness->engine().getContext()->getOutputData(lumo::OutputDataKey_SegmentMask), nullptr);
    EXPECT_FALSE(composite->isEnable());
}

}  // namespace
