/*
 * Checks the arithmetic that turns a detection box or a face mesh into the region of a face, and
 * the rule that holds a region still while the face barely moves. A box goes through
 * regionFromDetection, while a mesh goes through regionFromLandmarks, which also applies the
 * holding rule against the region stored in the face. keepPreviousRegion is that rule on its own,
 * and it works in place on the current region. The tests use plain structs and need neither a
 * context nor a model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "ai/face/model/FaceRegionOps.h"

namespace {

using lumo::FaceDetectBox;
using lumo::FaceLandmark;
using lumo::FaceRegion;
using lumo::face::keepPreviousRegion;
using lumo::face::regionFromDetection;
using lumo::face::regionFromLandmarks;

// Comparisons with NaN are false, so the rows using it pin down which way the holding rule falls
// when a number is unusable.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

bool sameRegion(const FaceRegion& a, const FaceRegion& b) {
    // Bitwise, so a kept region is the previous one exactly (NaN compares as itself).
    return std::memcmp(&a, &b, sizeof(FaceRegion)) == 0;
}

TEST(FaceRegionOps, RegionFromDetection) {
    FaceDetectBox box;  // frame pixels, y0 > y1
    box.x0 = 100.0f;
    box.y0 = 300.0f;
    box.x1 = 200.0f;
    box.y1 = 160.0f;
    // 0.25 is exact in a float, so the widened double can be compared strictly below.
    box.rollAngle = 0.25f;
    const FaceRegion region = regionFromDetection(box);
    EXPECT_DOUBLE_EQ(region.centerX, 150.0);
    EXPECT_DOUBLE_EQ(region.centerY, 240.0);  // 300 - 3/7 * 140: a fourteenth of 140 towards y0
    // Both sides grow by half: 200 - 100 gives 100 and then 150, and 300 - 160 gives 140 and then
    // 210. The height is taken as y0 - y1, which is positive only while y0 is the larger one.
    EXPECT_DOUBLE_EQ(region.width, 150.0);
    EXPECT_DOUBLE_EQ(region.height, 210.0);
    EXPECT_DOUBLE_EQ(region.zAngle, 0.25);
    EXPECT_EQ(region.yAngle, 0.0);
    EXPECT_EQ(region.xAngle, 0.0);
}

// The angles are passed in the order z, y, x, so the sixth argument is yAngle and the seventh
// xAngle.
FaceRegion region(double cx, double cy, double w, double h, double z, double y = 0.0, double x = 0.0) {
    FaceRegion r;
    r.centerX = cx;
    r.centerY = cy;
    r.width = w;
    r.height = h;
    r.zAngle = z;
    r.yAngle = y;
    r.xAngle = x;
    return r;
}

// Size and centre share a 5 % limit, and the centre is measured against the face's size. With a
// 100 x 120 region the centre may move 5 in x and 6 in y: (205, 306) is still, while x 206 or y
// 292.8 has moved. The same steps far from the origin give the same answers.
TEST(FaceRegionOps, KeepPreviousRegionTable) {
    const FaceRegion previous = region(200.0, 300.0, 100.0, 120.0, 0.5, 0.11, -0.07);
    // The roll counts as turned only when the change is large both in radians and relative to the
    // angle. From 0.5 to 0.6 is 0.1 and 20 %, so it turned; 2.0 to 2.06 is only 3 %, and 0.2 to
    // 0.16 is only 0.04, so both are still.
    struct Case {
        const char* name;
        FaceRegion previous;
        FaceRegion current;
        // True when the previous region must replace the current one. A NaN in the previous region
        // gives false, so that it cannot be carried on from frame to frame, while a NaN current
        // centre gives true and is replaced by the last good one.
        bool kept;
    };
    // Pose angles are not compared: a differing yAngle / xAngle shows whether a copy was made.
    const Case cases[] = {
        {"all within 5 %", previous, region(204.0, 295.0, 97.0, 124.0, 0.52), true},
        {"exactly 5 % is still", previous, region(205.0, 306.0, 105.0, 126.0, 0.5), true},
        {"width just over 5 %", previous, region(200.0, 300.0, 105.01, 120.0, 0.5), false},
        {"height 6 %", previous, region(200.0, 300.0, 100.0, 127.2, 0.5), false},
        // The centre moves against the face's size, wherever the face is in the frame.
        {"centre x 6 % of the width", previous, region(206.0, 300.0, 100.0, 120.0, 0.5), false},
        {"centre y 6 % of the height", previous, region(200.0, 292.8, 100.0, 120.0, 0.5), false},
        {"centre x 6 % of the width far from the frame's origin", region(1200.0, 300.0, 100.0, 120.0, 0.5),
         region(1206.0, 300.0, 100.0, 120.0, 0.5), false},
        {"centre y 6 % of the height far from the frame's origin", region(200.0, 900.0, 100.0, 120.0, 0.5),
         region(200.0, 907.2, 100.0, 120.0, 0.5), false},
        {"a pixel near the frame's origin is still", region(10.0, 12.0, 100.0, 120.0, 0.5, 0.3, 0.3),
         region(11.0, 11.0, 100.0, 120.0, 0.5), true},
        {"roll change large both ways", previous, region(200.0, 300.0, 100.0, 120.0, 0.6), false},
        {"roll 0.06 but 3 % of the angle", region(200.0, 300.0, 100.0, 120.0, 2.0),
         region(200.0, 300.0, 100.0, 120.0, 2.06), true},
        {"roll 20 % but only 0.04", region(200.0, 300.0, 100.0, 120.0, 0.2), region(200.0, 300.0, 100.0, 120.0, 0.16),
         true},
        {"roll measured against the larger signed angle", region(200.0, 300.0, 100.0, 120.0, -0.5),
         region(200.0, 300.0, 100.0, 120.0, -0.3), false},
        {"zero previous width counts as moved", region(200.0, 300.0, 0.0, 120.0, 0.5, 0.3, 0.3),
         region(200.0, 300.0, 0.0, 120.0, 0.5), false},
        {"zero previous height counts as moved", region(200.0, 300.0, 100.0, 0.0, 0.5, 0.3, 0.3),
         region(200.0, 300.0, 100.0, 0.0, 0.5), false},
        {"a centre on the frame's origin is a place like any other", region(0.0, 0.0, 100.0, 120.0, 0.5, 0.3, 0.3),
         region(0.0, 0.0, 100.0, 120.0, 0.5), true},
        {"roll from zero: zero denominator counts as turned", region(200.0, 300.0, 100.0, 120.0, 0.0, 0.3, 0.3),
         region(200.0, 300.0, 100.0, 120.0, -0.1), false},
        {"NaN previous size does not freeze the region", region(200.0, 300.0, kNaN, 120.0, 0.5),
         region(200.0, 300.0, 100.0, 120.0, 0.5), false},
        {"NaN previous roll does not freeze the region", region(200.0, 300.0, 100.0, 120.0, kNaN),
         region(200.0, 300.0, 100.0, 120.0, 0.5), false},
        {"NaN previous centre does not freeze the region", region(kNaN, 300.0, 100.0, 120.0, 0.5),
         region(200.0, 300.0, 100.0, 120.0, 0.5), false},
        {"NaN current centre takes the previous region", previous, region(kNaN, 300.0, 100.0, 120.0, 0.5), true},
    };
    for (const Case& c : cases) {
        // A copy, because the call writes into its argument and the row's own value is needed for
        // the comparison.
        FaceRegion current = c.current;
        keepPreviousRegion(&current, c.previous);
        if (c.kept) {
            EXPECT_TRUE(sameRegion(current, c.previous)) << c.name;  // pose angles included
        } else {
            // A moved region stays exactly as it was given; nothing is blended with the previous
            // one.
            EXPECT_TRUE(sameRegion(current, c.current)) << c.name;
        }
    }
}

// A mesh whose points span [x0, x1] x [y0, y1] with the outer eye corners at the given points.
std::unique_ptr<FaceLandmark> mesh(float x0, float y0, float x1, float y1, const float right[2], const float left[2]) {
    auto face = std::make_unique<FaceLandmark>();
    for (int i = 0; i < lumo::kFaceMeshPointCount; ++i) {
        // The two remainders spread the points over all four corners: i = 0 gives (x0, y0), 1
        // gives (x1, y1), 2 gives (x0, y1) and 3 gives (x1, y0).
        face->points[i][0] = (i % 2) ? x1 : x0;
        face->points[i][1] = (i % 3) ? y1 : y0;
    }
    // Set after the loop, which would otherwise overwrite them. The corners given have to lie
    // inside the span, or they would widen the bounding box the tests count on.
    face->points[130][0] = right[0];
    face->points[130][1] = right[1];
    face->points[359][0] = left[0];
    face->points[359][1] = left[1];
    return face;
}

TEST(FaceRegionOps, RegionFromLandmarks) {
    const int imageHeight = 640;
    const float right[2] = {150.0f, 300.0f};
    struct Case {
        const char* name;
        float left[2];
        // With height 640 the right corner's y of 300 becomes 340. A left corner at y 400 becomes
        // 240, so the slope is -100 over 100 and the roll -pi/4; at y 250 it becomes 390, 50 over
        // 100, hence atan(0.5).
        double zAngle;
    };
    // The roll is measured on imageHeight - y: a left corner at a larger frame y gives a
    // negative roll.
    const Case cases[] = {
        {"level eyes", {250.0f, 300.0f}, 0.0},
        {"left corner at larger y", {250.0f, 400.0f}, -kPi / 4},
        {"left corner at smaller y", {250.0f, 250.0f}, std::atan(0.5)},
    };
    for (const Case& c : cases) {
        auto face = mesh(100.0f, 200.0f, 300.0f, 500.0f, right, c.left);
        face->region = region(1.0, 1.0, 1.0, 1.0, 0.0);  // far away: not kept
        const FaceRegion r = regionFromLandmarks(*face, imageHeight);
        // The centre is the plain middle of the points, without the shift used for a detection
        // box. The 200 x 300 span grows by half to 300 x 450.
        EXPECT_DOUBLE_EQ(r.centerX, 200.0) << c.name;
        EXPECT_DOUBLE_EQ(r.centerY, 350.0) << c.name;
        EXPECT_DOUBLE_EQ(r.width, 300.0) << c.name;
        EXPECT_DOUBLE_EQ(r.height, 450.0) << c.name;
        EXPECT_NEAR(r.zAngle, c.zAngle, 1e-6) << c.name;
        EXPECT_EQ(r.yAngle, 0.0) << c.name;
        EXPECT_EQ(r.xAngle, 0.0) << c.name;
    }
}

TEST(FaceRegionOps, RegionFromLandmarksKeepsTheFacesOwnRegionWhenStill) {
    const float right[2] = {150.0f, 300.0f};
    const float left[2] = {250.0f, 300.0f};
    auto face = mesh(100.0f, 200.0f, 300.0f, 500.0f, right, left);
    // A fresh result would be centre (200, 350), size 300 x 450 and roll 0, within 5 % of this
    // region. The roll differs by only 0.01, which is small enough in radians. The pose angles are
    // not zero, so a recomputed region could not pass for the kept one.
    face->region = region(202.0, 352.0, 297.0, 455.0, 0.01, 0.2, -0.1);
    const FaceRegion r = regionFromLandmarks(*face, 640);
    EXPECT_TRUE(sameRegion(r, face->region));
}

}  // namespace
