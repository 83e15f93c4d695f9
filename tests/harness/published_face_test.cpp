// The face publishing helper: what the stand-in for the face mesh filter puts in the store, and
// the real models' face on the portrait.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/LumoContext.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PublishedFace.h"

namespace {

// Publishes a prepared face through ScopedPublishedFace and checks what a filter sees in the
// context's store. A probe filter, created after the face mesh filter, copies the stored results
// into a list at each of its calls, and the assertions run on that list once rendering is over. A
// second test compares the bounds of the face found by the real models with those of the canonical
// portrait face, both on a 512 x 512 scale.
constexpr lumo::FilterType kProbeType = 19991;

struct Bounds {
    // The limits start inverted, so the first point replaces them all; a face without points would
    // leave x0 above x1.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
};

Bounds boundsOf(const lumo::FaceLandmark& face) {
    Bounds b;
    for (const auto& p : face.points) {
        b.x0 = std::min(b.x0, p[0]);
        b.x1 = std::max(b.x1, p[0]);
        b.y0 = std::min(b.y0, p[1]);
        b.y1 = std::max(b.y1, p[1]);
    }
    return b;
}

class PublishedFaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    lumotest::HostContext host;
};

// The stand-in publishes the canonical face scaled to the inner frame, stamped with each frame,
// with its box and coordinates; effects see it before they draw.
TEST_F(PublishedFaceTest, StandInPublishesTheFaceScaledToTheFrameEveryFrame) {
    lumotest::ScopedPublishedFace face(lumotest::canonicalFace(192, 320, 40, 100, 140, 220));
    struct Seen {
        int64_t seq, landmarkSeq, detectSeq, coordinateSeq;
        int faces;
        Bounds bounds;
        float vertex1[2];
        float detect[4];
    };
    // The probe's callback holds a reference to this list, so it is declared before the probe and
    // the harness and outlives both.
    std::vector<Seen> seen;
    lumotest::ScopedFilterClass probe(
        lumotest::Declaration{kProbeType, 1500, 0, false, false}, nullptr,
        [&](lumotest::DeclaredFilter& filter, lumo::filter::RenderParams* params) {
            auto* context = filter.context();
            // The cast gives null when the stored result is absent or of another type, which the
            // assertion below catches.
            auto landmarks = std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
                context->getOutputData(lumo::OutputDataKey_FaceLandmark));
            auto detect = std::dynamic_pointer_cast<lumo::FaceDetectResult>(
                context->getOutputData(lumo::OutputDataKey_FaceDetect));
            auto coordinates = std::dynamic_pointer_cast<lumo::LandmarkCoordinates>(
                context->getOutputData(lumo::OutputDataKey_LandmarkCoordinates));
            // A failure here leaves the callback only, not the test. That call adds no entry, and
            // the size check after rendering stops the test before it indexes a short list.
            ASSERT_TRUE(landmarks && detect && coordinates);
            Seen s{params->seq, landmarks->seq, detect->seq, coordinates->seq, landmarks->faceCount, {}, {}, {}};
            // Without a face the entry keeps its zeros and inverted bounds, and no element of the
            // face lists is read.
            if (landmarks->faceCount > 0) {
                s.bounds = boundsOf(landmarks->faces[0]);
                s.vertex1[0] = coordinates->vertices[1][0];
                s.vertex1[1] = coordinates->vertices[1][1];
                s.detect[0] = detect->faces[0].x0;
                s.detect[1] = detect->faces[0].y0;
                s.detect[2] = detect->faces[0].x1;
                s.detect[3] = detect->faces[0].y1;
                EXPECT_GE(landmarks->faces[0].score, 5.0f);
                EXPECT_NE(landmarks->faces[0].extraPoints[0][0], 0.0f);
            }
            seen.push_back(s);
        });
    lumotest::EffectHarness harness(192, 320);  // analysed at 384 x 640
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    ASSERT_NE(harness.createFilter(kProbeType), nullptr);
    lumotest::Image frame(192, 320);
    harness.render(frame, 2);
    // A default TestFace stands for no face, so the third frame covers a face that has gone.
    face.setFace(lumotest::TestFace{});
    harness.render(frame, 1);

    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const Seen& s = seen[i];
        EXPECT_EQ(s.landmarkSeq, s.seq);
        EXPECT_EQ(s.detectSeq, s.seq);
        EXPECT_EQ(s.coordinateSeq, s.seq);
        ASSERT_EQ(s.faces, 1);
        // Columns 40..140 and rows 100..220 of 192 x 320, twice as large, y up.
        EXPECT_NEAR(s.bounds.x0, 80, 4);
        EXPECT_NEAR(s.bounds.x1, 280, 4);
        EXPECT_NEAR(s.bounds.y0, 640 - 440, 4);
        EXPECT_NEAR(s.bounds.y1, 640 - 200, 4);
        EXPECT_FLOAT_EQ(s.detect[0], s.bounds.x0);
        // With y up, the detection's y0 is the upper edge and the larger number: about 440 against
        // 200 for its y1. Hence y0 is matched with the upper bound and y1 with the lower.
        EXPECT_FLOAT_EQ(s.detect[1], s.bounds.y1);
        EXPECT_FLOAT_EQ(s.detect[2], s.bounds.x1);
        EXPECT_FLOAT_EQ(s.detect[3], s.bounds.y0);
        EXPECT_GT(s.vertex1[0], -1.0f);
        EXPECT_LT(s.vertex1[0], 1.0f);
    }
    EXPECT_EQ(seen[2].faces, 0);
    // An empty result is still stamped with the current frame, so it can be told from one left
    // over from the frame before.
    EXPECT_EQ(seen[2].landmarkSeq, seen[2].seq);
}

// The real models find her face where the canonical portrait face is laid.
TEST_F(PublishedFaceTest, RealModelsFindThePortraitFaceWhereTheCanonicalOneLies) {
    lumotest::TestFace real;
    std::string why;
    if (!lumotest::realPortraitFace(&real, &why)) GTEST_SKIP() << why;
    const lumotest::TestFace canonical = lumotest::canonicalPortraitFace();
    ASSERT_GT(real.width, 0);
    // The real face comes in the size of its own frame, so each axis is scaled to 512; the
    // canonical bounds are used as they are.
    const float sx = 512.0f / real.width, sy = 512.0f / real.height;
    Bounds r = boundsOf(real.landmarks.faces[0]);
    Bounds c = boundsOf(canonical.landmarks.faces[0]);
    // Rows count downwards while y points up, so y1 gives the first row printed.
    std::printf("real face box in 512 x 512: x %.1f..%.1f, rows %.1f..%.1f\n", r.x0 * sx, r.x1 * sx,
                512 - r.y1 * sy, 512 - r.y0 * sy);
    EXPECT_NEAR(r.x0 * sx, c.x0, 6);
    EXPECT_NEAR(r.x1 * sx, c.x1, 6);
    EXPECT_NEAR(r.y0 * sy, c.y0, 6);
    EXPECT_NEAR(r.y1 * sy, c.y1, 6);
}

}  // namespace
