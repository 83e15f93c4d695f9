// The two mesh face-lifting filters, 3011 (vertices moved in the vertex shader) and 3012 (pixels
// warped along the jaw lines), in the engine's chain on real GL: on the portrait with the real
// models' face (skipped without them) the jaw narrows more as the intensity grows and comes back
// unchanged at 0; the vertex-shader mesh moves nothing outside the face oval farther than the
// slimming displacements allow. Without models: the missing-face-mesh report, the head-turn
// factor, and the jaw lines' moving ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "filters/facial/FaceTurnFactor.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/facial/FaceLiftingProgram_Line.h"
#include "support/FaceMeasures.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::EffectHarness;
using lumotest::Image;
using lumotest::TestFace;

std::string filterName(lumo::FilterType type) {
    return type == lumo::FilterType_FaceLiftingVSH ? "vertex_shader" : "along_lines";
}

const auto kBothFilters = ::testing::Values(lumo::FilterType_FaceLiftingVSH, lumo::FilterType_FaceLiftingLine);
std::string nameOf(const ::testing::TestParamInfo<lumo::FilterType>& info) { return filterName(info.param); }

std::function<void(EffectHarness&)> liftingSetup(lumo::FilterType type, int intensity);

// The portrait through the chain with `face` published and the filter at `intensity`.
Image renderLifted(const Image& portrait, const TestFace& face, lumo::FilterType type, int intensity) {
    lumotest::ScopedPublishedFace published(face);
    EffectHarness harness(portrait.width, portrait.height);
    liftingSetup(type, intensity)(harness);
    return harness.render(portrait);
}

// Sets `filter` up at `intensity` in a harness.
std::function<void(EffectHarness&)> liftingSetup(lumo::FilterType type, int intensity) {
    return [type, intensity](EffectHarness& harness) {
        lumo::IFilterRef* lifting = harness.createFilter(type);
        ASSERT_NE(lifting, nullptr);
        lifting->setIntensity(intensity);
    };
}

class RealPortraitFaceTest : public lumotest::PortraitEffectTest {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        std::string why;
        if (!lumotest::realPortraitFace(&face, &why)) GTEST_SKIP() << why;
    }
    TestFace face;
};

class FaceLiftingMeshRealFaceTest : public RealPortraitFaceTest,
                                    public ::testing::WithParamInterface<lumo::FilterType> {
protected:
    Image renderAt(int intensity) { return renderLifted(portrait, face, GetParam(), intensity); }
};

TEST_P(FaceLiftingMeshRealFaceTest, TheJawNarrowsMoreAsTheIntensityGrows) {
    const float none = lumotest::pictureJawWidth(plain, face);
    const float quarter = lumotest::pictureJawWidth(renderAt(25), face);
    const float half = lumotest::pictureJawWidth(renderAt(50), face);
    const float full = lumotest::pictureJawWidth(renderAt(100), face);
    EXPECT_LT(quarter, none);
    EXPECT_LT(half, quarter);
    EXPECT_LT(full, half);
    EXPECT_LT(full, none * 0.97f) << "more than 3% narrower at 100";
}

TEST_P(FaceLiftingMeshRealFaceTest, AtZeroTheFrameComesBack) {
    EXPECT_EQ(lumotest::maxChannelDifference(renderAt(0), plain), 0);
}

TEST_P(FaceLiftingMeshRealFaceTest, OnThePortrait) {
    lumotest::ScopedPublishedFace published(face);
    EXPECT_GOLDEN("face_lifting_" + filterName(GetParam()) + "_100", portrait, liftingSetup(GetParam(), 100));
}

INSTANTIATE_TEST_SUITE_P(Filters, FaceLiftingMeshRealFaceTest, kBothFilters, nameOf);

// The face oval in contour order (the face-mesh topology's oval points).
const int kFaceOval[] = {454, 323, 361, 288, 397, 365, 379, 378, 400, 377, 152, 148, 176, 140, 150, 136, 172, 58,
                         132, 93,  234, 127, 162, 21,  54,  103, 67,  109, 10,  338, 297, 332, 284, 251, 389, 356};

// Distance from (x, y) to the oval's outline, negative inside it; face frame pixels.
float signedOvalDistance(const TestFace& face, float x, float y) {
    const auto& points = face.landmarks.faces[0].points;
    const int n = sizeof(kFaceOval) / sizeof(kFaceOval[0]);
    bool inside = false;
    float nearest = 1e9f;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float* a = points[kFaceOval[i]];
        const float* b = points[kFaceOval[j]];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
        const float dx = b[0] - a[0], dy = b[1] - a[1];
        const float t = std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        nearest = std::min(nearest, std::hypot(x - a[0] - t * dx, y - a[1] - t * dy));
    }
    return inside ? -nearest : nearest;
}

