// The three face model processors on real GL with the generated test models: a bright block or
// dot drawn at a known place of the frame comes back at that place through the letterboxed
// detector input, the turned mesh crop and the upright ten-point crop. With the real models,
// the face of the sample image.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/face/model/FaceMeshDetectBoxesProcessor.h"
#include "ai/face/model/FaceMeshLandmark10outModelProcessor.h"
#include "ai/face/model/FaceMeshLandmarkModelProcessor.h"
#include "ai/face/model/FaceRegionOps.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::kBlack;
using lumotest::kGreen;
using lumotest::kRed;

constexpr int kWorkSize = 320;  // holds the 96 x 160, 192 x 192 and 64 x 64 inputs

Image blackFrame(int width, int height) {
    Image image(width, height);
    lumotest::fillRect(&image, 0, 0, width, height, kBlack);
    return image;
}

class FaceModelProcessorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        lumo::getService()->setSettings(lumo::LumoServiceSettings());
        engine = std::make_unique<lumo::LumoEngine>();
        engine->setErrorListener(&errors);
        engine->init(kWorkSize, kWorkSize);
        context = engine->getContext();
        ASSERT_TRUE(context);
    }
    void TearDown() override {
        context.reset();
        engine.reset();
        for (GLuint texture : textures) lumotest::deleteTexture(texture);
    }

    lumo::LumoTexture upload(const Image& image) {
        GLuint id = lumotest::uploadTexture(image);
        textures.push_back(id);
        return lumo::LumoTexture(static_cast<int>(id), image.width, image.height, 0);
    }

    // Runs `body` on the render thread with a scratch texture bound as the processors' target,
    // as the interpreter binds its work texture.
    void withWorkTarget(const std::function<void()>& body) {
        context->runOnThread([&] {
            GLuint work = create2DTexture(nullptr, kWorkSize, kWorkSize, GL_RGBA);
            bind_fbo(work, static_cast<GLuint>(context->getFbo()));
            body();
            glFinish();
            ::deleteTexture(static_cast<int>(work));
        });
    }

    // One detection run on `texture` (on the render thread, over the work target); its result code.
    int detect(lumo::FaceMeshDetectBoxesProcessor& detector, const lumo::LumoTexture& texture,
               lumo::FaceDetectResult* result) {
        int rc = -9;
        withWorkTarget([&] { rc = detectOnRenderThread(detector, texture, result); });
        return rc;
    }
    int detectOnRenderThread(lumo::FaceMeshDetectBoxesProcessor& detector, const lumo::LumoTexture& texture,
                             lumo::FaceDetectResult* result) {
        detector.setInputTexture(texture);
        detector.detectInput(context.get(), texture.id, texture.width, texture.height);
        return detector.detectFace(result);
    }

    lumotest::HostContext host;
    lumotest::RecordingErrorListener errors;
    std::unique_ptr<lumo::LumoEngine> engine;
    std::shared_ptr<lumo::LumoContext> context;
    std::vector<GLuint> textures;
};

// The test detector lights the stride-16 anchors of a green 16 x 16 cell of its input and boxes
// exactly that cell. Each block below is the image of cell (column 2, row 4) in a frame of that
// shape, so the box must come back as the block, in face pixels (y up).
struct DetectCase {
    const char* name;
    int width, height;
    double x0, row0, x1, row1;  // the cell's image in the frame, image rows y down
};

const DetectCase kDetectCases[] = {
    // Aspect 0.6 as the input: scale 2, no bars.
    {"SameAspect", 192, 320, 64, 128, 96, 160},
    // Aspect 0.45: full height (scale 2), 12 input columns of bars on each side.
    {"NarrowerWithSideBars", 144, 320, 40, 128, 72, 160},
    // Aspect 4:3: full width (scale 10/3), 44 input rows of bars above and below.
    {"WiderWithBarsAboveAndBelow", 320, 240, 320.0 / 3, 200.0 / 3, 160, 120},
};

TEST_F(FaceModelProcessorsTest, DetectorBoxesTheBlockWhereItIsDrawn) {
    lumo::AISetting setting = lumotest::modelSettingFor(lumotest::testModelPath("face_detection.onnx"));
    lumo::FaceMeshDetectBoxesProcessor detector;
    ASSERT_TRUE(detector.init(context.get(), &setting));
    for (const DetectCase& c : kDetectCases) {
        SCOPED_TRACE(c.name);
        Image frame = blackFrame(c.width, c.height);
        lumotest::fillRect(&frame, int(std::lround(c.x0)), int(std::lround(c.row0)), int(std::lround(c.x1)),
                           int(std::lround(c.row1)), kGreen);
        lumo::LumoTexture texture = upload(frame);
        lumo::FaceDetectResult result;
        ASSERT_EQ(detect(detector, texture, &result), 0);
        ASSERT_EQ(result.faceCount, 1);
        const lumo::FaceDetectBox& box = result.faces[0];
        EXPECT_GT(box.score, 0.75f);
        EXPECT_NEAR(box.x0, c.x0, 1.0);
        EXPECT_NEAR(box.x1, c.x1, 1.0);
        EXPECT_NEAR(box.y0, lumotest::faceYOfRow(c.row0, c.height), 1.0);
        EXPECT_NEAR(box.y1, lumotest::faceYOfRow(c.row1, c.height), 1.0);
        // Right eye (key point 0) on the image's left, level with the left eye.
        EXPECT_LT(box.keyPoints[0][0], box.keyPoints[1][0]);
        EXPECT_NEAR(box.rollAngle, 0.0, 1e-3);
    }
    EXPECT_TRUE(errors.errors().empty());
}

