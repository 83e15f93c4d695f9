#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceLandmarkDecoder.h"
#include "ai/face/model/FaceModelInput.h"
#include "ai/face/model/FaceRegionOps.h"

namespace {

using lumo::FaceLandmark;
using lumo::FaceRegion;
using namespace lumo::face;

constexpr double kPi = 3.14159265358979323846;

FaceRegion region(double cx, double cy, double w, double h, double z) {
    FaceRegion r;
    r.centerX = cx;
    r.centerY = cy;
    r.width = w;
    r.height = h;
    r.zAngle = z;
    return r;
}

// A crop drawn with texture coordinates `tex` (strip order) is an affine map from the model
// input, u across (0 at the quad's -x edge) and v down the rows (0 at read-back row 0), to the
// frame. These go both ways, in frame pixels.
struct CropMap {
    const float* tex;
    int imageWidth, imageHeight;

    void toFrame(double u, double v, double* x, double* y) const {
        const double s = tex[0] + u * (tex[4] - tex[0]) + v * (tex[2] - tex[0]);
        const double t = tex[1] + u * (tex[5] - tex[1]) + v * (tex[3] - tex[1]);
        *x = s * imageWidth;
        *y = (1.0 - t) * imageHeight;
    }
    void toCrop(double x, double y, double* u, double* v) const {
        const double s = x / imageWidth - tex[0], t = (1.0 - y / imageHeight) - tex[1];
        const double ax = tex[4] - tex[0], ay = tex[5] - tex[1];  // u axis
        const double bx = tex[2] - tex[0], by = tex[3] - tex[1];  // v axis
        const double det = ax * by - ay * bx;
        *u = (s * by - t * bx) / det;
        *v = (ax * t - ay * s) / det;
    }
};

TEST(FaceModelInput, UnrolledRegionGivesTheSameCropInBothModels) {
    const FaceRegion r = region(200.0, 300.0, 100.0, 60.0, 0.0);
    float mesh[8], tenPoint[8];
    meshCropTexCoords(r, 400, 800, mesh);
    landmark10outCropTexCoords(r, 400, 800, tenPoint);
    // Left 150 / 400, right 250 / 400; texture rows (800 - 300 -+ 30) / 800. Row 0 at the
    // region's larger frame y (330), texture coordinate 470 / 800.
    const float expected[8] = {0.375f, 0.5875f, 0.375f, 0.6625f, 0.625f, 0.5875f, 0.625f, 0.6625f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(mesh[i], expected[i], 1e-6) << "mesh " << i;
        EXPECT_NEAR(tenPoint[i], expected[i], 1e-6) << "ten-point " << i;
    }
}

TEST(FaceModelInput, MeshCropLevelsARolledFace) {
    // Outer eye corners of a rolled face, frame pixels; the tracking roll of these corners is
    // the roll the crop is turned by.
    struct Case {
        float right[2];
        float left[2];
    };
    const Case cases[] = {
        {{150.0f, 300.0f}, {250.0f, 400.0f}},
        {{150.0f, 300.0f}, {250.0f, 250.0f}},
        {{180.0f, 420.0f}, {260.0f, 330.0f}},
    };
    const int imageWidth = 480, imageHeight = 640;
    for (const Case& c : cases) {
        auto face = std::make_unique<FaceLandmark>();
        for (auto& p : face->points) {
            p[0] = 200.0f;
            p[1] = 350.0f;
        }
        face->points[0][0] = 100.0f, face->points[0][1] = 250.0f;  // extent 100..300 x 250..450
        face->points[1][0] = 300.0f, face->points[1][1] = 450.0f;
        face->points[130][0] = c.right[0], face->points[130][1] = c.right[1];
        face->points[359][0] = c.left[0], face->points[359][1] = c.left[1];
        const FaceRegion r = regionFromLandmarks(*face, imageHeight);

        float tex[8];
        meshCropTexCoords(r, imageWidth, imageHeight, tex);
        const CropMap map{tex, imageWidth, imageHeight};
        double ur, vr, ul, vl;
        map.toCrop(c.right[0], c.right[1], &ur, &vr);
        map.toCrop(c.left[0], c.left[1], &ul, &vl);
        EXPECT_NEAR(vr, vl, 1e-5) << "roll " << r.zAngle;  // level in the model input
        EXPECT_LT(ur, ul) << "roll " << r.zAngle;          // right eye on the image left
    }
}

TEST(FaceModelInput, NearestQuarterTurn) {
    struct Case {
        double angle, turn;
    };
    const Case cases[] = {
        {0.0, 0.0},        {0.7, 0.0},         {-0.78, 0.0},        {0.8, kPi / 2},   {2.3, kPi / 2},
        {-0.8, -kPi / 2},  {-2.3, -kPi / 2},   {2.4, -kPi},         {-3.1, -kPi},     {kPi, -kPi},
        {2 * kPi + 0.1, 0.0}, {-2 * kPi - 1.6, -kPi / 2}, {std::nan(""), 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(nearestQuarterTurn(c.angle), c.turn) << c.angle;

    // The two nearest: the nearer, then its neighbour on the angle's side.
    struct Pair {
        double angle, first, second;
    };
    const Pair pairs[] = {
        {0.1, 0.0, kPi / 2},     {-0.1, 0.0, -kPi / 2},   {-0.83, -kPi / 2, 0.0}, {1.2, kPi / 2, 0.0},
        {2.0, kPi / 2, -kPi},    {3.0, -kPi, kPi / 2},    {-3.0, -kPi, -kPi / 2},
    };
    for (const Pair& p : pairs) {
        double turns[2] = {9, 9};
        nearestQuarterTurns(p.angle, turns);
        EXPECT_NEAR(turns[0], p.first, 1e-12) << p.angle;
        EXPECT_NEAR(turns[1], p.second, 1e-12) << p.angle;
    }
}

TEST(FaceModelInput, TenPointCropAndDecodingAgree) {
    // Within 45 degrees of upright the roll does not turn the crop; beyond, the crop is turned by
    // the nearest quarter, exactly as the mesh crop of that quarter.
    const double rolls[] = {0.7, 1.4, -1.9, -2.9};
    for (double roll : rolls) {
        SCOPED_TRACE(roll);
        const FaceRegion r = region(200.0, 350.0, 200.0, 160.0, roll);
        const int imageWidth = 480, imageHeight = 640;
        float tex[8];
        landmark10outCropTexCoords(r, imageWidth, imageHeight, tex);
        float quarter[8];
        meshCropTexCoords(region(200.0, 350.0, 200.0, 160.0, nearestQuarterTurn(roll)), imageWidth, imageHeight,
                          quarter);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(tex[i], quarter[i], 1e-6) << i;
        const CropMap map{tex, imageWidth, imageHeight};

        const double uv[4][2] = {{0.0, 0.0}, {1.0, 1.0}, {0.25, 0.75}, {0.5, 0.5}};
        std::vector<float> values(20, 0.0f);
        for (int i = 0; i < 4; ++i) {
            values[2 * i] = float(uv[i][0]);
            values[2 * i + 1] = float(uv[i][1]);
        }
        auto out = std::make_unique<FaceLandmark>();
        out->points[0][2] = 7.0f;
        double measured = 0.0;
        ASSERT_TRUE(decodeLandmark10out(values.data(), values.size(), r, out.get(), &measured));
        for (int i = 0; i < 4; ++i) {
            double x, y;
            map.toFrame(uv[i][0], uv[i][1], &x, &y);
            EXPECT_NEAR(out->points[i][0], x, 1e-3) << "point " << i;
            EXPECT_NEAR(out->points[i][1], y, 1e-3) << "point " << i;
        }
        EXPECT_EQ(out->points[0][2], 7.0f);  // z is the caller's
        if (roll == 0.7) {
            EXPECT_FLOAT_EQ(out->points[0][0], 100.0f);  // u = 0: left edge
            EXPECT_FLOAT_EQ(out->points[0][1], 430.0f);  // v = 0: centerY + height / 2
        }
    }
}

TEST(FaceModelInput, TenPointRollMatchesTheTrackingRoll) {
    // The same eyes seen through the ten-point crop give the roll that tracking measures on the
    // mesh, so a face keeps its crop orientation from the detection frame to the next: upright,
    // and through a crop turned a quarter or a half for a face found lying on its side or
    // upside down.
    const int imageWidth = 480, imageHeight = 640;
    const float eyes[][2][2] = {
        {{150.0f, 300.0f}, {250.0f, 400.0f}},
        {{150.0f, 300.0f}, {250.0f, 250.0f}},
        {{150.0f, 350.0f}, {250.0f, 350.0f}},
        {{200.0f, 280.0f}, {190.0f, 420.0f}},  // on its side, right eye below
        {{200.0f, 420.0f}, {210.0f, 280.0f}},  // on its side, right eye above
        {{250.0f, 340.0f}, {150.0f, 360.0f}},  // upside down
    };
    for (double detectorRoll : {0.0, 1.5, -1.6, -3.0}) {
        SCOPED_TRACE(detectorRoll);
        const FaceRegion r = region(200.0, 350.0, 200.0, 200.0, detectorRoll);
        float tex[8];
        landmark10outCropTexCoords(r, imageWidth, imageHeight, tex);
        const CropMap map{tex, imageWidth, imageHeight};
        for (const auto& pair : eyes) {
            std::vector<float> values(20, 0.5f);
            double u, v;
            map.toCrop(pair[0][0], pair[0][1], &u, &v);  // point 0: right eye
            values[0] = float(u), values[1] = float(v);
            map.toCrop(pair[1][0], pair[1][1], &u, &v);  // point 1: left eye
            values[2] = float(u), values[3] = float(v);
            auto out = std::make_unique<FaceLandmark>();
            double roll = 99.0;
            ASSERT_TRUE(decodeLandmark10out(values.data(), values.size(), r, out.get(), &roll));

            auto mesh = std::make_unique<FaceLandmark>();
            mesh->points[130][0] = pair[0][0], mesh->points[130][1] = pair[0][1];
            mesh->points[359][0] = pair[1][0], mesh->points[359][1] = pair[1][1];
            const FaceRegion tracked = regionFromLandmarks(*mesh, imageHeight);
            EXPECT_NEAR(roll, tracked.zAngle, 1e-5) << "eyes " << pair[0][0] << "," << pair[0][1];
            EXPECT_GE(roll, -kPi);
            EXPECT_LT(roll, kPi);
            EXPECT_NEAR(out->points[1][0], pair[1][0], 1e-3);
            EXPECT_NEAR(out->points[1][1], pair[1][1], 1e-3);
        }
    }
}

TEST(FaceModelInput, MeshQuadIsTheInputCornerOfTheDrawingArea) {
    float quad[8];
    meshCropQuad(192, 192, quad);
    const float expected[8] = {-1.0f, -1.0f, -1.0f, -0.36f, -0.36f, -1.0f, -0.36f, -0.36f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(quad[i], expected[i], 1e-6) << i;
    meshCropQuad(600, 300, quad);
    EXPECT_FLOAT_EQ(quad[4], 1.0f);
    EXPECT_FLOAT_EQ(quad[3], 0.0f);
}

TEST(FaceModelInput, InputMustFitItsDrawingArea) {
    struct Case {
        int width, height, area;
        bool fits;
    };
    const Case cases[] = {
        {192, 192, kLandmarkDrawArea, true},  {600, 600, kLandmarkDrawArea, true},
        {601, 100, kLandmarkDrawArea, false}, {64, 64, kLandmark10outDrawArea, true},
        {64, 65, kLandmark10outDrawArea, false}, {0, 64, kLandmark10outDrawArea, false},
        {-1, 64, kLandmark10outDrawArea, false},
    };
    for (const Case& c : cases) EXPECT_EQ(modelInputFits(c.width, c.height, c.area), c.fits) << c.width << "x" << c.height;
}

TEST(FaceModelInput, Normalisation) {
    const uint8_t rgba[8] = {0, 255, 128, 9, 127, 64, 192, 255};
    float detect[6], landmark[6];
    normalizeDetectPixels(rgba, 2, detect);
    normalizeLandmarkPixels(rgba, 2, landmark);
    const float wantDetect[6] = {-1.0f, 1.0f, 0.5f / 127.5f, -0.5f / 127.5f, -63.5f / 127.5f, 64.5f / 127.5f};
    const float wantLandmark[6] = {-1.0f, 0.9921875f, 0.0f, -0.0078125f, -0.5f, 0.5f};  // alpha dropped
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(detect[i], wantDetect[i]) << i;
        EXPECT_FLOAT_EQ(landmark[i], wantLandmark[i]) << i;
    }
}

TEST(FaceLandmarkDecoder, MeshPointsAreNormalisedOverTheInput) {
    std::vector<float> points(468 * 3);
    for (int i = 0; i < 468; ++i) {
        points[3 * i] = 96.0f;
        points[3 * i + 1] = float(i % 193);
        points[3 * i + 2] = -0.01f * i;
    }
    const std::vector<float> score = {2.5f, 9.0f};
    auto out = std::make_unique<FaceLandmark>();
    ASSERT_TRUE(decodeMeshLandmarks(points.data(), points.size(), score.data(), score.size(), 192, 192, out.get()));
    EXPECT_EQ(out->score, 2.5f);
    EXPECT_FLOAT_EQ(out->points[0][0], 0.5f);
    EXPECT_FLOAT_EQ(out->points[192][1], 1.0f);
    EXPECT_FLOAT_EQ(out->points[467][1], float(467 % 193) / 192);
    EXPECT_FLOAT_EQ(out->points[467][2], -4.67f);
}

TEST(FaceLandmarkDecoder, ShortOutputsAreRefusedUntouched) {
    std::vector<float> points(468 * 3 - 1, 1.0f);
    std::vector<float> tenPoint(19, 0.5f);
    const float score = 3.0f;
    auto out = std::make_unique<FaceLandmark>();
    out->score = -5.0f;
    EXPECT_FALSE(decodeMeshLandmarks(points.data(), points.size(), &score, 1, 192, 192, out.get()));
    points.push_back(1.0f);
    EXPECT_FALSE(decodeMeshLandmarks(points.data(), points.size(), &score, 0, 192, 192, out.get()));
    EXPECT_FALSE(decodeMeshLandmarks(points.data(), points.size(), &score, 1, 0, 192, out.get()));
    double roll = 4.0;
    EXPECT_FALSE(decodeLandmark10out(tenPoint.data(), tenPoint.size(), region(1, 1, 1, 1, 0), out.get(), &roll));
    EXPECT_EQ(out->score, -5.0f);
    EXPECT_EQ(out->points[0][0], 0.0f);
    EXPECT_EQ(roll, 4.0);
}

TEST(FaceLandmarkDecoder, TenPointRollUsesTheRawValues) {
    struct Case {
        float u0, v0, u1, v1;
        double roll;
    };
    const Case cases[] = {
        {0.3f, 0.4f, 0.7f, 0.4f, 0.0},
        {0.3f, 0.3f, 0.7f, 0.7f, kPi / 4},
        {0.3f, 0.5f, 0.7f, 0.3f, -std::atan(0.5)},
    };
    for (const Case& c : cases) {
        std::vector<float> values(20, 0.5f);
        values[0] = c.u0, values[1] = c.v0, values[2] = c.u1, values[3] = c.v1;
        auto out = std::make_unique<FaceLandmark>();
        double roll = 0.0;
        // The region's size does not enter the roll.
        ASSERT_TRUE(decodeLandmark10out(values.data(), values.size(), region(100, 100, 300, 50, 0), out.get(), &roll));
        EXPECT_NEAR(roll, c.roll, 1e-6);
    }
}

}  // namespace