// The farthest the slimming moves a vertex of the extended mesh, in the face frame's pixels, at
// full intensity on this face: each record in turn moves the vertex towards its target when it is
// within the radius (half the eye distance) of the record's origin, by (1 - t)^2 of the record's
// displacement at relative distance t.
float largestVertexMove(const TestFace& face) {
    lumo::LandmarkCoordinates coordinates;
    lumo::fillLandmarkCoordinates(face.landmarks, face.width, face.height, &coordinates);
    auto pixel = [&](int i) {
        return std::pair<float, float>{coordinates.texCoords[i][0] * face.width,
                                       coordinates.texCoords[i][1] * face.height};
    };
    auto distance = [](std::pair<float, float> p, std::pair<float, float> q) {
        return std::hypot(p.first - q.first, p.second - q.second);
    };
    const float radius = distance(pixel(lumo::getEyeIndexes()[0]), pixel(lumo::getEyeIndexes()[1])) * 0.5f;
    const float left = distance(pixel(93), pixel(4)), right = distance(pixel(323), pixel(4));
    const float scale = lumo::faceTurnFactor(&face.landmarks) * 100 * 0.15f / 100;
    const float* records = lumo::getFaceShapeWarpPoints();
    float largest = 0;
    for (int v = 0; v < lumo::kLandmarkCoordinateCount; ++v) {
        std::pair<float, float> moved = pixel(v);
        for (int r = 0; r < lumo::getFaceShapeWarpPointCount(); ++r) {
            const auto origin = pixel(static_cast<int>(records[3 * r]));
            const auto target = pixel(static_cast<int>(records[3 * r + 1]));
            const float share = scale * (r < 23 ? left : right) / (left + right);
            const float t = distance(moved, origin) / radius;
            if (t >= 1) continue;
            moved.first += (1 - t) * (1 - t) * share * (target.first - origin.first);
            moved.second += (1 - t) * (1 - t) * share * (target.second - origin.second);
        }
        largest = std::max(largest, distance(moved, pixel(v)));
    }
    return largest;
}

// Outside the oval every pixel's colour lies within the range of the unlifted picture's pixels
// around it, as far as the largest vertex move (and a pixel of resampling) reaches.
TEST_F(RealPortraitFaceTest, NothingOutsideTheOvalMovesFartherThanTheSlimmingAllows) {
    const Image lifted = renderLifted(portrait, face, lumo::FilterType_FaceLiftingVSH, 100);
    const float scale = static_cast<float>(portrait.width) / face.width;  // picture pixels per face pixel
    const float allowed = largestVertexMove(face) * scale;
    ASSERT_GT(allowed, 1.0f);
    ASSERT_LT(allowed, 10.0f);
    const int reach = static_cast<int>(std::ceil(allowed)) + 1;
    int checked = 0, strayed = 0;
    for (int y = 0; y < lifted.height; ++y) {
        for (int x = 0; x < lifted.width; ++x) {
            const float fx = (x + 0.5f) / scale, fy = face.height - (y + 0.5f) / scale;
            if (signedOvalDistance(face, fx, fy) < 2.0f / scale) continue;
            ++checked;
            const lumotest::Rgba p = lifted.at(x, y);
            int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
            for (int qy = std::max(0, y - reach); qy <= std::min(lifted.height - 1, y + reach); ++qy) {
                for (int qx = std::max(0, x - reach); qx <= std::min(lifted.width - 1, x + reach); ++qx) {
                    const lumotest::Rgba q = plain.at(qx, qy);
                    const int channels[3] = {q.r, q.g, q.b};
                    for (int c = 0; c < 3; ++c) {
                        low[c] = std::min(low[c], channels[c]);
                        high[c] = std::max(high[c], channels[c]);
                    }
                }
            }
            const int values[3] = {p.r, p.g, p.b};
            for (int c = 0; c < 3; ++c) {
                if (values[c] < low[c] - 2 || values[c] > high[c] + 2) {
                    ++strayed;
                    break;
                }
            }
        }
    }
    EXPECT_GT(checked, lifted.width * lifted.height / 2);
    // A stray pixel or two at the chin's resampled edge, no more.
    EXPECT_LE(strayed, checked / 100000) << "of " << checked << " pixels outside the oval, moves up to " << allowed;
}

// Without models.
class FaceLiftingMeshTest : public lumotest::PortraitEffectTest,
                            public ::testing::WithParamInterface<lumo::FilterType> {};

TEST_P(FaceLiftingMeshTest, OnTheCanonicalFace) {
    lumotest::ScopedPublishedFace published(lumotest::canonicalPortraitFace());
    EXPECT_GOLDEN("face_lifting_" + filterName(GetParam()) + "_100_canonical_face", portrait,
                  liftingSetup(GetParam(), 100));
}

// Nothing but the warped picture: no pure red or green appears (as marks on the jaw lines' ends
// would) where the frame had none.
TEST_P(FaceLiftingMeshTest, AddsNoMarksOfItsOwn) {
    const Image lifted = renderLifted(portrait, lumotest::canonicalPortraitFace(), GetParam(), 100);
    auto isMark = [](const uint8_t* p) {
        const bool red = p[0] >= 200 && p[1] <= 60 && p[2] <= 60;
        const bool green = p[1] >= 200 && p[0] <= 60 && p[2] <= 60;
        return red || green;
    };
    int marks = 0;
    for (size_t i = 0; i < lifted.pixels.size(); i += 4) {
        if (isMark(&lifted.pixels[i]) && !isMark(&plain.pixels[i])) ++marks;
    }
    EXPECT_EQ(marks, 0);
}