TEST_F(FaceModelProcessorsTest, DetectorFindsNothingInABlackFrame) {
    lumo::AISetting setting = lumotest::modelSettingFor(lumotest::testModelPath("face_detection.onnx"));
    lumo::FaceMeshDetectBoxesProcessor detector;
    ASSERT_TRUE(detector.init(context.get(), &setting));
    lumo::LumoTexture texture = upload(blackFrame(192, 320));
    lumo::FaceDetectResult result;
    result.faceCount = 2;
    EXPECT_EQ(detect(detector, texture, &result), 0);
    EXPECT_EQ(result.faceCount, 0);
}

// Where a frame point lands in a crop of `region`: the eye line of a face rolled by z runs along
// (cos z, -sin z) in face pixels, and the crop turns it level; crop row 0 is the region's top
// (largest face y). Returns (u, v) over the crop, v down.
void expectedCropPosition(const lumo::FaceRegion& region, double x, double y, double* u, double* v) {
    const double dx = x - region.centerX, dy = y - region.centerY;
    const double c = std::cos(region.zAngle), s = std::sin(region.zAngle);
    const double qx = dx * c - dy * s;
    const double qy = dx * s + dy * c;
    *u = (qx + region.width / 2) / region.width;
    *v = (region.height / 2 - qy) / region.height;
}

TEST_F(FaceModelProcessorsTest, MeshCropFindsTheDotWhereTheRegionPutsIt) {
    lumo::AISetting setting = lumotest::modelSettingFor(lumotest::testModelPath("face_landmark468.onnx"));
    lumo::FaceMeshLandmarkModelProcessor mesh;
    ASSERT_TRUE(mesh.init(context.get(), &setting));
    Image frame = blackFrame(192, 320);
    lumotest::fillRect(&frame, 120, 100, 126, 106, kRed);  // centre (123, 103), face y 217
    const double dotX = 123, dotY = lumotest::faceYOfRow(103, 320);
    lumo::LumoTexture texture = upload(frame);

    for (double roll : {0.0, 0.35, -0.6}) {
        SCOPED_TRACE(roll);
        lumo::FaceRegion region;
        region.centerX = 110;
        region.centerY = 200;
        region.width = 96;
        region.height = 96;
        region.zAngle = roll;
        lumo::FaceLandmark raw;
        int rc = -9;
        withWorkTarget([&] {
            mesh.setInputTexture(texture);
            mesh.faceLandmarkInput(texture.id, region);
            rc = mesh.invokeFacemesLandmark(&raw);
        });
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(raw.score, 2.98, 0.02);  // the dot's red is in the crop
        // The test mesh is the dot's weighted centre with offsets that cancel over the 468 points.
        double meanU = 0, meanV = 0;
        for (const auto& point : raw.points) {
            meanU += point[0];
            meanV += point[1];
        }
        meanU /= lumo::kFaceMeshPointCount;
        meanV /= lumo::kFaceMeshPointCount;
        double u = 0, v = 0;
        expectedCropPosition(region, dotX, dotY, &u, &v);
        EXPECT_NEAR(meanU, u, 1.0 / region.width);
        EXPECT_NEAR(meanV, v, 1.0 / region.height);
        EXPECT_NEAR(raw.points[10][2], 0.10f, 1e-5);  // z passes through
    }
}

TEST_F(FaceModelProcessorsTest, MeshScoreOfACropWithoutRedIsLow) {
    lumo::AISetting setting = lumotest::modelSettingFor(lumotest::testModelPath("face_landmark468.onnx"));
    lumo::FaceMeshLandmarkModelProcessor mesh;
    ASSERT_TRUE(mesh.init(context.get(), &setting));
    Image frame = blackFrame(192, 320);
    lumotest::fillRect(&frame, 0, 0, 20, 20, kRed);  // outside the crop
    lumo::LumoTexture texture = upload(frame);
    lumo::FaceRegion region;
    region.centerX = 110;
    region.centerY = 150;
    region.width = region.height = 60;
    lumo::FaceLandmark raw;
    int rc = -9;
    withWorkTarget([&] {
        mesh.setInputTexture(texture);
        mesh.faceLandmarkInput(texture.id, region);
        rc = mesh.invokeFacemesLandmark(&raw);
    });
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(raw.score, -1.0, 0.01);
}

