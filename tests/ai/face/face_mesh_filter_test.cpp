// The face mesh filter in the engine's chain on real GL, with the generated test models as the
// service's models of type 2086. A test face is a green block filling one cell of the detector
// input with a red dot on which the test mesh centres. A probe filter after it (order 1500) reads
// what the data store holds when the effects run.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "ai/face/FaceDetectionCallback.h"
#include "ai/face/model/FaceTypes.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/TestFilters.h"
#include "util/TimeUtil.h"

namespace {

using lumotest::Image;
using lumotest::kBlack;
using lumotest::kGreen;
using lumotest::kRed;

// Frames are 192 x 320; the engine analyses them at its inner size 384 x 640 (twice as large).
constexpr int kFrameWidth = 192;
constexpr int kFrameHeight = 320;
constexpr int kInnerWidth = 384;
constexpr int kInnerHeight = 640;
constexpr int kScale = 2;
constexpr lumo::FilterType kProbeType = lumo::FilterType_Sharpen;

struct Dot {
    int x, row;  // frame pixels, rows y down
};

Image frameWithFace(Dot dot) {
    Image image(kFrameWidth, kFrameHeight);
    lumotest::fillRect(&image, 0, 0, kFrameWidth, kFrameHeight, kBlack);
    lumotest::fillRect(&image, 64, 128, 96, 160, kGreen);  // the detector's cell (2, 4)
    lumotest::fillRect(&image, dot.x - 3, dot.row - 3, dot.x + 3, dot.row + 3, kRed);
    return image;
}

// What the probe found in the data store during one frame (the items are shared and change later).
struct Seen {
    int64_t seq = 0;
    bool hasLandmarks = false;
    int64_t landmarkSeq = 0;
    int faceCount = -1;
    double meshX = 0, meshY = 0;  // mean of the first face's mesh points
    float point0[2] = {};
    float extra0[3] = {};
    bool hasDetect = false;
    int64_t detectSeq = 0;
    int detectCount = -1;
    bool hasCoordinates = false;
    int64_t coordinateSeq = 0;
    int coordinateCount = 0;
    float vertex0[2] = {}, texCoord0[2] = {}, vertex490[2] = {}, texCoord490[2] = {};
    bool coordinatesAllZero = false;
};

class RecordingCallback : public lumo::IFaceDetectionCallback {
public:
    struct Call {
        int count;
        std::vector<lumo::FaceDetectionInfo> faces;
        bool nullFaces;
    };
    void onFaceDetected(int faceCount, const lumo::FaceDetectionInfo* faces) override {
        std::lock_guard<std::mutex> lock(mutex);
        Call call{faceCount, {}, faces == nullptr};
        for (int i = 0; faces && i < faceCount; ++i) call.faces.push_back(faces[i]);
        calls.push_back(call);
    }
    std::vector<Call> take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(calls, {});
    }

private:
    std::mutex mutex;
    std::vector<Call> calls;
};

class FaceMeshFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        lumo::setFixedTimeMs(70000.0);  // a still clock: one detection, then tracking
    }
    void TearDown() override {
        delete faceRef;
        delete probeRef;
        engine.reset();
        for (GLuint texture : textures) lumotest::deleteTexture(texture);
        lumo::clearFixedTimeMs();
        lumo::getService()->setSettings(lumo::LumoServiceSettings());
    }

    void useModels(const std::vector<lumo::ModelSetting>& models) {
        lumo::LumoServiceSettings settings;
        if (!models.empty()) {
            lumo::FilterModelSettings face;
            face.setFilterType(lumo::FilterType_FaceMesh);
            face.setModelSettings(models.data(), static_cast<int>(models.size()));
            settings.setFilterModelSettings(&face, 1);
        }
        lumo::getService()->setSettings(settings);
    }

    // The engine with the face mesh filter and the probe after it.
    void start() {
        engine = std::make_unique<lumo::LumoEngine>();
        engine->setErrorListener(&errors);
        engine->init(kFrameWidth, kFrameHeight);
        ASSERT_EQ(engine->getInnerWidth(), kInnerWidth);
        ASSERT_EQ(engine->getInnerHeight(), kInnerHeight);
        engine->createFilter(lumo::FilterType_FaceMesh, &faceRef, nullptr);
        ASSERT_NE(faceRef, nullptr);
        engine->createFilter(kProbeType, &probeRef, nullptr);
        ASSERT_NE(probeRef, nullptr);
    }

    // One frame through the engine; returns the texture the engine wrote its result into.
    GLuint render(const Image& frame) {
        GLuint id = lumotest::uploadTexture(frame);
        textures.push_back(id);
        lumo::LumoTexture texture(static_cast<int>(id), frame.width, frame.height, 0);
        engine->render(&texture);
        return id;
    }

    void probe(lumotest::DeclaredFilter& filter, lumo::filter::RenderParams* params) {
        lumo::LumoContext* context = filter.context();
        Seen s;
        s.seq = params->seq;
        auto landmarks = std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
            context->getOutputData(lumo::OutputDataKey_FaceLandmark));
        if (landmarks) {
            s.hasLandmarks = true;
            s.landmarkSeq = landmarks->seq;
            s.faceCount = landmarks->faceCount;
            if (landmarks->faceCount > 0) {
                const lumo::FaceLandmark& face = landmarks->faces[0];
                for (const auto& point : face.points) {
                    s.meshX += point[0] / lumo::kFaceMeshPointCount;
                    s.meshY += point[1] / lumo::kFaceMeshPointCount;
                }
                s.point0[0] = face.points[0][0];
                s.point0[1] = face.points[0][1];
                for (int c = 0; c < 3; ++c) s.extra0[c] = face.extraPoints[0][c];
            }
        }
        auto detect =
            std::dynamic_pointer_cast<lumo::FaceDetectResult>(context->getOutputData(lumo::OutputDataKey_FaceDetect));
        if (detect) {
            s.hasDetect = true;
            s.detectSeq = detect->seq;
            s.detectCount = detect->faceCount;
        }
        auto coordinates = std::dynamic_pointer_cast<lumo::LandmarkCoordinates>(
            context->getOutputData(lumo::OutputDataKey_LandmarkCoordinates));
        if (coordinates) {
            s.hasCoordinates = true;
            s.coordinateSeq = coordinates->seq;
            s.coordinateCount = coordinates->count;
            for (int c = 0; c < 2; ++c) {
                s.vertex0[c] = coordinates->vertices[0][c];
                s.texCoord0[c] = coordinates->texCoords[0][c];
                s.vertex490[c] = coordinates->vertices[490][c];
                s.texCoord490[c] = coordinates->texCoords[490][c];
            }
            s.coordinatesAllZero = true;
            for (int i = 0; i < lumo::kLandmarkCoordinateCount; ++i) {
                for (int c = 0; c < 2; ++c) {
                    if (coordinates->vertices[i][c] != 0.0f || coordinates->texCoords[i][c] != 0.0f) {
                        s.coordinatesAllZero = false;
                    }
                }
            }
        }
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(s);
    }

    std::vector<Seen> takeSeen() {
        std::lock_guard<std::mutex> lock(seenMutex);
        return std::exchange(seen, {});
    }

    bool reported(int code) {
        for (const auto& error : errors.errors()) {
            if (error == std::make_pair(code, static_cast<int>(lumo::FilterType_FaceMesh))) return true;
        }
        return false;
    }
    int reportCount(int code) {
        int n = 0;
        for (const auto& error : errors.errors()) {
            if (error == std::make_pair(code, static_cast<int>(lumo::FilterType_FaceMesh))) ++n;
        }
        return n;
    }

    lumotest::HostContext host;
    lumotest::LevelLogCapture log;
    lumotest::RecordingErrorListener errors;
    lumotest::ScopedFilterClass probeClass{
        lumotest::Declaration{kProbeType, 1500, 0, false, false}, nullptr,
        [this](lumotest::DeclaredFilter& filter, lumo::filter::RenderParams* params) { probe(filter, params); }};
    std::unique_ptr<lumo::LumoEngine> engine;
    lumo::IFilterRef* faceRef = nullptr;
    lumo::IFilterRef* probeRef = nullptr;
    std::vector<GLuint> textures;
    std::mutex seenMutex;
    std::vector<Seen> seen;
};

