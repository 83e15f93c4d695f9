#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ai/face/model/FaceModelGeometry.h"
#include "ai/face/model/FaceModelInput.h"
#include "ai/face/model/FaceRegionOps.h"

namespace {

using lumo::FaceDetectBox;
using lumo::FaceModelGeometry;

constexpr double kPi = 3.14159265358979323846;

FaceModelGeometry geometry(int imageWidth, int imageHeight, int detectWidth = 96, int detectHeight = 160) {
    FaceModelGeometry g;
    g.imageWidth = imageWidth;
    g.imageHeight = imageHeight;
    g.detectWidth = detectWidth;
    g.detectHeight = detectHeight;
    return g;
}

TEST(FaceModelGeometry, PointTransferTable) {
    struct Case {
        int imageWidth, imageHeight;
        float x, y;              // model coordinates
        float frameX, frameY;    // frame pixels
    };
    const Case cases[] = {
        // 0.5625 < 0.6: side bars, the picture spans model x 0.03125 .. 0.96875.
        {720, 1280, 0.5f, 0.5f, 360.0f, 640.0f},
        {720, 1280, 0.03125f, 0.0f, 0.0f, 1280.0f},
        {720, 1280, 0.96875f, 1.0f, 720.0f, 0.0f},
        // 0.75 > 0.6: bars above and below, the picture spans model y 0.1 .. 0.9.
        {480, 640, 0.5f, 0.5f, 240.0f, 320.0f},
        {480, 640, 0.0f, 0.1f, 0.0f, 640.0f},
        {480, 640, 1.0f, 0.9f, 480.0f, 0.0f},
        // Same aspect as the input: no bars.
        {960, 1600, 0.25f, 0.75f, 240.0f, 400.0f},
    };
    for (const Case& c : cases) {
        float xy[2] = {c.x, c.y};
        geometry(c.imageWidth, c.imageHeight).pointTransfer(xy);
        EXPECT_NEAR(xy[0], c.frameX, 1e-3) << c.imageWidth << "x" << c.imageHeight << " (" << c.x << ", " << c.y << ")";
        EXPECT_NEAR(xy[1], c.frameY, 1e-3) << c.imageWidth << "x" << c.imageHeight << " (" << c.x << ", " << c.y << ")";
    }
}

TEST(FaceModelGeometry, LetterboxAndPointTransferAgree) {
    struct Case {
        int imageWidth, imageHeight;
        int x, y, width, height;
    };
    const Case cases[] = {
        {720, 1280, 3, 0, 90, 160},
        {480, 640, 0, 16, 96, 128},
        {1280, 720, 0, 53, 96, 54},  // landscape: 96 / (16 / 9) = 54, (160 - 54) / 2 = 53
    };
    for (const Case& c : cases) {
        const FaceModelGeometry g = geometry(c.imageWidth, c.imageHeight);
        const lumo::LumoRectangle rect = g.letterboxViewport();
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
        // The rectangle's corners (in model coordinates, y down) land on the frame's corners.
        float first[2] = {float(rect.x) / 96, float(rect.y) / 160};
        float second[2] = {float(rect.x + rect.width) / 96, float(rect.y + rect.height) / 160};
        g.pointTransfer(first);
        g.pointTransfer(second);
        const float tolerance = 0.01f * float(c.imageWidth);  // within the integer truncation
        EXPECT_NEAR(first[0], 0.0f, tolerance);
        EXPECT_NEAR(first[1], float(c.imageHeight), tolerance);
        EXPECT_NEAR(second[0], float(c.imageWidth), tolerance);
        EXPECT_NEAR(second[1], 0.0f, tolerance);
    }
}

TEST(FaceModelGeometry, NonPositiveSizesGiveNoViewportAndNoTrap) {
    const FaceModelGeometry sizes[] = {geometry(0, 0), geometry(480, 0), geometry(0, 640), geometry(480, 640, 0, 0),
                                       geometry(-480, 640)};
    for (const FaceModelGeometry& g : sizes) {
        const lumo::LumoRectangle rect = g.letterboxViewport();
        EXPECT_EQ(rect.width, 0);
        EXPECT_EQ(rect.height, 0);
        float xy[2] = {0.5f, 0.5f};
        g.pointTransfer(xy);  // float arithmetic only: any value, but no integer division
    }
}

TEST(FaceModelGeometry, RecountMapsCornersAndAllKeyPoints) {
    FaceDetectBox box;
    box.x0 = 0.25f;
    box.y0 = 0.25f;
    box.x1 = 0.75f;
    box.y1 = 0.75f;
    for (int j = 0; j < 6; ++j) {
        box.keyPoints[j][0] = 0.5f;
        box.keyPoints[j][1] = 0.5f;
    }
    geometry(480, 640).recount(&box);
    EXPECT_NEAR(box.x0, 120.0f, 1e-3);
    EXPECT_NEAR(box.y0, 520.0f, 1e-3);  // (1 - (0.25 - 0.1) * 1.25) * 640
    EXPECT_NEAR(box.x1, 360.0f, 1e-3);
    EXPECT_NEAR(box.y1, 120.0f, 1e-3);
    for (int j = 0; j < 6; ++j) {
        EXPECT_NEAR(box.keyPoints[j][0], 240.0f, 1e-3) << "key point " << j;
        EXPECT_NEAR(box.keyPoints[j][1], 320.0f, 1e-3) << "key point " << j;
    }
}

// The upright copies of a 320 x 192 frame are 192 x 320, the frame transposed about either
// diagonal. A face the detector sees upright there lies on its side in the frame: its box, all
// its key points and its roll come back in the frame's pixels, and the roll levels its mesh crop.
TEST(FaceModelGeometry, TurnedCopyBoxComesBackInFramePixels) {
    const int copyWidth = 192, copyHeight = 320, frameWidth = 320, frameHeight = 192;
    const float copyPoints[6][2] = {{80, 220}, {120, 220}, {100, 200}, {100, 170}, {62, 215}, {100, 200}};
    struct Case {
        const char* name;
        lumo::TurnedCopy turn;
        float x0, y0, x1, y1;                      // the box in the frame
        std::function<void(const float*, float*)> toFrame;  // a copy point in the frame
        float roll;
    };
    const Case cases[] = {
        // Copy (x, y) is frame (320 - y, 192 - x): the first corner stays first. Right eye
        // (100, 72) below the left eye (100, 112): the top of the head to the left.
        {"head left", lumo::TurnedCopy::HeadLeftUp, 70, 132, 170, 52,
         [&](const float* c, float* f) { f[0] = frameWidth - c[1], f[1] = frameHeight - c[0]; }, float(-kPi / 2)},
        // Copy (x, y) is frame (y, x): the corners trade. Right eye (220, 120) above the left
        // eye (220, 80): the top of the head to the right.
        {"head right", lumo::TurnedCopy::HeadRightUp, 150, 140, 250, 60,
         [](const float* c, float* f) { f[0] = c[1], f[1] = c[0]; }, float(kPi / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaceDetectBox box;
        box.x0 = 60.0f, box.y0 = 250.0f, box.x1 = 140.0f, box.y1 = 150.0f;  // 80 wide, 100 high
        for (int j = 0; j < 6; ++j) box.keyPoints[j][0] = copyPoints[j][0], box.keyPoints[j][1] = copyPoints[j][1];
        box.rollAngle = 0.0f;  // level in the copy
        FaceModelGeometry::mapFromTurnedCopy(&box, copyWidth, copyHeight, c.turn);

        // Width and height trade.
        EXPECT_FLOAT_EQ(box.x0, c.x0);
        EXPECT_FLOAT_EQ(box.y0, c.y0);
        EXPECT_FLOAT_EQ(box.x1, c.x1);
        EXPECT_FLOAT_EQ(box.y1, c.y1);
        // The copy mirrors, so its image-left eye is the face's left eye: the eyes trade slots.
        const int from[6] = {1, 0, 2, 3, 4, 5};
        for (int j = 0; j < 6; ++j) {
            float expected[2];
            c.toFrame(copyPoints[from[j]], expected);
            EXPECT_FLOAT_EQ(box.keyPoints[j][0], expected[0]) << "key point " << j;
            EXPECT_FLOAT_EQ(box.keyPoints[j][1], expected[1]) << "key point " << j;
        }
        EXPECT_NEAR(box.rollAngle, c.roll, 1e-6);

        lumo::FaceRegion region = lumo::face::regionFromDetection(box);
        float tex[8];
        lumo::face::meshCropTexCoords(region, frameWidth, frameHeight, tex);
        // Crop coordinates of a frame point: invert the affine map of the strip's texture coordinates.
        auto toCrop = [&](const float* p, double* u, double* v) {
            const double s = p[0] / frameWidth - tex[0], t = (1.0 - p[1] / frameHeight) - tex[1];
            const double ax = tex[4] - tex[0], ay = tex[5] - tex[1], bx = tex[2] - tex[0], by = tex[3] - tex[1];
            const double det = ax * by - ay * bx;
            *u = (s * by - t * bx) / det;
            *v = (ax * t - ay * s) / det;
        };
        double ur, vr, ul, vl, um, vm;
        toCrop(box.keyPoints[0], &ur, &vr);
        toCrop(box.keyPoints[1], &ul, &vl);
        toCrop(box.keyPoints[3], &um, &vm);
        EXPECT_NEAR(vr, vl, 1e-5);  // level in the mesh input
        EXPECT_LT(ur, ul);          // right eye on the image left
        EXPECT_GT(vm, vr);          // mouth below the eyes
    }
}

TEST(FaceModelGeometry, RollAngleOfKnownEyePositions) {
    // a = left eye, b = right eye, y down.
    struct Case {
        float ax, ay, bx, by;
        double angle;
    };
    const Case cases[] = {
        {0.6f, 0.4f, 0.4f, 0.4f, 0.0},           // level
        {0.6f, 0.6f, 0.4f, 0.4f, kPi / 4},       // left eye lower
        {0.6f, 0.2f, 0.4f, 0.4f, -kPi / 4},      // left eye higher
        {0.4f, 0.6f, 0.4f, 0.4f, kPi / 2},       // straight below
        {0.6f, 0.45f, 0.4f, 0.4f, std::atan(0.25)},
        {0.4f, 0.5f, 0.6f, 0.4f, kPi - std::atan(0.5)},  // eyes swapped: turned over
        {200.0f, 100.0f, 100.0f, 200.0f, -kPi / 4},      // pixel scale
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FaceModelGeometry::computeRollAngle(c.ax, c.ay, c.bx, c.by), c.angle, 1e-6)
            << "(" << c.ax << ", " << c.ay << ") from (" << c.bx << ", " << c.by << ")";
    }
    // A level pair read right to left is at the open end: -pi, not +pi.
    const float reversed = FaceModelGeometry::computeRollAngle(0.4f, 0.4f, 0.6f, 0.4f);
    EXPECT_NEAR(reversed, -kPi, 1e-6);
    EXPECT_LT(reversed, 0.0f);
}

TEST(FaceModelGeometry, RotationXIsADepthRatio) {
    EXPECT_DOUBLE_EQ(FaceModelGeometry::computeRotationX(10.0f, 1.0f), 0.1);
    EXPECT_DOUBLE_EQ(FaceModelGeometry::computeRotationX(-4.5f, 0.0f), -0.05);
}

}  // namespace
