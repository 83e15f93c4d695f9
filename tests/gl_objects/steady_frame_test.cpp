// Once the beauty chain has settled, a frame makes no GL object and allocates no texture storage:
// every texture, buffer, frame buffer and program is made once and reused. Counted with the GL
// object counter over several frames (the skin statistics are gathered every fifth frame with a
// face, so one such frame is among them), for the chain on a published face with a generated
// segmentation model, and for the chain a session turns on through the C functions with the
// real models (skipped without them). Buffer storage respecified for each draw's vertices is
// reported, not counted against a frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "core/LumoEngine.h"
#include "filters/lookup/LookupFilter.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/BeautyChain.h"
#include "support/FaceTestSupport.h"
#include "support/GLObjectCounter.h"
#include "support/GLTestSupport.h"
#include "support/ImageTransforms.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"

namespace {

const std::string kData = LUMO_SOURCE_DIR "/examples/data";
constexpr int kSettleFrames = 8;
constexpr int kCountedFrames = 6;

// What kCountedFrames calls of `frame` make, after kSettleFrames of them.
lumotest::GLObjectCounts madeBySteadyFrames(const std::function<void()>& frame) {
    for (int i = 0; i < kSettleFrames; ++i) frame();
    const lumotest::GLObjectCounts before = lumotest::glObjectCounts();
    for (int i = 0; i < kCountedFrames; ++i) frame();
    return lumotest::glObjectCounts() - before;
}

void expectNothingMade(const lumotest::GLObjectCounts& made) {
    EXPECT_EQ(made.namesMade(), 0) << made;
    EXPECT_EQ(made.textureStorage, 0) << made;
    ::testing::Test::RecordProperty("buffer_storage_per_frame", std::to_string(made.bufferStorage / kCountedFrames));
}

class SteadyFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        EffectsManager::getInstance();  // the file reader for tables and the background
    }
    lumotest::HostContext host;
};

// Smoothing (with its skin mask), whitening, face lift and big eyes, a colour table, segmentation
// with a background image, eye brightening and teeth whitening, on the canonical face with its
// mouth open over the portrait.
TEST_F(SteadyFrameTest, TheChainOnAPublishedFaceMakesNoGLObjects) {
    const int width = 640, height = 480;
    lumotest::TestFace face = lumotest::canonicalFace(width, height, 250.0f, 60.0f, 390.0f, 230.0f);
    face.landmarks.faces[0].score = 20.0f;
    lumotest::openMouth(&face, 16);
    lumotest::ScopedPublishedFace published(face);
    lumotest::ScopedServiceSettings settings(
        lumotest::segmentSettings(lumotest::testSegmentModel("segmentation_256x144.onnx")));

    lumo::LumoEngine engine;
    engine.init(width, height);
    std::vector<std::unique_ptr<lumo::IFilterRef>> refs;
    auto add = [&](lumo::FilterType type, int intensity) {
        lumo::IFilterRef* ref = nullptr;
        engine.createFilter(type, &ref, nullptr);
        EXPECT_NE(ref, nullptr) << type;
        if (ref) ref->setIntensity(intensity);
        refs.emplace_back(ref);
        return ref;
    };
    add(lumo::FilterType_BeautyFace, 70);
    dynamic_cast<lumo::ILookupFilterRef&>(*add(lumo::FilterType_FaceWhitening, 60))
        .setLookupTable((kData + "/resources/whitening/whitening_lut.png").c_str());
    add(lumo::FilterType_FaceLifting, 50);
    add(lumo::FilterType_BigEye, 40);
    dynamic_cast<lumo::ILookupFilterRef&>(*add(lumo::FilterType_Lookup, 80)).setLookupTable((kData + "/filters/warm").c_str());
    add(lumo::FilterType_Segment, 100);
    dynamic_cast<lumo::IBackgroundFilterRef&>(*add(lumo::FilterType_Background, 100))
        .setBackgroundPath((kData + "/backgrounds/hills.png").c_str());
    add(lumo::FilterType_BrightEye, 100);
    dynamic_cast<lumo::ILookupFilterRef&>(*add(lumo::FilterType_TeethWhitening, 100))
        .setLookupTable((kData + "/resources/teeth_whitening/teeth_whitening_lut.png").c_str());

    const lumotest::Image portrait =
        lumotest::turnedOnCanvas(lumotest::loadPng(lumotest::astronautImagePath()), width, height, 0.0, 0.9375,
                                 lumotest::Rgba{96, 104, 112, 255});
    const GLuint texture = lumotest::uploadTexture(portrait);
    lumo::LumoTexture frame(static_cast<int>(texture), width, height, 0);
    expectNothingMade(madeBySteadyFrames([&] {
        lumotest::writeTexture(texture, portrait);
        engine.render(&frame);
    }));
    refs.clear();
    engine.unInit();
    lumotest::deleteTexture(texture);
}

int gFacesSeen = 0;
void onFaces(void*, quon_effects_face_detection_result*, int count) { gFacesSeen = count; }

// The beauty chain with its scripted sticker, eyes, teeth and the rose makeup, through the C
// functions on the portrait, the real models finding her face.
TEST_F(SteadyFrameTest, TheChainThroughTheCFunctionsMakesNoGLObjects) {
    std::string why;
    if (!lumotest::setBeautyChainModels("Segmentation", &why)) GTEST_SKIP() << why;
    const lumotest::Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    ASSERT_NE(handle, nullptr);
    quon_register_face_detection_callback(handle, onFaces);
    quon_effects_enable_face_detection(handle, true);
    lumotest::turnOnBeautyChain(handle);
    quon_effects_eyes_brightening_param bright{80};
    quon_effects_set_eyes_brightening_param(handle, &bright);
    quon_effects_enable_eyes_brightening(handle, true);
    quon_effects_teeth_whitening_param teeth{80};
    quon_effects_set_teeth_whitening_param(handle, &teeth);
    quon_effects_enable_teeth_whitening(handle, true);
    quon_effects_set_pendant(handle, (kData + "/stickers/party").c_str());
    quon_effects_init_env(handle, portrait.width, portrait.height);
    std::unique_ptr<lumo::IFilterRef> makeupHandle = lumotest::putOnRoseMakeup(handle);
    ASSERT_NE(makeupHandle, nullptr);

    const GLuint texture = lumotest::uploadTexture(portrait);
    const quon_effects_video_frame_param param{portrait.width, portrait.height, 2};
    expectNothingMade(madeBySteadyFrames([&] {
        lumotest::writeTexture(texture, portrait);
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
    }));
    EXPECT_GE(gFacesSeen, 1) << "the models find her face, so the face effects draw";
    const lumotest::Image shown = lumotest::readTexture(texture, portrait.width, portrait.height);
    // The sticker's white card in the top right corner, graded by the warm table after it: its
    // script runs and draws.
    EXPECT_EQ(shown.at(500, 10), (lumotest::Rgba{255, 255, 230, 255}));
    makeupHandle.reset();
    quon_effects_destroy(&handle);
    lumotest::deleteTexture(texture);
}

}  // namespace
