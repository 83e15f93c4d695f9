// The skin detection filters on real GL: the adaptive mask on the portrait with the real face,
// its face-mask levels on a known face, when it collects colour statistics, what it publishes
// without a face, and the fixed classifier's mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "filters/base_beauty/ColorCollectSkinDetectFilter.h"
#include "filters/base_beauty/ColorCollectSkinDetectionProgram.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;
using lumotest::kPortraitSize;

struct Mask {
    Image image;
    int64_t seq = -1;
    // The value at a face point of a frame of width x height (y up).
    int at(float x, float y, int width, int height) const {
        const int column = static_cast<int>(x / width * image.width);
        const int row = static_cast<int>((1.0f - y / height) * image.height);
        return image.at(std::clamp(column, 0, image.width - 1), std::clamp(row, 0, image.height - 1)).r;
    }
    // The value at an image pixel (rows y down) of a frame of width x height.
    int atPixel(int x, int row, int width, int height) const {
        return image.at(x * image.width / width, row * image.height / height).r;
    }
    int max() const {
        int m = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4) m = std::max(m, static_cast<int>(image.pixels[i]));
        return m;
    }
};

Mask publishedMask(lumotest::EffectHarness& harness) {
    Mask mask;
    auto texture = std::dynamic_pointer_cast<lumo::LumoTexture>(
        harness.engine().getContext()->getOutputData(lumo::OutputDataKey_SkinMask));
    if (!texture) return mask;
    mask.seq = texture->seq;
    mask.image = lumotest::readTexture(static_cast<GLuint>(texture->id), texture->width, texture->height);
    return mask;
}

const SkinColorCollector& collectorOf(lumotest::EffectHarness& harness) {
    auto filter = std::dynamic_pointer_cast<lumo::filter::ColorCollectSkinDetectFilter>(
        harness.engine().getFilterManager()->findByType(lumo::FilterType_ColorCollectSkinDetect));
    static const SkinColorCollector none;
    return filter ? filter->getCollector() : none;
}

float cbOf(Rgba c) { return 128.0f - 0.1687f * c.r - 0.3313f * c.g + 0.5f * c.b; }

class SkinDetectionTest : public lumotest::PortraitEffectTest {};

// Her cheeks and forehead are skin; the eye and mouth openings, her lips, the suit and the
// background are not (the eyes and lips are only a few quarter-size texels across, so the
// 3x3 blur leaves them well below skin rather than at 0).
TEST_F(SkinDetectionTest, AdaptiveMaskCoversHerSkinButNotHerEyesLipsOrSuit) {
    lumotest::TestFace face;
    std::string why;
    if (!lumotest::realPortraitFace(&face, &why)) GTEST_SKIP() << why;
    lumotest::ScopedPublishedFace published(face);
    lumotest::EffectHarness harness(kPortraitSize, kPortraitSize);
    ASSERT_NE(harness.createFilter(lumo::FilterType_ColorCollectSkinDetect), nullptr);
    const Image out = harness.render(portrait, 2);
    const Mask mask = publishedMask(harness);
    ASSERT_EQ(mask.image.width, 540 / 4);
    EXPECT_EQ(mask.seq, 2);

    const lumo::FaceLandmark& f = face.landmarks.faces[0];
    auto at = [&](int i) { return mask.at(f.points[i][0], f.points[i][1], face.width, face.height); };
    auto between = [&](int i, int j) {
        return mask.at((f.points[i][0] + f.points[j][0]) / 2, (f.points[i][1] + f.points[j][1]) / 2, face.width,
                       face.height);
    };
    for (int point : {205, 425, 151, 9, 50, 280}) EXPECT_GE(at(point), 230) << "skin at point " << point;
    EXPECT_LT(between(159, 145), 160) << "right eye opening";
    EXPECT_LT(between(386, 374), 160) << "left eye opening";
    EXPECT_LT(between(0, 13), 160) << "upper lip";
    EXPECT_LT(between(14, 17), 160) << "lower lip";
    EXPECT_LT(between(13, 14), 60) << "mouth opening";
    for (auto [x, row] : {std::make_pair(100, 350), std::make_pair(330, 330), std::make_pair(80, 450),
                          std::make_pair(60, 200), std::make_pair(300, 30)}) {
        EXPECT_EQ(mask.atPixel(x, row, kPortraitSize, kPortraitSize), 0) << "suit or background at " << x << "," << row;
    }
    // It leaves the picture alone.
    EXPECT_EQ(lumotest::maxChannelDifference(out, plain), 0);
}

// The canonical face large on a uniform grey frame: uniform colour has no variance, so nothing
// outside the face mask is classified as skin and the mask's own levels show.
TEST_F(SkinDetectionTest, FaceMaskLevelsOnAKnownFace) {
    const int width = 640, height = 480;
    lumotest::TestFace face = lumotest::canonicalFace(width, height, 120, -120, 520, 560);
    lumotest::ScopedPublishedFace published(face);
    lumotest::EffectHarness harness(width, height);
    ASSERT_NE(harness.createFilter(lumo::FilterType_ColorCollectSkinDetect), nullptr);
    harness.render(lumotest::solidImage(width, height, Rgba{128, 128, 128, 255}), 2);
    const Mask mask = publishedMask(harness);
    const lumo::FaceLandmark& f = face.landmarks.faces[0];
    auto between = [&](int i, int j) {
        return mask.at((f.points[i][0] + f.points[j][0]) / 2, (f.points[i][1] + f.points[j][1]) / 2, width, height);
    };
    auto at = [&](int i) { return mask.at(f.points[i][0], f.points[i][1], width, height); };
    EXPECT_EQ(at(205), 255) << "cheek";
    EXPECT_EQ(at(151), 255) << "forehead";
    EXPECT_NEAR(between(0, 13), 51, 12) << "upper lip";
    EXPECT_NEAR(between(14, 17), 51, 12) << "lower lip";
    EXPECT_NEAR(between(105, 66), 51, 12) << "eyebrow";
    EXPECT_LE(between(159, 145), 20) << "eye opening";
    EXPECT_LE(between(13, 14), 60) << "mouth opening (closed: a sliver)";
    EXPECT_EQ(mask.atPixel(10, 240, width, height), 0) << "outside the face";
}