TEST_F(FaceModelProcessorsTest, TenPointModelPlacesTheEyesAndMeasuresTheRoll) {
    lumo::AISetting setting = lumotest::modelSettingFor(lumotest::testModelPath("face_landmark10.onnx"));
    lumo::FaceMeshLandmark10outModelProcessor landmark10;
    ASSERT_TRUE(landmark10.init(context.get(), &setting));
    Image frame = blackFrame(192, 320);
    lumotest::fillRect(&frame, 60, 150, 66, 156, kRed);     // right eye (point 0), centre (63, 153)
    lumotest::fillRect(&frame, 110, 170, 116, 176, kGreen);  // left eye (point 1), centre (113, 173)
    lumo::LumoTexture texture = upload(frame);
    lumo::FaceRegion region;
    region.centerX = 88;
    region.centerY = lumotest::faceYOfRow(160, 320);
    region.width = region.height = 100;
    lumo::FaceLandmark out;
    int rc = -9;
    withWorkTarget([&] {
        landmark10.setInputTexture(texture);
        landmark10.faceLandmark10outInput(texture, region);
        rc = landmark10.invokeFacemes10outLandmark(&out);
    });
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(out.points[0][0], 63, 1.5);
    EXPECT_NEAR(out.points[0][1], lumotest::faceYOfRow(153, 320), 1.5);
    EXPECT_NEAR(out.points[1][0], 113, 1.5);
    EXPECT_NEAR(out.points[1][1], lumotest::faceYOfRow(173, 320), 1.5);
    // The left eye lies 20 rows lower over 50 columns: a positive roll.
    EXPECT_NEAR(landmark10.rollAngle, std::atan2(20.0, 50.0), 0.03);
}

// The real models on the sample portrait (512 x 512): one face around x 150-300, rows 40-190.
TEST_F(FaceModelProcessorsTest, RealModelsFindTheAstronautsFace) {
    std::string why;
    std::vector<lumo::ModelSetting> plain = lumotest::realFaceModelSettings(&why);
    if (plain.empty()) GTEST_SKIP() << why;
    std::vector<lumo::AISetting> models(plain.begin(), plain.end());
    Image image = lumotest::loadPng(lumotest::astronautImagePath());
    ASSERT_EQ(image.width, 512);
    ASSERT_EQ(image.height, 512);
    lumo::LumoTexture texture = upload(image);

    lumo::FaceMeshDetectBoxesProcessor detector;
    lumo::FaceMeshLandmark10outModelProcessor landmark10;
    lumo::FaceMeshLandmarkModelProcessor mesh;
    ASSERT_TRUE(detector.init(context.get(), &models[0]));
    ASSERT_TRUE(landmark10.init(context.get(), &models[1]));
    ASSERT_TRUE(mesh.init(context.get(), &models[2]));

    lumo::FaceDetectResult detect;
    lumo::FaceLandmark eyes;
    lumo::FaceLandmark raw;
    lumo::FaceRegion region;
    int detectRc = -9, landmark10Rc = -9, meshRc = -9;
    withWorkTarget([&] {
        detectRc = detectOnRenderThread(detector, texture, &detect);
        if (detectRc != 0 || detect.faceCount != 1) return;
        region = detector.regionFromDetection(detect.faces[0]);
        landmark10.setInputTexture(texture);
        landmark10.faceLandmark10outInput(texture, region);
        landmark10Rc = landmark10.invokeFacemes10outLandmark(&eyes);
        // Upright crop: the portrait is nearly level, and the placement below stays a plain scale.
        mesh.setInputTexture(texture);
        mesh.faceLandmarkInput(texture.id, region);
        meshRc = mesh.invokeFacemesLandmark(&raw);
    });
    ASSERT_EQ(detectRc, 0);
    ASSERT_EQ(detect.faceCount, 1);
    const lumo::FaceDetectBox& box = detect.faces[0];
    const double top = lumotest::rowOfFaceY(box.y0, 512), bottom = lumotest::rowOfFaceY(box.y1, 512);
    // Within the face's area (a margin of 15 pixels) and most of its size.
    EXPECT_GE(box.x0, 135);
    EXPECT_LE(box.x1, 315);
    EXPECT_GE(top, 25);
    EXPECT_LE(bottom, 205);
    EXPECT_GE(box.x1 - box.x0, 80);
    EXPECT_GE(bottom - top, 80);
    EXPECT_GT(box.score, 0.75f);
    EXPECT_LT(box.keyPoints[0][0], box.keyPoints[1][0]) << "right eye left of the left eye";

    ASSERT_EQ(landmark10Rc, 0);
    EXPECT_LT(std::fabs(landmark10.rollAngle), 0.2);
    EXPECT_LT(eyes.points[0][0], eyes.points[1][0]);

    ASSERT_EQ(meshRc, 0);
    EXPECT_GT(raw.score, 1.0f);
    int outside = 0;
    for (const auto& point : raw.points) {
        const double x = region.centerX - region.width / 2 + point[0] * region.width;
        const double row = lumotest::rowOfFaceY(region.centerY + region.height / 2 - point[1] * region.height, 512);
        if (x < 140 || x > 310 || row < 30 || row > 200) ++outside;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(errors.errors().empty());
}

}  // namespace
