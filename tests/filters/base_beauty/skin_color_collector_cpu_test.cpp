// The skin colour collector on buffers made in the test: when it collects, what it samples, how
// the statistics follow the history, and that points near or past the frame edge never make it
// read outside its buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "filters/base_beauty/SkinColorCollector.h"
#include "support/GuardedBytes.h"
#include "support/LogCapture.h"

namespace {

constexpr int kWidth = 40, kHeight = 30;

struct Colour {
    uint8_t r, g, b;
};

float cbOf(Colour c) { return 128.0f - 0.1687f * c.r - 0.3313f * c.g + 0.5f * c.b; }
float crOf(Colour c) { return 128.0f + 0.5f * c.r - 0.4187f * c.g - 0.0813f * c.b; }

// A face whose points all lie on one pixel (x, y in collection pixels, y up), `scale` 1.
std::shared_ptr<lumo::FaceLandmark> faceAt(float x, float y) {
    auto face = std::make_shared<lumo::FaceLandmark>();
    face->score = 10;
    for (auto& p : face->points) {
        p[0] = x;
        p[1] = y;
    }
    return face;
}

// Bottom-up rows, as GL reads them: row r of the buffer is face y = height - r.
void fill(uint8_t* pixels, Colour c) {
    for (int i = 0; i < kWidth * kHeight; ++i) {
        pixels[i * 4] = c.r;
        pixels[i * 4 + 1] = c.g;
        pixels[i * 4 + 2] = c.b;
        pixels[i * 4 + 3] = 255;
    }
}

void setPixel(uint8_t* pixels, int x, int row, Colour c) {
    uint8_t* p = pixels + (row * kWidth + x) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

TEST(SkinColorCollector, CollectsOnTheFirstFrameWithAFaceAndThenEveryFifth) {
    SkinColorCollector collector;
    std::vector<bool> answers;
    for (int i = 0; i < 11; ++i) answers.push_back(collector.shouldCollect());
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false, false, true, false, false, false, false, true}));
}

TEST(SkinColorCollector, FirstSixCollectionsStandThenTheMeanOfTheLastSix) {
    SkinColorCollector collector;
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    const auto face = faceAt(10.5f, 10.5f);
    std::vector<float> cbs;
    for (int k = 0; k < 9; ++k) {
        const Colour c{static_cast<uint8_t>(100 + 10 * k), 80, static_cast<uint8_t>(60 + 5 * k)};
        fill(pixels.data(), c);
        collector.start(kWidth, kHeight, pixels.data(), face, 1.0f);
        cbs.push_back(cbOf(c));
        SCOPED_TRACE(k + 1);
        if (k < 6) {
            EXPECT_NEAR(collector.meanCb, cbOf(c), 1e-3);
            EXPECT_NEAR(collector.meanCr, crOf(c), 1e-3);
        } else {
            float mean = 0;
            for (int i = k - 5; i <= k; ++i) mean += cbs[i] / 6;
            EXPECT_NEAR(collector.meanCb, mean, 1e-3);
        }
        EXPECT_NEAR(collector.varCb, 0.0f, 1e-3);
    }
}

// Two points on pixels of other colours: mean and population variance over the 55 points.
TEST(SkinColorCollector, MeansAndPopulationVariancesOfTheSampledPixels) {
    SkinColorCollector collector;
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    const Colour skin{200, 150, 120}, other{90, 60, 40};
    fill(pixels.data(), skin);
    auto face = faceAt(10.5f, 20.5f);  // row 30 - 20.5 = 9.5 -> 9
    face->points[SkinColorCollector::kSamplePoints[3]][0] = 30.5f;
    setPixel(pixels.data(), 30, 9, other);
    collector.start(kWidth, kHeight, pixels.data(), face, 1.0f);
    const float n = SkinColorCollector::kSamplePointCount;
    const float mean = (cbOf(skin) * (n - 1) + cbOf(other)) / n;
    EXPECT_NEAR(collector.meanCb, mean, 1e-3);
    const float variance =
        ((cbOf(skin) - mean) * (cbOf(skin) - mean) * (n - 1) + (cbOf(other) - mean) * (cbOf(other) - mean)) / n;
    EXPECT_NEAR(collector.varCb, variance, 1e-2);
}