// The chain draws the previous call's frame; the landmarks it finds in the store are of that
// frame and carry this call's sequence number.
TEST_F(FaceMeshFilterTest, PublishesTheLandmarksOfTheFrameTheEffectsDraw) {
    useModels(lumotest::testFaceModelSettings());
    start();
    RecordingCallback callback;
    auto* handle = dynamic_cast<lumo::IFaceMeshFilterRef*>(faceRef);
    ASSERT_NE(handle, nullptr);
    handle->setFaceDetectionCallback(&callback);

    std::vector<Dot> dots;
    for (int call = 1; call <= 4; ++call) {
        dots.push_back(Dot{72 + 6 * (call - 1), 144 + 4 * (call - 1)});
        render(frameWithFace(dots.back()));
    }
    std::vector<Seen> frames = takeSeen();
    std::vector<RecordingCallback::Call> calls = callback.take();
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(calls.size(), 4u);
    for (int call = 1; call <= 4; ++call) {
        SCOPED_TRACE(call);
        const Seen& s = frames[call - 1];
        const Dot drawn = dots[call == 1 ? 0 : call - 2];  // the frame the chain draws in this call
        EXPECT_EQ(s.seq, call);
        ASSERT_TRUE(s.hasLandmarks);
        EXPECT_EQ(s.landmarkSeq, call);
        ASSERT_EQ(s.faceCount, 1);
        EXPECT_NEAR(s.meshX, drawn.x * kScale, 1.5);
        EXPECT_NEAR(s.meshY, kInnerHeight - drawn.row * kScale, 1.5);
        EXPECT_NE(s.extra0[0], 0.0f) << "extra points of the first face";
        ASSERT_TRUE(s.hasDetect);
        EXPECT_EQ(s.detectSeq, call);
        EXPECT_EQ(s.detectCount, 1);
        ASSERT_TRUE(s.hasCoordinates);
        EXPECT_EQ(s.coordinateSeq, call);
        EXPECT_EQ(s.coordinateCount, 498);
        EXPECT_FLOAT_EQ(s.vertex0[0], s.point0[0] / kInnerWidth * 2 - 1);
        EXPECT_FLOAT_EQ(s.vertex0[1], s.point0[1] / kInnerHeight * 2 - 1);
        EXPECT_FLOAT_EQ(s.texCoord0[0], s.point0[0] / kInnerWidth);
        EXPECT_FLOAT_EQ(s.texCoord0[1], 1 - s.point0[1] / kInnerHeight);
        EXPECT_EQ(s.vertex490[0], -1.0f);
        EXPECT_EQ(s.vertex490[1], -1.0f);
        EXPECT_EQ(s.texCoord490[0], 0.0f);
        EXPECT_EQ(s.texCoord490[1], 1.0f);

        // The host's rectangle: render-size pixels (the frame's), y from the frame's first row,
        // around the face of the published frame.
        const RecordingCallback::Call& c = calls[call - 1];
        ASSERT_EQ(c.count, 1);
        ASSERT_EQ(c.faces.size(), 1u);
        const lumo::LumoRectangle& rect = c.faces[0].rect;
        EXPECT_GT(c.faces[0].score, 1.0f);
        EXPECT_NEAR(rect.width, 48, 2);
        EXPECT_NEAR(rect.height, 48, 2);
        EXPECT_LE(rect.x, drawn.x);
        EXPECT_GE(rect.x + rect.width, drawn.x);
        EXPECT_LE(rect.y, drawn.row);
        EXPECT_GE(rect.y + rect.height, drawn.row);
    }
    EXPECT_TRUE(errors.errors().empty());

    // Null stops the calls.
    handle->setFaceDetectionCallback(nullptr);
    render(frameWithFace(dots.back()));
    EXPECT_TRUE(callback.take().empty());

    // Leaving the chain takes the landmarks and coordinates out of the store; the boxes stay.
    engine->deleteFilter(faceRef);
    auto context = engine->getContext();
    EXPECT_EQ(context->getOutputData(lumo::OutputDataKey_FaceLandmark), nullptr);
    EXPECT_EQ(context->getOutputData(lumo::OutputDataKey_LandmarkCoordinates), nullptr);
    EXPECT_NE(context->getOutputData(lumo::OutputDataKey_FaceDetect), nullptr);
}

