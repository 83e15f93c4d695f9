// The face mesh interpreter on real GL with the generated test models. A test face is a green
// block filling one stride-16 cell of the detector input (the detector boxes that cell) with a
// red dot left of its centre: the dot is the ten-point model's right eye (the green its left
// eye, level with it) and the mesh model's centre, so the mesh follows the dot. The detection
// result handed in is marked before each call: detection ran exactly when the mark is gone.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ai/face/FaceMeshInterpreter.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "util/TimeUtil.h"

namespace {

using lumotest::Image;
using lumotest::kBlack;
using lumotest::kGreen;
using lumotest::kRed;

constexpr int kWorkSize = 320;
constexpr int kNotDetected = -7;  // the mark

struct Dot {
    int x, row;  // centre, image rows y down
};

Image blackFrame(int width, int height) {
    Image image(width, height);
    lumotest::fillRect(&image, 0, 0, width, height, kBlack);
    return image;
}

void drawDot(Image* image, Dot dot) { lumotest::fillRect(image, dot.x - 3, dot.row - 3, dot.x + 3, dot.row + 3, kRed); }

// A face on the 32 x 32 frame cell (column, row) of a 192 x 320 frame (the detector's cell of the
// same index), with its dot 8 pixels left of the cell's centre.
Dot drawFace(Image* image, int column, int row) {
    lumotest::fillRect(image, 32 * column, 32 * row, 32 * column + 32, 32 * row + 32, kGreen);
    Dot dot{32 * column + 8, 32 * row + 16};
    drawDot(image, dot);
    return dot;
}

// Mean of a face's mesh points in face pixels: the test mesh is centred on its dot.
void meshCentre(const lumo::FaceLandmark& face, double* x, double* y) {
    *x = *y = 0;
    for (const auto& point : face.points) {
        *x += point[0];
        *y += point[1];
    }
    *x /= lumo::kFaceMeshPointCount;
    *y /= lumo::kFaceMeshPointCount;
}

class FaceMeshInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        lumo::getService()->setSettings(lumo::LumoServiceSettings());
        lumo::setFixedTimeMs(50000.0);
        engine = std::make_unique<lumo::LumoEngine>();
        engine->setErrorListener(&errors);
        engine->init(kWorkSize, kWorkSize);
        context = engine->getContext();
        ASSERT_TRUE(context);
        std::vector<lumo::ModelSetting> models = lumotest::testFaceModelSettings();
        interpreter = std::make_unique<lumo::FaceMeshInterpreter>();
        ASSERT_TRUE(interpreter->init(context, models.data(), static_cast<int>(models.size())));
    }
    void TearDown() override {
        if (context) context->runOnThread([this] { interpreter.reset(); });
        context.reset();
        engine.reset();
        for (GLuint texture : textures) lumotest::deleteTexture(texture);
        lumo::clearFixedTimeMs();
    }

    // One invoke on `frame` at time `ms` on the render thread. `detected` says whether detection ran.
    int invoke(const Image& frame, double ms, lumo::FaceLandmarkResult* out, bool* detected) {
        GLuint id = lumotest::uploadTexture(frame);
        textures.push_back(id);
        lumo::LumoTexture image(static_cast<int>(id), frame.width, frame.height, 0);
        lumo::setFixedTimeMs(ms);
        detect.faceCount = kNotDetected;
        int rc = -9;
        context->runOnThread([&] {
            GLuint work = create2DTexture(nullptr, kWorkSize, kWorkSize, GL_RGBA);
            bind_fbo(work, static_cast<GLuint>(context->getFbo()));
            lumo::LumoTexture workTexture(static_cast<int>(work), kWorkSize, kWorkSize, 0);
            rc = interpreter->invoke(image, workTexture, &detect, out);
            glFinish();
            ::deleteTexture(static_cast<int>(work));
        });
        if (detected) *detected = detect.faceCount != kNotDetected;
        return rc;
    }

    void expectMeshOn(const lumo::FaceLandmark& face, Dot dot, int frameHeight) {
        double x = 0, y = 0;
        meshCentre(face, &x, &y);
        EXPECT_NEAR(x, dot.x, 1.0);
        EXPECT_NEAR(y, lumotest::faceYOfRow(dot.row, frameHeight), 1.0);
    }

    lumotest::HostContext host;
    lumotest::RecordingErrorListener errors;
    std::unique_ptr<lumo::LumoEngine> engine;
    std::shared_ptr<lumo::LumoContext> context;
    std::unique_ptr<lumo::FaceMeshInterpreter> interpreter;
    lumo::FaceDetectResult detect;
    std::vector<GLuint> textures;
};

