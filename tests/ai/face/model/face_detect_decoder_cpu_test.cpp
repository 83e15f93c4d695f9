/*
 * Feeds hand-made detector outputs through the three decoding steps: decodeBounds turns scores and
 * regressions into candidate boxes, nonMaxSuppression keeps the best that don't overlap, and
 * packFaceResult maps them to frame pixels and orders them. The first two steps are tested alone
 * with tables of edge cases. The FaceDetectPipeline fixture then chains them and installs a
 * capturing log for the length of each test, so that the messages can be counted too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "ai/face/model/FaceDetectDecoder.h"
#include "core/Log.h"
#include "core/LumoService.h"

namespace {

using lumo::FaceDetectBox;
using lumo::FaceDetectResult;
using lumo::FaceModelGeometry;
using lumo::kFaceDetectAnchorCount;
using lumo::kFaceDetectAnchors;
using lumo::face::decodeBounds;
using lumo::face::FaceDetectOutputs;
using lumo::face::kFaceDetectBoxValues;
using lumo::face::nonMaxSuppression;
using lumo::face::packFaceResult;

// Detector outputs with every anchor at score 0 and all regressions 0.
struct SyntheticOutputs {
    std::vector<float> scores = std::vector<float>(kFaceDetectAnchorCount, 0.0f);
    // Each anchor owns 4 + 2 * 5 = 14 values in a row: centre offset, size, then x and y of five
    // key points. The row of anchor a starts at 14 * a.
    std::vector<float> boxes = std::vector<float>(kFaceDetectAnchorCount * kFaceDetectBoxValues, 0.0f);

    float* regression(int anchor) { return boxes.data() + anchor * kFaceDetectBoxValues; }

    // A face of size w x h centred on the anchor, eyes at (-+eyeHalf, -+eyeRise) from the centre
    // (key point 0, the right eye, on the left).
    void setFace(int anchor, float score, float w, float h, float eyeHalf, float eyeRise = 0.0f) {
        // r[0] and r[1] stay 0, which puts the box centre on the anchor. Sizes and offsets are
        // fractions of the detector input, so w = 0.1 means a tenth of its width.
        scores[anchor] = score;
        float* r = regression(anchor);
        r[2] = w;
        r[3] = h;
        r[4] = -eyeHalf;
        r[5] = -eyeRise;
        r[6] = eyeHalf;
        r[7] = eyeRise;
    }

    // Hands out raw pointers into the two vectors, so the result must not be used after this
    // object is gone or its vectors are resized.
    FaceDetectOutputs outputs() const { return {scores.data(), scores.size(), boxes.data(), boxes.size()}; }
};

std::vector<FaceDetectBox> decode(const FaceDetectOutputs& outputs, float threshold = 0.75f) {
    std::vector<FaceDetectBox> candidates;
    decodeBounds(outputs, kFaceDetectAnchors, kFaceDetectAnchorCount, threshold, &candidates);
    return candidates;
}

FaceModelGeometry geometry(int imageWidth, int imageHeight) {
    FaceModelGeometry g;
    g.imageWidth = imageWidth;
    g.imageHeight = imageHeight;
    g.detectWidth = 96;
    g.detectHeight = 160;
    return g;
}

TEST(FaceDetectDecodeBounds, ScoreMustBeStrictlyAboveThreshold) {
    struct Case {
        float score;
        bool candidate;
    };
    // The nextafter values are the closest floats on either side of 0.75. A NaN compares false
    // with any number, so the decoder has to ask for score > threshold; skipping on score <=
    // threshold would let it through.
    const Case cases[] = {
        {0.75f, false},
        {std::nextafter(0.75f, 1.0f), true},
        {std::nextafter(0.75f, 0.0f), false},
        {0.99f, true},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    SyntheticOutputs synthetic;
    // Anchors 10 apart fall into different grid cells, so their centres differ. Neighbours such as
    // 0 and 1 share a centre and could not be told apart below.
    for (size_t i = 0; i < std::size(cases); ++i) synthetic.scores[10 * i] = cases[i].score;

    std::vector<int> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].candidate) expected.push_back(int(10 * i));
    }
    std::vector<int> found;
    for (const FaceDetectBox& box : decode(synthetic.outputs())) {
        // Zero regressions: the box centre is its anchor's centre, which identifies the anchor.
        for (size_t i = 0; i < std::size(cases); ++i) {
            // Slot 5 holds the box centre, after the five key points of the regression. Exact
            // comparison works because adding a zero offset leaves the anchor's value unchanged.
            if (box.keyPoints[5][0] == kFaceDetectAnchors[10 * i].x &&
                box.keyPoints[5][1] == kFaceDetectAnchors[10 * i].y && box.score == synthetic.scores[10 * i]) {
                found.push_back(int(10 * i));
            }
        }
    }
    EXPECT_EQ(found, expected);
}

TEST(FaceDetectDecodeBounds, DecodesRelativeToTheAnchor) {
    SyntheticOutputs synthetic;
    const int anchor = 480;  // (1/12, 1/20)
    synthetic.scores[anchor] = 0.9f;
    const float r[kFaceDetectBoxValues] = {0.01f, -0.02f, 0.2f, 0.1f,  -0.03f, -0.01f, 0.03f,
                                           -0.01f, 0.0f,  0.02f, 0.0f, 0.04f,  -0.09f, 0.0f};
    std::copy(r, r + kFaceDetectBoxValues, synthetic.regression(anchor));

    const std::vector<FaceDetectBox> candidates = decode(synthetic.outputs());
    ASSERT_EQ(candidates.size(), 1u);
    const FaceDetectBox& box = candidates[0];
    const float ax = 1.0f / 12, ay = 1.0f / 20;
    EXPECT_FLOAT_EQ(box.score, 0.9f);
    // The size counts half to each side: 0.0833 + 0.01 - 0.1 = -0.0067. A box may thus reach
    // outside 0 to 1, and decodeBounds must not clamp it.
    EXPECT_FLOAT_EQ(box.x0, ax + 0.01f - 0.1f);
    EXPECT_FLOAT_EQ(box.y0, ay - 0.02f - 0.05f);
    EXPECT_FLOAT_EQ(box.x1, ax + 0.01f + 0.1f);
    EXPECT_FLOAT_EQ(box.y1, ay - 0.02f + 0.05f);
    for (int j = 0; j < 5; ++j) {
        // Key points are offsets from the anchor, not from the box centre.
        EXPECT_FLOAT_EQ(box.keyPoints[j][0], ax + r[4 + 2 * j]) << "key point " << j;
        EXPECT_FLOAT_EQ(box.keyPoints[j][1], ay + r[5 + 2 * j]) << "key point " << j;
    }
    // Stays 0 at this stage; the pipeline test below finds the angle filled in after
    // packFaceResult.
    EXPECT_EQ(box.rollAngle, 0.0f);
}

TEST(FaceDetectDecodeBounds, ReadsOnlyWhatTheArraysHold) {
    // Exactly sized arrays, all scores above the threshold: the short one bounds the walk.
    struct Case {
        size_t scoreCount;
        size_t boxValueCount;
        size_t anchorCount;
        size_t expected;
    };
    // The walk ends at the smallest of the score count, the whole boxes and the anchor count: 3 *
    // 14 + 13 = 55 values hold 3 whole boxes.
    const Case cases[] = {
        {840, 3 * kFaceDetectBoxValues + 13, 840, 3},  // a partial fourth box is not read
        {2, 840 * kFaceDetectBoxValues, 840, 2},
        {840, 840 * kFaceDetectBoxValues, 5, 5},
        {0, 0, 840, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> scores(c.scoreCount, 0.9f);
        std::vector<float> boxes(c.boxValueCount, 0.0f);
        const FaceDetectOutputs outputs{scores.data(), scores.size(), boxes.data(), boxes.size()};
        std::vector<FaceDetectBox> candidates(7);  // stale content is replaced
        decodeBounds(outputs, kFaceDetectAnchors, c.anchorCount, 0.75f, &candidates);
        EXPECT_EQ(candidates.size(), c.expected) << c.scoreCount << " scores, " << c.boxValueCount << " box values";
    }
    std::vector<FaceDetectBox> candidates(3);
    decodeBounds(FaceDetectOutputs{}, kFaceDetectAnchors, 840, 0.75f, &candidates);
    EXPECT_TRUE(candidates.empty());
}

// Sets score and corners alone, which is enough for suppression; key points and roll keep their
// defaults.
FaceDetectBox box(float score, float x0, float y0, float x1, float y1) {
    FaceDetectBox b;
    b.score = score;
    b.x0 = x0;
    b.y0 = y0;
    b.x1 = x1;
    b.y1 = y1;
    return b;
}

TEST(FaceDetectNonMaxSuppression, Table) {
    // Boxes on multiples of 1/8 so every IoU below is exact in float.
    const FaceDetectBox a = box(0.9f, 0.0f, 0.0f, 0.375f, 0.125f);
    const FaceDetectBox halfOverlap = box(0.8f, 0.125f, 0.0f, 0.5f, 0.125f);  // IoU with a = 2/4
    const FaceDetectBox fifthOverlap = box(0.8f, 0.25f, 0.0f, 0.625f, 0.125f);  // IoU 1/5
    const FaceDetectBox aReversed = box(0.85f, 0.375f, 0.125f, 0.0f, 0.0f);  // corners swapped, IoU 1
    const FaceDetectBox flat = box(0.95f, 0.0f, 0.0f, 0.375f, 0.0f);          // zero area: IoU 0
    const FaceDetectBox far1 = box(0.8f, 0.5f, 0.5f, 0.625f, 0.625f);
    const FaceDetectBox far2 = box(0.7f, 0.75f, 0.75f, 0.875f, 0.875f);

    // kept lists the survivors by falling score, not in input order: the flat box with 0.95 comes
    // before a with 0.9, hence {1, 0}.
    struct Case {
        const char* name;
        std::vector<FaceDetectBox> candidates;
        std::vector<int> kept;  // indices into candidates, in kept order
    };
    const Case cases[] = {
        {"IoU exactly 0.5 drops the lower", {a, halfOverlap}, {0}},
        {"the lower is dropped whatever the input order", {halfOverlap, a}, {1}},
        {"IoU below 0.5 keeps both", {a, fifthOverlap}, {0, 1}},
        {"extent from min and max of the corners", {a, aReversed}, {0}},
        {"a zero-area box overlaps nothing", {a, flat}, {1, 0}},
        {"at most two, the best two", {far2, a, far1}, {1, 2}},
        {"a dropped box does not block the next", {a, halfOverlap, far2}, {0, 2}},
        {"nothing in, nothing kept", {}, {}},
    };
    for (const Case& c : cases) {
        // Starts with five entries to show that the output is replaced, not appended to.
        std::vector<FaceDetectBox> kept(5);
        nonMaxSuppression(c.candidates, &kept, 0.5f);
        ASSERT_EQ(kept.size(), c.kept.size()) << c.name;
        for (size_t k = 0; k < kept.size(); ++k) {
            const FaceDetectBox& want = c.candidates[c.kept[k]];
            EXPECT_TRUE(kept[k].score == want.score && kept[k].x0 == want.x0 && kept[k].y1 == want.y1)
                << c.name << ": kept " << k;
        }
    }
}

TEST(FaceDetectNonMaxSuppression, TwinsAreToldApartByOrder) {
    // Same score and box: the first of the list survives, so results follow anchor order.
    FaceDetectBox first = box(0.9f, 0.0f, 0.0f, 0.25f, 0.25f);
    FaceDetectBox second = first;
    // Key points don't enter the overlap, so this value can mark which twin survived.
    first.keyPoints[2][0] = 1.0f;
    second.keyPoints[2][0] = 2.0f;
    std::vector<FaceDetectBox> kept;
    nonMaxSuppression({first, second}, &kept, 0.5f);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].keyPoints[2][0], 1.0f);
}

class CapturingLog : public lumo::ILog {
public:
    void log(int, const char*, int, const char*, const char* message) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(message);
    }
    // Counts matching lines, not matches: a line that holds the text twice adds 1. It takes the
    // same lock as log(), so lines can't grow during the walk.
    int count(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& line : lines) n += line.find(text) != std::string::npos;
        return n;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class FaceDetectPipeline : public ::testing::Test {
protected:
    // The service is given the address of a fixture member, so TearDown has to withdraw it before
    // the fixture is destroyed.
    void SetUp() override { lumo::getService()->setLog(&log); }
    void TearDown() override { lumo::getService()->setLog(nullptr); }

    FaceDetectResult run(const SyntheticOutputs& synthetic, const FaceModelGeometry& g) {
        std::vector<FaceDetectBox> kept;
        nonMaxSuppression(decode(synthetic.outputs()), &kept, 0.5f);
        FaceDetectResult result;
        result.faceCount = 2;  // stale: must be reset
        packFaceResult(g, &result, kept);
        return result;
    }

    CapturingLog log;
};

TEST_F(FaceDetectPipeline, ThreeFacesKeepTheTwoBestOrderedByEyeDistance) {
    SyntheticOutputs synthetic;
    // Widest eyes but lowest score: suppressed by the two-face limit before ordering.
    synthetic.setFace(0, 0.8f, 0.1f, 0.1f, 0.05f);
    // Best score, narrow eyes: second after ordering.
    synthetic.setFace(479, 0.95f, 0.1f, 0.1f, 0.01f);
    // Middle score, wider eyes and a roll: first. Anchor 678 is stride-16 cell (3, 5).
    synthetic.setFace(678, 0.9f, 0.1f, 0.1f, 0.02f, 0.01f);

    const FaceDetectResult result = run(synthetic, geometry(480, 640));
    ASSERT_EQ(result.faceCount, 2);
    // Suppression picks by score, leaving 0.95 and 0.9; packing then reorders by eye distance, so
    // the face with the lower score comes first.
    EXPECT_FLOAT_EQ(result.faces[0].score, 0.9f);
    EXPECT_FLOAT_EQ(result.faces[1].score, 0.95f);

    // The roll comes from the eyes in the 96 x 160 input's pixels: atan(0.01 * 160 / (0.02 * 96)).
    EXPECT_NEAR(result.faces[0].rollAngle, std::atan(1.6 / 1.92), 1e-5);
    EXPECT_NEAR(result.faces[1].rollAngle, 0.0, 1e-6);

    // Mapped to frame pixels: anchor (3.5 / 6, 5.5 / 10) of a 480 x 640 frame with bars above
    // and below lands at (280, 280); y flips, so y0 > y1.
    const FaceDetectBox& first = result.faces[0];
    // The frame is scaled by 96 / 480 = 0.2 to 96 x 128, leaving bars of 16 pixels. For y, 0.55 *
    // 160 = 88, less 16 is 72, and 72 / 0.2 = 360 from the top, or 640 - 360 = 280 from the
    // bottom.
    EXPECT_NEAR((first.x0 + first.x1) / 2, 280.0f, 1e-3);
    EXPECT_NEAR((first.y0 + first.y1) / 2, 280.0f, 1e-3);
    EXPECT_GT(first.y0, first.y1);
    EXPECT_NEAR(first.keyPoints[5][0], 280.0f, 1e-3);
    EXPECT_NEAR(first.keyPoints[5][1], 280.0f, 1e-3);
    EXPECT_NEAR(first.x1 - first.x0, 0.1f * 480, 1e-3);
    // The height is a fraction of the 160 rows including the bars, of which the frame fills 128:
    // 160 / 128 = 1.25, so 0.1 becomes 80 frame pixels.
    EXPECT_NEAR(first.y0 - first.y1, 0.1f * 1.25f * 640, 1e-3);

    // Two matching lines for the two faces. The texts are matched literally, so rewording the
    // messages breaks these checks.
    EXPECT_EQ(log.count("facemeshresult--,detect eyys, left:("), 2);
    EXPECT_EQ(log.count("west left top:["), 2);
}

TEST_F(FaceDetectPipeline, NoAnchorAboveThresholdGivesNoFace) {
    SyntheticOutputs synthetic;
    // Exactly on the threshold, which doesn't pass; the stale count of 2 set in run() must then
    // become 0.
    synthetic.setFace(100, 0.75f, 0.1f, 0.1f, 0.02f);
    const FaceDetectResult result = run(synthetic, geometry(720, 1280));
    EXPECT_EQ(result.faceCount, 0);
}

TEST_F(FaceDetectPipeline, PackTakesAtMostTwoAndKeepsOrderOnEqualEyes) {
    std::vector<FaceDetectBox> kept(3);
    for (int i = 0; i < 3; ++i) {
        // Scores rise with the index, yet the last and best box is the one left out:
        // packFaceResult takes the first two as they come, so its input must already be ordered by
        // score.
        kept[i].score = 0.8f + 0.05f * i;
        kept[i].keyPoints[1][0] = 0.1f;  // equal eye distances
    }
    FaceDetectResult result;
    packFaceResult(geometry(480, 640), &result, kept);
    ASSERT_EQ(result.faceCount, 2);
    EXPECT_FLOAT_EQ(result.faces[0].score, 0.8f);
    EXPECT_FLOAT_EQ(result.faces[1].score, 0.85f);
}

}  // namespace