// A face mesh filter that publishes nothing: every frame reports the missing face mesh and comes
// back as it was.
TEST_P(FaceLiftingMeshTest, WithoutLandmarkCoordinatesTheMissingFaceMeshIsReported) {
    lumotest::ScopedFilterClass silentFaceMesh(
        lumotest::Declaration{lumo::FilterType_FaceMesh, 999, 0, false, false}, nullptr);
    lumotest::LogCapture log;
    EffectHarness harness(portrait.width, portrait.height);
    liftingSetup(GetParam(), 100)(harness);
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(portrait, 2), plain), 0);
    const std::vector<std::pair<int, int>> missing = {{20, lumo::FilterType_FaceLifting},
                                                      {20, lumo::FilterType_FaceLifting}};
    EXPECT_EQ(harness.errors().errors(), missing);
    EXPECT_EQ(log.count("FaceLiftingFilter need FaceMeshFilter run before."), 2);
}

// The same intensity slims a turned face less: its nose bridge (195) towards one side.
TEST_P(FaceLiftingMeshTest, ATurnedFaceIsSlimmedLess) {
    const TestFace frontal = lumotest::canonicalPortraitFace();
    TestFace turned = frontal;
    float* bridge = turned.landmarks.faces[0].points[195];
    bridge[0] += (frontal.landmarks.faces[0].points[234][0] - bridge[0]) * 2.0f / 3.0f;
    auto changeFrom = [&](const Image& image) {
        long sum = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) sum += std::abs(image.pixels[i] - plain.pixels[i]);
        return sum;
    };
    const long frontalChange = changeFrom(renderLifted(portrait, frontal, GetParam(), 100));
    const long turnedChange = changeFrom(renderLifted(portrait, turned, GetParam(), 100));
    EXPECT_GT(turnedChange, 0);
    EXPECT_LT(turnedChange, frontalChange * 0.8);
}

INSTANTIATE_TEST_SUITE_P(Filters, FaceLiftingMeshTest, kBothFilters, nameOf);

// The jaw lines' ends on the face outline's fixed points (234, 176, 454, 400) stay; the others
// (172, 397) move towards their slimming targets.
class FaceLiftingLineProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        const TestFace face = lumotest::canonicalPortraitFace();
        lumo::fillLandmarkCoordinates(face.landmarks, face.width, face.height, &coordinates);
        program = makeProgram<FaceLiftingProgram_Line>();
        program->setFacePoints(&coordinates.texCoords[0][0]);
        program->setFaceIndexes(kRecords, 3);
        program->setLineIndices(lumo::getJawLineIndexes());
        program->setFaceLiftScale(0.5f);
    }
    const float* point(int index) const { return coordinates.texCoords[index]; }

    // 234 would move towards 226 and 176 towards 0 were they not fixed; 172 and 397 move.
    static constexpr int kRecords[6] = {234, 226, 172, 142, 397, 371};
    lumotest::HostContext host;
    lumo::LandmarkCoordinates coordinates;
    std::unique_ptr<FaceLiftingProgram_Line> program;
};

TEST_F(FaceLiftingLineProgramTest, FixedEndsStayAndTheOthersMoveInwards) {
    program->setEyesIndexes(lumo::getEyeIndexes());
    program->createDestLine(512, 512);
    const int* lines = lumo::getJawLineIndexes();
    for (int end = 0; end < 2 * FaceLiftingProgram_Line::kLineCount; ++end) {
        SCOPED_TRACE("point " + std::to_string(lines[end]));
        const float* source = program->getSourceLines() + 2 * end;
        const float* dest = program->getDestLines() + 2 * end;
        EXPECT_FLOAT_EQ(source[0], point(lines[end])[0]);
        EXPECT_FLOAT_EQ(source[1], point(lines[end])[1]);
        if (lines[end] == 172 || lines[end] == 397) {
            const float* target = point(lines[end] == 172 ? 142 : 371);
            EXPECT_LT(std::fabs(dest[0] - target[0]), std::fabs(source[0] - target[0])) << "towards the nose side";
        } else {
            EXPECT_FLOAT_EQ(dest[0], source[0]);
            EXPECT_FLOAT_EQ(dest[1], source[1]);
        }
    }
}

TEST_F(FaceLiftingLineProgramTest, WithoutEyeIndicesTheLinesStayAsTheyWere) {
    lumotest::LogCapture log;
    program->createDestLine(512, 512);
    for (int i = 0; i < 4 * FaceLiftingProgram_Line::kLineCount; ++i) {
        EXPECT_EQ(program->getDestLines()[i], 0.0f);
        EXPECT_EQ(program->getSourceLines()[i], 0.0f);
    }
    EXPECT_EQ(log.count("FaceLiftingProgram_Line::createDestLine, eye index is null"), 1);
}

}  // namespace