TEST_F(SkinDetectionTest, WithoutAFaceTheMaskIsBlackAndNothingIsCollected) {
    struct Case {
        const char* what;
        float score;  // 0: no face at all
    };
    for (const Case& c : {Case{"no face", 0.0f}, Case{"a face scoring below 5", 4.9f}}) {
        SCOPED_TRACE(c.what);
        lumotest::TestFace face = lumotest::canonicalPortraitFace();
        if (c.score == 0.0f) face.landmarks.faceCount = 0;
        face.landmarks.faces[0].score = c.score;
        lumotest::ScopedPublishedFace published(face);
        lumotest::EffectHarness harness(kPortraitSize, kPortraitSize);
        ASSERT_NE(harness.createFilter(lumo::FilterType_ColorCollectSkinDetect), nullptr);
        const Image out = harness.render(portrait, 3);
        const Mask mask = publishedMask(harness);
        ASSERT_GT(mask.image.width, 0) << "a mask is published every frame";
        EXPECT_EQ(mask.seq, 3);
        EXPECT_EQ(mask.max(), 0);
        EXPECT_EQ(collectorOf(harness).varCb, 0.0f);
        EXPECT_EQ(lumotest::maxChannelDifference(out, plain), 0);
        EXPECT_TRUE(harness.errors().errors().empty());
    }
}

// Collections happen on the first frame with a face and then on every fifth frame with one;
// frames without a face do not count. Each call draws the frame handed in by the call before,
// in a colour of its own, so the statistics show which frame was collected.
TEST_F(SkinDetectionTest, CollectsOnTheFirstFrameWithAFaceAndEveryFifthAfter) {
    const lumotest::TestFace withFace = lumotest::canonicalFace(192, 320, 40, 60, 150, 260);
    lumotest::TestFace noFace = withFace;
    noFace.landmarks.faceCount = 0;
    lumotest::ScopedPublishedFace published(noFace);
    lumotest::EffectHarness harness(192, 320);
    ASSERT_NE(harness.createFilter(lumo::FilterType_ColorCollectSkinDetect), nullptr);
    auto colour = [](int call) { return Rgba{static_cast<uint8_t>(100 + 12 * call), 90, 70, 255}; };
    // Calls 1-2 without a face, then a face from call 3 on, except at calls 5 and 6.
    std::vector<float> seen;
    for (int call = 1; call <= 12; ++call) {
        published.setFace(call < 3 || call == 5 || call == 6 ? noFace : withFace);
        harness.render(lumotest::solidImage(192, 320, colour(call)), 1);
        seen.push_back(collectorOf(harness).meanCb);
    }
    // Frames with a face: calls 3, 4, 7, 8, 9, 10, ... Collections on the first and the sixth of
    // them, calls 3 and 10, each seeing the frame of the call before.
    for (int call = 1; call <= 12; ++call) {
        SCOPED_TRACE(call);
        const float expected = call < 3 ? 0.0f : (call < 10 ? cbOf(colour(2)) : cbOf(colour(9)));
        EXPECT_NEAR(seen[call - 1], expected, 0.01f);
    }
}

TEST_F(SkinDetectionTest, SkinStatisticsAreQuantisedForTheClassifier) {
    ColorCollectSkinDetectionProgram program;
    program.setSkinStatistics(101.3f, 150.9f, 12.0f, 40.0f);
    EXPECT_EQ(program.getMeanCb(), 100.0f);
    EXPECT_EQ(program.getMeanCr(), 150.0f);
    EXPECT_EQ(program.getVarCb(), 20.0f);
    EXPECT_EQ(program.getVarCr(), 40.0f);
}

// The fixed classifier: a skin-coloured block is skin, a blue one is not; the mask is 0.6 of the
// inner size and the picture passes through.
TEST_F(SkinDetectionTest, FixedClassifierMarksSkinColouredPixels) {
    const int width = 640, height = 480;
    Image frame = lumotest::solidImage(width, height, Rgba{0, 0, 255, 255});
    lumotest::fillRect(&frame, 320, 0, 640, 480, Rgba{204, 153, 128, 255});
    lumotest::EffectHarness harness(width, height);
    ASSERT_NE(harness.createFilter(lumo::FilterType_SkinDetect), nullptr);
    const Image out = harness.render(frame, 2);
    const Mask mask = publishedMask(harness);
    EXPECT_EQ(mask.image.width, 384);
    EXPECT_EQ(mask.image.height, 288);
    EXPECT_EQ(mask.seq, 2);
    EXPECT_EQ(mask.atPixel(480, 240, width, height), 255);
    EXPECT_EQ(mask.atPixel(160, 240, width, height), 0);
    // Spread by the 6-texel box and the blur: the edge is soft over a few texels.
    EXPECT_GT(mask.atPixel(322, 240, width, height), 0);
    EXPECT_LT(mask.atPixel(322, 240, width, height), 255);
    EXPECT_EQ(lumotest::maxChannelDifference(out, lumotest::EffectHarness(width, height).render(frame)), 0);
}

}  // namespace
