// The face cut-out filter on real GL: the size of its squares, and with the real face models the
// cut-out of a rolled copy of the portrait (upright, filling the square, transparent corners) and
// two faces side by side in two textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/LumoContext.h"
#include "filters/face_segment/FaceSegmentResult.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/ImageTransforms.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr Rgba kGrey{90, 90, 90, 255};

std::shared_ptr<lumo::FaceSegmentResult> publishedCutOuts(lumotest::EffectHarness& harness) {
    return std::dynamic_pointer_cast<lumo::FaceSegmentResult>(
        harness.engine().getContext()->getOutputData(lumo::OutputDataKey_FaceSegment));
}

Image cutOut(lumotest::EffectHarness& harness, int index) {
    auto result = publishedCutOuts(harness);
    if (!result) return {};
    const lumo::FaceSegmentTexture texture = result->textures[index];
    Image image;
    harness.engine().getContext()->runOnThread(
        [&] { image = lumotest::readTexture(static_cast<GLuint>(texture.texID), texture.width, texture.height); });
    return image;
}

// The cut-out over grey in the middle of a frame twice its size, where the face models see a
// face of the usual size.
Image onGrey(const Image& square) {
    Image frame = lumotest::turnedOnCanvas(square, 2 * square.width, 2 * square.height, 0.0, 1.0, kGrey);
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        const int a = frame.pixels[i + 3];
        for (int k = 0; k < 3; ++k) frame.pixels[i + k] = static_cast<uint8_t>((frame.pixels[i + k] * a + 90 * (255 - a)) / 255);
        frame.pixels[i + 3] = 255;
    }
    return frame;
}

// Degrees of the line through the outer eye corners from level, in image rows (y down).
double eyeTilt(const lumotest::TestFace& face) {
    const auto& p = face.landmarks.faces[0].points;
    return std::atan2(-(p[263][1] - p[33][1]), p[263][0] - p[33][0]) * 180.0 / M_PI;
}

class FaceSegmentFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        portrait = lumotest::loadPng(lumotest::astronautImagePath());
        ASSERT_EQ(portrait.width, 512);
        models = lumotest::realFaceModelSettings(&why);
    }
    std::unique_ptr<lumotest::ScopedServiceSettings> withFaceModels() {
        lumo::FilterModelSettings faceModels;
        faceModels.setFilterType(lumo::FilterType_FaceMesh);
        faceModels.setModelSettings(models.data(), static_cast<int>(models.size()));
        lumo::LumoServiceSettings settings;
        settings.setFilterModelSettings(&faceModels, 1);
        return std::make_unique<lumotest::ScopedServiceSettings>(settings);
    }

    lumotest::HostContext host;
    Image portrait;
    std::vector<lumo::ModelSetting> models;
    std::string why;
};

struct SizeCase {
    const char* name;
    int width, height;  // the frame's; the squares are half the engine's inner size's shorter side
    int side;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FaceSegmentSizeTest : public FaceSegmentFilterTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FaceSegmentSizeTest, PublishesTwoSquaresOfHalfTheShorterSide) {
    lumotest::EffectHarness harness(GetParam().width, GetParam().height);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceSegment), nullptr);
    auto result = publishedCutOuts(harness);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->seq, -1);
    for (const lumo::FaceSegmentTexture& texture : result->textures) {
        EXPECT_TRUE(texture.available);
        EXPECT_GT(texture.texID, 0);
        EXPECT_EQ(texture.width, GetParam().side);
        EXPECT_EQ(texture.height, GetParam().side);
    }
    EXPECT_NE(result->textures[0].texID, result->textures[1].texID);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FaceSegmentSizeTest,
                         ::testing::Values(SizeCase{"Landscape1280x720", 1280, 720, 360},
                                           SizeCase{"Portrait360x640", 360, 640, 180},
                                           SizeCase{"Square512AtInner540", 512, 512, 270}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Her face rolled by 20 degrees comes out upright, filling its square, with the corners clear.
TEST_F(FaceSegmentFilterTest, TheCutOutOfARolledFaceIsUpright) {
    if (models.empty()) GTEST_SKIP() << why;
    auto settings = withFaceModels();
    const Image rolled = lumotest::turnedOnCanvas(portrait, 512, 512, 20.0, 1.0, kGrey);
    lumotest::TestFace before;
    ASSERT_TRUE(lumotest::realFaceOf(rolled, &before, &why)) << why;
    ASSERT_GT(std::fabs(eyeTilt(before)), 15.0) << "the input is rolled";

    lumotest::EffectHarness harness(512, 512);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceSegment), nullptr);
    const Image out = harness.render(rolled, 3);
    {
        lumotest::EffectHarness plain(512, 512);
        ASSERT_NE(plain.createFilter(lumo::FilterType_FaceMesh), nullptr);
        EXPECT_EQ(lumotest::maxChannelDifference(out, plain.render(rolled, 3)), 0) << "the frame passes unchanged";
    }
    const Image square = cutOut(harness, 0);
    ASSERT_EQ(square.width, 270);
    for (int y : {0, 269}) {
        for (int x : {0, 269}) EXPECT_EQ(square.at(x, y).a, 0) << "corner " << x << ", " << y;
    }
    EXPECT_EQ(square.at(135, 135).a, 255);

    lumotest::TestFace after;
    ASSERT_TRUE(lumotest::realFaceOf(onGrey(square), &after, &why)) << why;
    EXPECT_LT(std::fabs(eyeTilt(after)), 4.0);
    // Its mesh spans the square: the longer side of its box nearly the whole side.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const auto& p : after.landmarks.faces[0].points) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    const float scale = static_cast<float>(after.width) / (2 * square.width);  // the analysed frame's pixels
    EXPECT_GT(std::max(x1 - x0, y1 - y0) / scale, 0.85f * square.width);
    EXPECT_TRUE(lumotest::matchesGolden("face_segment_rolled_20", square));
}

// Two copies of her face side by side: each gets a texture of its own, and the two show the same
// face.
TEST_F(FaceSegmentFilterTest, TwoFacesGiveTwoTextures) {
    if (models.empty()) GTEST_SKIP() << why;
    auto settings = withFaceModels();
    // The middle of the portrait twice, side by side, over grey below: 480 x 640, the engine's
    // inner size for that frame (a landscape frame would show the detector faces too small).
    Image pair(480, 640);
    for (int row = 0; row < 640; ++row) {
        for (int x = 0; x < 480; ++x) pair.set(x, row, row < 512 ? portrait.at(136 + x % 240, row) : kGrey);
    }
    lumotest::EffectHarness harness(480, 640);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceSegment), nullptr);
    harness.render(pair, 3);
    auto faces = std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
        harness.engine().getContext()->getOutputData(lumo::OutputDataKey_FaceLandmark));
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->faceCount, 2);
    const Image first = cutOut(harness, 0), second = cutOut(harness, 1);
    ASSERT_EQ(first.width, 240);
    for (const Image* square : {&first, &second}) {
        EXPECT_EQ(square->at(120, 120).a, 255);
        EXPECT_EQ(square->at(0, 0).a, 0);
    }
    long different = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 240; ++x) {
            const Rgba a = first.at(x, y), b = second.at(x, y);
            if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48) ++different;
        }
    }
    EXPECT_LT(different, 240 * 240 / 20) << "the two squares show the same face";
    EXPECT_TRUE(lumotest::matchesGolden("face_segment_second_face", second));
}

}  // namespace