TEST_F(FaceMeshInterpreterTest, FirstFrameDetectsThenTrackingFollowsTheMovingDot) {
    Image first = blackFrame(192, 320);
    Dot dot = drawFace(&first, 2, 4);
    lumo::FaceLandmarkResult out;
    bool detected = false;
    ASSERT_EQ(invoke(first, 50000, &out, &detected), 0);
    EXPECT_TRUE(detected);
    ASSERT_EQ(detect.faceCount, 1);
    ASSERT_EQ(out.faceCount, 1);
    EXPECT_GT(out.faces[0].score, 1.0f);
    expectMeshOn(out.faces[0], dot, 320);
    // The first crop is the detected box's region; the eyes are level, so it is hardly turned.
    const lumo::FaceRegion& region = out.faces[0].region;
    EXPECT_NEAR(region.centerX, 80, 0.5);
    EXPECT_NEAR(region.width, 48, 0.5);
    EXPECT_LT(std::fabs(region.zAngle), 0.05);
    // Head pose ratios from the mesh's depth values (the test mesh's z is the point index / 100).
    EXPECT_NEAR(region.yAngle, (3.59 - 1.30) / 90, 1e-5);
    EXPECT_NEAR(region.xAngle, (1.52 - 0.10) / 90, 1e-5);

    // The dot walks off the block; the clock stands still, so only tracking can follow it.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        Image frame = blackFrame(192, 320);
        lumotest::fillRect(&frame, 64, 128, 96, 160, kGreen);  // the block of cell (2, 4), without its dot
        dot = Dot{dot.x + 10, dot.row + 6};
        drawDot(&frame, dot);
        lumo::FaceLandmarkResult next;
        ASSERT_EQ(invoke(frame, 50000 + step * 100, &next, &detected), 0);
        EXPECT_FALSE(detected);
        ASSERT_EQ(next.faceCount, 1);
        expectMeshOn(next.faces[0], dot, 320);
    }
    EXPECT_TRUE(errors.errors().empty());
}

TEST_F(FaceMeshInterpreterTest, DetectsAgainOnlyAfterASecondAndKeepsTrackingWhenTheCountAgrees) {
    Image frame = blackFrame(192, 320);
    Dot dot = drawFace(&frame, 2, 4);
    struct Step {
        double ms;
        bool detects;
    };
    const Step steps[] = {{50000, true}, {50500, false}, {51000, false}, {51001, true}, {51500, false},
                          {52001, false}, {52002, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        lumo::FaceLandmarkResult out;
        bool detected = false;
        ASSERT_EQ(invoke(frame, step.ms, &out, &detected), 0);
        EXPECT_EQ(detected, step.detects);
        ASSERT_EQ(out.faceCount, 1);
        expectMeshOn(out.faces[0], dot, 320);
        // After the first frame the crop is made from the mesh, centred on the dot, also when
        // a periodic detection finds the one face again (its box is centred on the block).
        if (step.ms != 50000) {
            EXPECT_NEAR(out.faces[0].region.centerX, dot.x, 1.0);
        }
    }
}

TEST_F(FaceMeshInterpreterTest, LostFaceIsDroppedAndTheNextFrameDetects) {
    Image withFace = blackFrame(192, 320);
    Dot dot = drawFace(&withFace, 2, 4);
    Image withoutDot = blackFrame(192, 320);
    lumotest::fillRect(&withoutDot, 64, 128, 96, 160, kGreen);  // the block alone: the mesh scores -1
    struct Step {
        const Image* frame;
        bool detects;
        int faces;
    };
    const Step steps[] = {{&withFace, true, 1}, {&withoutDot, false, 0}, {&withoutDot, true, 0},
                          {&withFace, true, 1}, {&withFace, false, 1}};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        SCOPED_TRACE(i);
        lumo::FaceLandmarkResult out;
        bool detected = false;
        ASSERT_EQ(invoke(*steps[i].frame, 50000, &out, &detected), 0);  // the clock stands still
        EXPECT_EQ(detected, steps[i].detects);
        ASSERT_EQ(out.faceCount, steps[i].faces);
        if (out.faceCount == 1) expectMeshOn(out.faces[0], dot, 320);
    }
}

TEST_F(FaceMeshInterpreterTest, ResetMakesTheNextFrameDetect) {
    Image frame = blackFrame(192, 320);
    drawFace(&frame, 2, 4);
    lumo::FaceLandmarkResult out;
    bool detected = false;
    ASSERT_EQ(invoke(frame, 50000, &out, &detected), 0);
    ASSERT_TRUE(detected);
    ASSERT_EQ(invoke(frame, 50000, &out, &detected), 0);
    ASSERT_FALSE(detected);
    context->runOnThread([this] { interpreter->reset(); });
    ASSERT_EQ(invoke(frame, 50000, &out, &detected), 0);
    EXPECT_TRUE(detected);
    EXPECT_EQ(out.faceCount, 1);
}