// With the head turned by 0.25 the six points of the far side are left out; at 0.1 none is.
TEST(SkinColorCollector, ATurnedHeadLeavesOutTheFarSide) {
    struct Case {
        double yAngle;
        std::vector<int> farSide;
        bool excluded;
    };
    const std::vector<int> left = {298, 333, 352, 411, 416, 434}, right = {68, 71, 123, 147, 192, 210};
    for (const Case& c : {Case{0.25, left, true}, Case{0.1, left, false}, Case{-0.25, right, true},
                          Case{-0.1, right, false}, Case{0.25, right, false}}) {
        SCOPED_TRACE(c.yAngle);
        SkinColorCollector collector;
        std::vector<uint8_t> pixels(kWidth * kHeight * 4);
        const Colour skin{200, 150, 120}, hair{40, 30, 20};
        fill(pixels.data(), skin);
        setPixel(pixels.data(), 35, 5, hair);
        auto face = faceAt(10.5f, 10.5f);
        face->region.yAngle = c.yAngle;
        for (int index : c.farSide) {
            face->points[index][0] = 35.5f;
            face->points[index][1] = kHeight - 5.5f;
        }
        collector.start(kWidth, kHeight, pixels.data(), face, 1.0f);
        if (c.excluded) {
            EXPECT_NEAR(collector.meanCb, cbOf(skin), 1e-3);
            EXPECT_NEAR(collector.varCb, 0.0f, 1e-3);
        } else {
            EXPECT_GT(collector.varCb, 1.0f);
        }
    }
}

// Points on and past every edge of the frame are skipped, and nothing outside the buffer is read
// (the buffer ends at an inaccessible page). A point just past the right edge has a flat index
// inside the buffer, on the next row: it must be skipped too.
TEST(SkinColorCollector, PointsAtOrPastTheEdgeAreSkippedWithoutReadingOutside) {
    lumotest::GuardedBytes guarded(kWidth * kHeight * 4);
    const Colour skin{200, 150, 120}, wrong{0, 255, 0};
    fill(guarded.data(), wrong);
    setPixel(guarded.data(), 5, 5, skin);
    auto face = faceAt(5.5f, kHeight - 5.5f);
    const float outside[][2] = {{-0.5f, 10},         {kWidth + 0.0f, 10}, {kWidth + 0.5f, 10}, {10, 0.0f},
                                {10, -3},            {10, kHeight + 0.5f}, {-1e9f, 3},         {1e9f, 1e9f},
                                {kWidth - 0.01f, 0}};
    for (size_t i = 0; i < std::size(outside); ++i) {
        face->points[SkinColorCollector::kSamplePoints[i]][0] = outside[i][0];
        face->points[SkinColorCollector::kSamplePoints[i]][1] = outside[i][1];
    }
    SkinColorCollector collector;
    collector.start(kWidth, kHeight, guarded.data(), face, 1.0f);
    EXPECT_NEAR(collector.meanCb, cbOf(skin), 1e-3);
    EXPECT_NEAR(collector.varCb, 0.0f, 1e-3);

    // Every point outside: nothing collected, the statistics stay.
    for (auto& p : face->points) p[0] = -5;
    collector.start(kWidth, kHeight, guarded.data(), face, 1.0f);
    EXPECT_NEAR(collector.meanCb, cbOf(skin), 1e-3);
    EXPECT_TRUE(guarded.frontIntact());
}

TEST(SkinColorCollector, ANullBufferIsLoggedAndChangesNothing) {
    lumotest::LogCapture log;
    SkinColorCollector collector;
    collector.start(kWidth, kHeight, nullptr, faceAt(5, 5), 1.0f);
    EXPECT_TRUE(log.contains("SkinColorCollector::start, buffer is null, operate abort!"));
    EXPECT_EQ(collector.meanCb, 0.0f);
}

}  // namespace
