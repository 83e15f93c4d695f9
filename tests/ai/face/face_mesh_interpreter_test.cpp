// The face mesh interpreter on real GL with the generated test models. A test face is a green
// block filling one stride-16 cell of the detector input (the detector boxes that cell) with a
// red dot left of its centre: the dot is the ten-point model's right eye (the green its left
// eye, level with it) and the mesh model's centre, so the mesh follows the dot. The detection
// result handed in is marked before each call: detection ran exactly when the mark is gone.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/face/FaceMeshInterpreter.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/LogCapture.h"
#include "util/TimeUtil.h"

namespace {

using lumotest::Image;
using lumotest::kBlack;
using lumotest::kGreen;
using lumotest::kRed;

constexpr int kWorkSize = 320;
constexpr double kPi = 3.14159265358979323846;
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

// The sizes the detector ran on, in order, from the interpreter's log lines.
std::vector<std::string> detectorRuns(const lumotest::LogCapture& log) {
    const std::string prefix = "FaceMeshInterpreter: detect on ";
    std::vector<std::string> runs;
    for (const auto& record : log.records()) {
        const size_t at = record.message.find(prefix);
        if (at != std::string::npos) runs.push_back(record.message.substr(at + prefix.size()));
    }
    return runs;
}

// One invoke of `interpreter` on `image`, on the render thread of `context`, over a work texture of
// workWidth x workHeight bound as the face mesh filter binds its output. `workBoundAfter`, when
// given, says whether the frame buffer still draws into that work texture afterwards.
int invokeOnRenderThread(lumo::LumoContext& context, lumo::FaceMeshInterpreter& interpreter,
                         const lumo::LumoTexture& image, int workWidth, int workHeight, lumo::FaceDetectResult* detect,
                         lumo::FaceLandmarkResult* out, bool* workBoundAfter = nullptr) {
    int rc = -9;
    context.runOnThread([&] {
        GLuint work = create2DTexture(nullptr, workWidth, workHeight, GL_RGBA);
        bind_fbo(work, static_cast<GLuint>(context.getFbo()));
        rc = interpreter.invoke(image, lumo::LumoTexture(static_cast<int>(work), workWidth, workHeight, 0), detect, out);
        glFinish();
        if (workBoundAfter) {
            GLint attached = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
            *workBoundAfter = static_cast<GLuint>(attached) == work;
        }
        ::deleteTexture(static_cast<int>(work));
    });
    return rc;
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

    // One invoke on `frame` at time `ms`, over a work texture of workWidth x workHeight (see
    // invokeOnRenderThread). `detected` says whether detection ran.
    int invoke(const Image& frame, double ms, lumo::FaceLandmarkResult* out, bool* detected,
               int workWidth = kWorkSize, int workHeight = kWorkSize, bool* workBoundAfter = nullptr) {
        GLuint id = lumotest::uploadTexture(frame);
        textures.push_back(id);
        lumo::LumoTexture image(static_cast<int>(id), frame.width, frame.height, 0);
        lumo::setFixedTimeMs(ms);
        detect.faceCount = kNotDetected;
        const int rc =
            invokeOnRenderThread(*context, *interpreter, image, workWidth, workHeight, &detect, out, workBoundAfter);
        if (detected) *detected = detect.faceCount != kNotDetected;
        return rc;
    }

    // The one detected face of a 320 x 192 frame is the block at columns 128-160, rows 64-96,
    // lying on its side: the eyes on `eyeColumn`, at the given rows, and the roll.
    void expectSidewaysBoxOnTheBlock(int eyeColumn, int rightEyeRow, int leftEyeRow, double roll) {
        ASSERT_EQ(detect.faceCount, 1);
        const lumo::FaceDetectBox& box = detect.faces[0];
        EXPECT_NEAR(box.x0, 128, 1.0);
        EXPECT_NEAR(box.x1, 160, 1.0);
        EXPECT_NEAR(box.y0, lumotest::faceYOfRow(64, 192), 1.0);
        EXPECT_NEAR(box.y1, lumotest::faceYOfRow(96, 192), 1.0);
        EXPECT_NEAR(box.keyPoints[0][0], eyeColumn, 1.0);
        EXPECT_NEAR(box.keyPoints[0][1], lumotest::faceYOfRow(rightEyeRow, 192), 1.0);
        EXPECT_NEAR(box.keyPoints[1][0], eyeColumn, 1.0);
        EXPECT_NEAR(box.keyPoints[1][1], lumotest::faceYOfRow(leftEyeRow, 192), 1.0);
        EXPECT_NEAR(box.rollAngle, roll, 1e-3);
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

// A landscape frame is detected on an upright copy (the frame transposed); the boxes and key
// points come back in the frame's own pixels. The test detector reports level eyes on the copy,
// which is a face on its side in the frame: the ten-point crop is turned a quarter, and the
// ten-point model then finds the dot and the block level, so the mesh crop is level too.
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
        if (ms == 50000.0) {
            // The copy's eyes (a quarter of the cell left and right of its centre, a quarter
            // above it) come back on column 136, right eye below the left.
            expectSidewaysBoxOnTheBlock(136, 88, 72, -kPi / 2);
        } else if (detected) {
            // The face is level in the frame, so a second later the frame's parts are looked at
            // for another face: the ones that show this face show it as one.
            EXPECT_EQ(detect.faceCount, 1);
        }
        ASSERT_EQ(out.faceCount, 1);
        expectMeshOn(out.faces[0], dot, 192);
        EXPECT_LT(std::fabs(out.faces[0].region.zAngle), 0.1);
    }
}

// A sensor-oriented landscape buffer may hold its face with the top of the head to the right,
// which the first upright copy shows upside down. After a detection that found no face the copy
// is turned the other way: the face is found upright there and mapped back, and later detections
// keep that turn.
TEST_F(FaceMeshInterpreterTest, LandscapeFrameWithoutAFaceTurnsTheNextCopyTheOtherWay) {
    Image frame = blackFrame(320, 192);
    // Columns 128-160, rows 64-96: in the copy turned the other way (192 x 320) that is cell (3, 5).
    lumotest::fillRect(&frame, 128, 64, 160, 96, kGreen);
    const Dot dot{152, 80};
    drawDot(&frame, dot);
    struct Step {
        const char* name;
        Image frame;
        double ms;
        std::vector<std::string> runs;  // the sizes detected on, in order
        int faces;
    };
    const Step steps[] = {
        {"no face: both runs find nothing", blackFrame(320, 192), 50000.0, {"192 x 320", "320 x 192"}, 0},
        {"the face, on the copy turned the other way", frame, 50100.0, {"192 x 320"}, 1},
        {"tracked", frame, 50200.0, {}, 1},
        {"detected again a second later, on the same turn", frame, 51300.0, {"192 x 320"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        lumotest::LogCapture log;
        lumo::FaceLandmarkResult out;
        bool detected = false;
        ASSERT_EQ(invoke(step.frame, step.ms, &out, &detected), 0);
        const std::vector<std::string> runs = detectorRuns(log);
        EXPECT_EQ(runs, step.runs);
        ASSERT_EQ(out.faceCount, step.faces);
        if (step.faces == 0) continue;
        if (detected) {
            // The copy's eyes come back on column 152, right eye above the left.
            expectSidewaysBoxOnTheBlock(152, 72, 88, kPi / 2);
        }
        expectMeshOn(out.faces[0], dot, 192);
    }
}

// An upright face too small for the detector in a whole landscape frame: after a detection
// without a face the detector looks at a part of the frame, as high as the frame and as wide as
// the detector's input shape allows (115 x 192 of 320 x 192), every other time: the middle, then
// the left and the right end. The box comes back in the frame's pixels, rows as they are.
TEST_F(FaceMeshInterpreterTest, LandscapeFrameWithoutAFaceLooksAtItsPartsInTurn) {
    struct Case {
        const char* name;
        float partLeft;  // the frame column where the part that shows the face begins
        int foundOn;     // the frame the face is found on
    };
    const Case cases[] = {
        {"in the middle", 102.5f, 1},
        {"at the left end", 0.0f, 3},
        {"at the right end", 205.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context->runOnThread([this] { interpreter->reset(); });
        // Just covers one 16 x 16 cell of the detector's input of the part (input columns 32-48,
        // rows 80-96: part columns 38.3-57.5, frame rows 96-115.2), too small for any cell of the
        // whole frame, a copy or another part.
        Image frame = blackFrame(320, 192);
        const int left = static_cast<int>(c.partLeft) + 36;
        lumotest::fillRect(&frame, left, 94, left + 24, 118, kGreen);
        const Dot dot{left + 6, 106};
        drawDot(&frame, dot);
        for (int i = 0; i <= c.foundOn; ++i) {
            SCOPED_TRACE(i);
            lumotest::LogCapture log;
            lumo::FaceLandmarkResult out;
            bool detected = false;
            ASSERT_EQ(invoke(frame, 50000 + 100 * i, &out, &detected), 0);
            ASSERT_TRUE(detected);
            const std::vector<std::string> runs = detectorRuns(log);
            EXPECT_EQ(runs, (std::vector<std::string>{"192 x 320", i % 2 ? "115 x 192" : "320 x 192"}));
            if (i < c.foundOn) {
                EXPECT_EQ(out.faceCount, 0);
                continue;
            }
            ASSERT_EQ(detect.faceCount, 1);
            const lumo::FaceDetectBox& box = detect.faces[0];
            EXPECT_NEAR(box.x0, c.partLeft + 38.3, 1.0);
            EXPECT_NEAR(box.x1, c.partLeft + 57.5, 1.0);
            EXPECT_NEAR(box.y0, lumotest::faceYOfRow(96, 192), 1.0);
            EXPECT_NEAR(box.y1, lumotest::faceYOfRow(115.2, 192), 1.0);
            EXPECT_NEAR(box.rollAngle, 0.0, 1e-3);
            ASSERT_EQ(out.faceCount, 1);
            expectMeshOn(out.faces[0], dot, 192);
        }
        // A second later, with room for another face, the detector looks at every part of the
        // frame; it finds the tracked face again, and only that.
        lumotest::LogCapture log;
        lumo::FaceLandmarkResult out;
        bool detected = false;
        ASSERT_EQ(invoke(frame, 50000 + 100 * c.foundOn + 1100, &out, &detected), 0);
        ASSERT_TRUE(detected);
        EXPECT_EQ(detectorRuns(log), std::vector<std::string>(5, "115 x 192"));
        ASSERT_EQ(detect.faceCount, 1);
        EXPECT_NEAR(detect.faces[0].x0, c.partLeft + 38.3, 1.0);
        ASSERT_EQ(out.faceCount, 1);
        expectMeshOn(out.faces[0], dot, 192);
    }
}

// Two people in a webcam's frame, one of them found first: the detection a second later looks
// at the whole frame part by part and finds the other, which is tracked beside the first.
TEST_F(FaceMeshInterpreterTest, LandscapeFrameIsLookedAtPartByPartForAnotherFace) {
    // Faces that each just cover one cell of the detector's input of one part: the middle part
    // (columns 102.5-217.5) and the right end (205-320).
    Image frame = blackFrame(320, 192);
    const Dot dots[2] = {{144, 106}, {247, 106}};
    for (const Dot& dot : dots) {
        lumotest::fillRect(&frame, dot.x - 6, 94, dot.x + 18, 118, kGreen);
        drawDot(&frame, dot);
    }
    struct Step {
        const char* name;
        double ms;
        int faces;
    };
    const Step steps[] = {
        {"no face in the copy or the whole frame", 50000, 0},
        {"the middle part shows the first", 50100, 1},
        {"tracked", 50200, 1},
        {"a second later every part is looked at", 51200, 2},
        {"both tracked", 51300, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        lumo::FaceLandmarkResult out;
        ASSERT_EQ(invoke(frame, step.ms, &out, nullptr), 0);
        ASSERT_EQ(out.faceCount, step.faces);
        for (int f = 0; f < step.faces; ++f) expectMeshOn(out.faces[f], dots[f], 192);
    }
}

// A periodic detection that finds another face than the tracked one, as many faces as are
// tracked, adds it: the tracked face, which the detector misses (it turned away, say), is still
// followed.
TEST_F(FaceMeshInterpreterTest, PeriodicDetectionAddsAFaceBesideTheTrackedOne) {
    Image first = blackFrame(192, 320);
    const Dot tracked = drawFace(&first, 0, 1);
    // The tracked face's block gone (the detector no longer finds it, the mesh still does), a
    // new face beside it.
    Image later = blackFrame(192, 320);
    drawDot(&later, tracked);
    const Dot added = drawFace(&later, 4, 7);
    struct Step {
        const char* name;
        const Image* frame;
        double ms;
        bool detects;
        int faces;
    };
    const Step steps[] = {
        {"found", &first, 50000, true, 1},
        {"tracked", &later, 50100, false, 1},
        {"a second later the detector finds only the other face", &later, 51100, true, 2},
        {"both tracked", &later, 51200, false, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        lumo::FaceLandmarkResult out;
        bool detected = false;
        ASSERT_EQ(invoke(*step.frame, step.ms, &out, &detected), 0);
        EXPECT_EQ(detected, step.detects);
        if (detected && step.ms > 50000) {
            EXPECT_EQ(detect.faceCount, 1);
        }
        ASSERT_EQ(out.faceCount, step.faces);
        expectMeshOn(out.faces[0], tracked, 320);
        if (step.faces == 2) expectMeshOn(out.faces[1], added, 320);
    }
}

// Detection runs on the upright copy of a landscape frame, and once more on the frame as it is
// (on the next frame, its centre) only when the copy holds no face: twice at most, also on frames
// without a face at all.
TEST_F(FaceMeshInterpreterTest, LandscapeFrameIsDetectedAsItIsWhenTheCopyHoldsNoFace) {
    Image landscapeFace = blackFrame(320, 192);
    lumotest::fillRect(&landscapeFace, 128, 64, 160, 96, kGreen);
    drawDot(&landscapeFace, Dot{136, 80});
    Image portraitFace = blackFrame(192, 320);
    drawFace(&portraitFace, 2, 4);
    struct Case {
        const char* name;
        Image frame;
        std::vector<std::string> runs[2];  // the sizes detected on in each frame, in order
        int faces;
    };
    const Case cases[] = {
        {"landscape without a face", blackFrame(320, 192), {{"192 x 320", "320 x 192"}, {"192 x 320", "115 x 192"}}, 0},
        {"landscape with a face", landscapeFace, {{"192 x 320"}, {}}, 1},
        {"portrait without a face", blackFrame(192, 320), {{"192 x 320"}, {"192 x 320"}}, 0},
        {"portrait with a face", portraitFace, {{"192 x 320"}, {}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context->runOnThread([this] { interpreter->reset(); });
        for (int frame = 0; frame < 2; ++frame) {
            lumotest::LogCapture log;
            lumo::FaceLandmarkResult out;
            bool detected = false;
            ASSERT_EQ(invoke(c.frame, 50000, &out, &detected), 0);
            const std::vector<std::string> runs = detectorRuns(log);
            // A tracked face is followed on the second frame: no detection then.
            const bool tracking = frame == 1 && c.faces > 0;
            EXPECT_EQ(runs, c.runs[frame]) << "frame " << frame;
            EXPECT_EQ(detected, !tracking);
            EXPECT_EQ(out.faceCount, c.faces);
        }
    }
}

// The model inputs (up to 192 x 192 here) are drawn into the work texture and read back from it.
// A smaller work texture, as the frame of a thin strip gives, is replaced by one of the
// interpreter's own, so nothing is read from outside it; the caller's stays bound afterwards.
TEST_F(FaceMeshInterpreterTest, WorkTextureSmallerThanTheModelInputsIsNotReadBeyond) {
    Image frame = blackFrame(192, 320);
    const Dot dot = drawFace(&frame, 2, 4);
    struct Case {
        int width, height;
    };
    const Case cases[] = {{320, 48}, {48, 320}, {192, 192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        context->runOnThread([this] { interpreter->reset(); });
        for (double ms : {50000.0, 50100.0}) {
            lumo::FaceLandmarkResult out;
            bool detected = false, workBound = false;
            ASSERT_EQ(invoke(frame, ms, &out, &detected, c.width, c.height, &workBound), 0);
            EXPECT_EQ(detected, ms == 50000.0);
            ASSERT_EQ(out.faceCount, 1);
            expectMeshOn(out.faces[0], dot, 320);
            EXPECT_TRUE(workBound);
        }
    }
    EXPECT_TRUE(errors.errors().empty());
}

// The real models in an engine context of their own: the fixture's cache holds the test models.
struct RealModelRun {
    explicit RealModelRun(int width, int height) { engine.init(width, height); }
    ~RealModelRun() {
        if (context) context->runOnThread([this] { interpreter.reset(); });
    }
    bool init(std::string* why) {
        std::vector<lumo::ModelSetting> models = lumotest::realFaceModelSettings(why);
        context = engine.getContext();
        return !models.empty() && interpreter.init(context, models.data(), static_cast<int>(models.size()));
    }
    // One invoke on `frame` over a work texture of the frame's size, as the face mesh filter runs it.
    int invoke(const lumo::LumoTexture& frame, lumo::FaceDetectResult* detect, lumo::FaceLandmarkResult* out) {
        return invokeOnRenderThread(*context, interpreter, frame, frame.width, frame.height, detect, out);
    }
    lumo::LumoEngine engine;
    std::shared_ptr<lumo::LumoContext> context;
    lumo::FaceMeshInterpreter interpreter;
};

// The real models on the sample portrait: found once, then tracked from the mesh with a face
// score well above the threshold, the mesh inside the face.
TEST_F(FaceMeshInterpreterTest, RealModelsTrackTheAstronautsFace) {
    RealModelRun real(512, 512);
    std::string why;
    if (!real.init(&why)) GTEST_SKIP() << why;
    Image image = lumotest::loadPng(lumotest::astronautImagePath());
    GLuint id = lumotest::uploadTexture(image);
    textures.push_back(id);
    lumo::LumoTexture frame(static_cast<int>(id), image.width, image.height, 0);
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        lumo::FaceLandmarkResult out;
        detect.faceCount = kNotDetected;
        ASSERT_EQ(real.invoke(frame, &detect, &out), 0);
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

// The portrait scaled by `scale` about its face and turned by `quarterTurns` quarter turns
// counter-clockwise (as the picture is seen), its face at the centre of a width x height frame;
// mid grey where the portrait does not reach.
Image portraitFrame(const Image& portrait, int width, int height, double scale, int quarterTurns,
                    double faceX = -1.0) {
    constexpr double kFaceX = 226, kFaceRow = 120;  // the face's centre in the portrait
    Image frame(width, height);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // From the frame's centre back to the portrait: clockwise quarter turns (rows run down).
            double dx = x + 0.5 - (faceX < 0 ? width / 2.0 : faceX), dr = row + 0.5 - height / 2.0;
            for (int q = 0; q < ((quarterTurns % 4) + 4) % 4; ++q) {
                const double turned = -dr;
                dr = dx;
                dx = turned;
            }
            // Bilinear sample around the portrait point, on pixel centres.
            const double sx = kFaceX + dx / scale - 0.5, sr = kFaceRow + dr / scale - 0.5;
            const int x0 = static_cast<int>(std::floor(sx)), r0 = static_cast<int>(std::floor(sr));
            if (x0 < 0 || r0 < 0 || x0 + 1 >= portrait.width || r0 + 1 >= portrait.height) {
                frame.set(x, row, lumotest::Rgba{128, 128, 128, 255});
                continue;
            }
            const double fx = sx - x0, fr = sr - r0;
            double sum[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const lumotest::Rgba p = portrait.at(x0 + (k & 1), r0 + (k >> 1));
                const double weight = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fr : 1 - fr);
                sum[0] += weight * p.r, sum[1] += weight * p.g, sum[2] += weight * p.b;
            }
            frame.set(x, row, lumotest::Rgba{static_cast<uint8_t>(sum[0] + 0.5), static_cast<uint8_t>(sum[1] + 0.5),
                                             static_cast<uint8_t>(sum[2] + 0.5), 255});
        }
    }
    return frame;
}

// Landscape frames come upright (a webcam, a video file) or with the face on its side (a
// sensor-oriented buffer), portrait frames likewise: the one face is found in each, its
// rectangle on the face and its mesh scored like an upright face's, frame after frame.
TEST_F(FaceMeshInterpreterTest, RealModelsFindUprightAndSidewaysFacesInLandscapeAndPortraitFrames) {
    RealModelRun real(1280, 1280);
    std::string why;
    if (!real.init(&why)) GTEST_SKIP() << why;
    const Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    struct Case {
        const char* name;
        int width, height;
        double scale;
        int quarterTurns;
    };
    // The landscape frame frames the face as a webcam does; the portrait frame as a phone held
    // upright. Each is also seen turned both ways.
    const Case cases[] = {
        {"1280 x 720 upright", 1280, 720, 2.5, 0},
        {"720 x 1280, the landscape frame turned left", 720, 1280, 2.5, 1},
        {"720 x 1280, the landscape frame turned right", 720, 1280, 2.5, -1},
        {"720 x 1280 upright", 720, 1280, 3.0, 0},
        {"1280 x 720, the portrait frame turned left", 1280, 720, 3.0, 1},
        {"1280 x 720, the portrait frame turned right", 1280, 720, 3.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = portraitFrame(portrait, c.width, c.height, c.scale, c.quarterTurns);
        GLuint id = lumotest::uploadTexture(image);
        textures.push_back(id);
        const lumo::LumoTexture frame(static_cast<int>(id), c.width, c.height, 0);
        real.context->runOnThread([&] { real.interpreter.reset(); });
        // Tracked from the first frame on; the last comes after a second and detects again.
        for (double ms : {50000.0, 50300.0, 50600.0, 50900.0, 51200.0}) {
            SCOPED_TRACE(ms);
            lumo::setFixedTimeMs(ms);
            lumo::FaceLandmarkResult out;
            detect.faceCount = kNotDetected;
            ASSERT_EQ(real.invoke(frame, &detect, &out), 0);
            if (detect.faceCount != kNotDetected) {
                EXPECT_EQ(detect.faceCount, 1);
            }
            ASSERT_EQ(out.faceCount, 1);
            const lumo::FaceLandmark& face = out.faces[0];
            EXPECT_GE(face.score, 10.0f);
            // The first frame's region is the detector's box, shifted towards the forehead.
            const double tolerance = 0.04 * std::max(c.width, c.height);
            EXPECT_NEAR(face.region.centerX, c.width / 2.0, tolerance);
            EXPECT_NEAR(face.region.centerY, lumotest::faceYOfRow(c.height / 2.0, c.height), tolerance);
        }
    }
}

// A webcam's landscape frame may show a face too small for the detector to find in the whole
// frame, and a sensor-oriented buffer holds its face on its side, the top of the head to either
// side as the sensor lies, which one of the upright copies shows upside down. Such a face is found
// once the detector looks at the part of the frame it is in (the middle on the second frame, the
// left end on the fourth, the right end on the sixth) or at the copy turned the other way (the
// second frame), and tracked from then on.
TEST_F(FaceMeshInterpreterTest, RealModelsFindASmallOrSidewaysFaceInALandscapeFrameInAFewFrames) {
    RealModelRun real(1280, 1280);
    std::string why;
    if (!real.init(&why)) GTEST_SKIP() << why;
    const Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    struct Case {
        const char* name;
        double scale;
        int quarterTurns;
        double faceX;  // frame column of the face's centre
        int foundBy;   // the last frame the face may be found on
    };
    const Case cases[] = {
        {"upright, x0.8", 0.8, 0, 640, 1},
        {"upright, x1.6", 1.6, 0, 640, 1},
        {"upright, x0.8, on the left", 0.8, 0, 200, 3},
        {"upright, x0.8, on the right", 0.8, 0, 1080, 5},
        {"head left, x1.3", 1.3, 1, 640, 1},
        {"head right, x1.3", 1.3, -1, 640, 1},
        {"head left, x2", 2.0, 1, 640, 1},
        {"head right, x2", 2.0, -1, 640, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = portraitFrame(portrait, 1280, 720, c.scale, c.quarterTurns, c.faceX);
        GLuint id = lumotest::uploadTexture(image);
        textures.push_back(id);
        const lumo::LumoTexture frame(static_cast<int>(id), 1280, 720, 0);
        real.context->runOnThread([&] { real.interpreter.reset(); });
        int firstFound = -1;
        for (int i = 0; i < 8; ++i) {
            lumo::setFixedTimeMs(50000.0 + 40.0 * i);
            lumo::FaceLandmarkResult out;
            detect.faceCount = kNotDetected;
            ASSERT_EQ(real.invoke(frame, &detect, &out), 0);
            if (out.faceCount == 0) {
                EXPECT_EQ(firstFound, -1) << "frame " << i << ": a found face is tracked";
                continue;
            }
            if (firstFound < 0) firstFound = i;
            ASSERT_EQ(out.faceCount, 1);
            EXPECT_GE(out.faces[0].score, 10.0f) << "frame " << i;
            EXPECT_NEAR(out.faces[0].region.centerX, c.faceX, 0.04 * 1280) << "frame " << i;
            EXPECT_NEAR(out.faces[0].region.centerY, lumotest::faceYOfRow(360.0, 720), 0.04 * 1280) << "frame " << i;
        }
        EXPECT_GE(firstFound, 0) << "the face is found";
        EXPECT_LE(firstFound, c.foundBy);
    }
}

}  // namespace