TEST_F(FaceMeshInterpreterTest, AtMostTwoFacesAreKeptAndTracked) {
    Image frame = blackFrame(192, 320);
    const Dot dots[3] = {drawFace(&frame, 0, 1), drawFace(&frame, 4, 1), drawFace(&frame, 2, 7)};
    for (double ms : {50000.0, 50100.0}) {
        SCOPED_TRACE(ms);
        lumo::FaceLandmarkResult out;
        bool detected = false;
        ASSERT_EQ(invoke(frame, ms, &out, &detected), 0);
        EXPECT_EQ(detected, ms == 50000.0);
        EXPECT_EQ(detect.faceCount, detected ? 2 : kNotDetected);
        ASSERT_EQ(out.faceCount, 2);
        // Each mesh lies on one of the three dots, and not both on the same.
        int matched[2] = {-1, -1};
        for (int f = 0; f < 2; ++f) {
            double x = 0, y = 0;
            meshCentre(out.faces[f], &x, &y);
            for (int d = 0; d < 3; ++d) {
                if (std::fabs(x - dots[d].x) < 1.0 && std::fabs(y - lumotest::faceYOfRow(dots[d].row, 320)) < 1.0) {
                    matched[f] = d;
                }
            }
            EXPECT_GE(matched[f], 0) << "face " << f << " at " << x << "," << y;
        }
        EXPECT_NE(matched[0], matched[1]);
    }
}

// A landscape frame is detected on an upright copy (the frame transposed); the boxes come back
// in the frame's own pixels.
TEST_F(FaceMeshInterpreterTest, LandscapeFrameIsDetectedUprightAndMappedBack) {
    Image frame = blackFrame(320, 192);
    // Columns 128-160, rows 64-96: in the transposed copy (192 x 320) that is cell (2, 4).
    lumotest::fillRect(&frame, 128, 64, 160, 96, kGreen);
    const Dot dot{136, 80};
    drawDot(&frame, dot);
    for (double ms : {50000.0, 50100.0, 51200.0}) {
        SCOPED_TRACE(ms);
        lumo::FaceLandmarkResult out;
        bool detected = false;
        ASSERT_EQ(invoke(frame, ms, &out, &detected), 0);
        EXPECT_EQ(detected, ms != 50100.0);
        if (detected) {
            ASSERT_EQ(detect.faceCount, 1);
            const lumo::FaceDetectBox& box = detect.faces[0];
            EXPECT_NEAR(box.x0, 128, 1.0);
            EXPECT_NEAR(box.x1, 160, 1.0);
            EXPECT_NEAR(box.y0, lumotest::faceYOfRow(64, 192), 1.0);
            EXPECT_NEAR(box.y1, lumotest::faceYOfRow(96, 192), 1.0);
        }
        ASSERT_EQ(out.faceCount, 1);
        expectMeshOn(out.faces[0], dot, 192);
    }
}

// The real models on the sample portrait: found once, then tracked from the mesh with a face
// score well above the threshold, the mesh inside the face.
TEST_F(FaceMeshInterpreterTest, RealModelsTrackTheAstronautsFace) {
    std::string why;
    std::vector<lumo::ModelSetting> models = lumotest::realFaceModelSettings(&why);
    if (models.empty()) GTEST_SKIP() << why;
    // A context of its own: this one's engine cache holds the test models.
    lumo::LumoEngine realEngine;
    realEngine.init(512, 512);
    std::shared_ptr<lumo::LumoContext> realContext = realEngine.getContext();
    lumo::FaceMeshInterpreter real;
    ASSERT_TRUE(real.init(realContext, models.data(), static_cast<int>(models.size())));
    Image image = lumotest::loadPng(lumotest::astronautImagePath());
    GLuint id = lumotest::uploadTexture(image);
    textures.push_back(id);
    lumo::LumoTexture frame(static_cast<int>(id), image.width, image.height, 0);
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        lumo::FaceLandmarkResult out;
        detect.faceCount = kNotDetected;
        int rc = -9;
        realContext->runOnThread([&] {
            GLuint work = create2DTexture(nullptr, 512, 512, GL_RGBA);
            bind_fbo(work, static_cast<GLuint>(realContext->getFbo()));
            rc = real.invoke(frame, lumo::LumoTexture(static_cast<int>(work), 512, 512, 0), &detect, &out);
            glFinish();
            ::deleteTexture(static_cast<int>(work));
        });
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(detect.faceCount != kNotDetected, call == 0);
        ASSERT_EQ(out.faceCount, 1);
        EXPECT_GT(out.faces[0].score, 5.0f);
        int outside = 0;
        for (const auto& point : out.faces[0].points) {
            const double row = lumotest::rowOfFaceY(point[1], 512);
            if (point[0] < 140 || point[0] > 310 || row < 30 || row > 200) ++outside;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_LT(std::fabs(out.faces[0].region.zAngle), 0.2);
    }
}

}  // namespace