TEST_F(FaceMeshFilterTest, NoFaceCallsBackWithZeroAndPublishesZeroCoordinates) {
    useModels(lumotest::testFaceModelSettings());
    start();
    RecordingCallback callback;
    dynamic_cast<lumo::IFaceMeshFilterRef*>(faceRef)->setFaceDetectionCallback(&callback);
    // It cannot be switched off.
    faceRef->setEnable(false);
    EXPECT_TRUE(faceRef->isEnable());
    EXPECT_TRUE(log.contains("FaceMeshFilter::setEnable no one can stop me!", lumo::LogLevel_Warn));

    Image black(kFrameWidth, kFrameHeight);
    lumotest::fillRect(&black, 0, 0, kFrameWidth, kFrameHeight, kBlack);
    render(black);
    render(black);
    std::vector<Seen> frames = takeSeen();
    ASSERT_EQ(frames.size(), 2u);
    for (const Seen& s : frames) {
        EXPECT_EQ(s.faceCount, 0);
        EXPECT_EQ(s.detectCount, 0);
        EXPECT_TRUE(s.coordinatesAllZero);
        EXPECT_EQ(s.coordinateSeq, s.seq);
    }
    std::vector<RecordingCallback::Call> calls = callback.take();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.count, 0);
        EXPECT_TRUE(call.nullFaces);
    }
}

// Without model settings the filter reports 15 when it is made and 16 on every frame, publishes
// nothing, and the frames still come back (one call behind, as the chain always is).
TEST_F(FaceMeshFilterTest, MissingModelSettingsAreReportedAndFramesStillComeBack) {
    useModels({});
    start();
    EXPECT_TRUE(reported(lumo::EngineError_ModelPathMissing));
    EXPECT_TRUE(log.contains("FaceMeshFilter: modelPath is null, did you set the modelSetting? ", lumo::LogLevel_Error));
    const Image first = frameWithFace(Dot{72, 144});
    const Image second = frameWithFace(Dot{90, 150});
    render(first);
    GLuint out = render(second);
    EXPECT_EQ(reportCount(lumo::EngineError_InferenceFailed), 2);
    EXPECT_EQ(log.count("FaceMeshFilter: missing ai engine!!!!!", lumo::LogLevel_Error), 2);
    // The first frame, through the inner size and back: its dot where it was, none where the
    // second frame has its own.
    Image back = lumotest::readTexture(out, kFrameWidth, kFrameHeight);
    EXPECT_EQ(back.at(72, 144), kRed);
    EXPECT_EQ(back.at(90, 150), kGreen);
    EXPECT_EQ(back.at(10, 10), kBlack);
    for (const Seen& s : takeSeen()) {
        EXPECT_FALSE(s.hasLandmarks);
        EXPECT_FALSE(s.hasCoordinates);
    }
}

// An interpreter whose init failed stays: 16 when it is made, and 16 again on every frame.
TEST_F(FaceMeshFilterTest, InterpreterThatCannotStartReportsEveryFrame) {
    std::vector<lumo::ModelSetting> models = lumotest::testFaceModelSettings();
    models[2] = lumotest::modelSettingFor(lumotest::testModelPath("face_detection.onnx"));  // no mesh outputs
    useModels(models);
    start();
    const int atCreation = reportCount(lumo::EngineError_InferenceFailed);
    EXPECT_GE(atCreation, 1);
    EXPECT_FALSE(reported(lumo::EngineError_ModelPathMissing));
    render(frameWithFace(Dot{72, 144}));
    render(frameWithFace(Dot{72, 144}));
    EXPECT_EQ(reportCount(lumo::EngineError_InferenceFailed), atCreation + 2);
    EXPECT_EQ(log.count("FaceMeshFilter: inferenceEngine invoke fail. code=16", lumo::LogLevel_Error), 2);
    for (const Seen& s : takeSeen()) EXPECT_FALSE(s.hasLandmarks);
}

}  // namespace
