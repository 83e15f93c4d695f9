// Face detection through the C functions: the host's callback gets the faces of every frame in
// render-size pixels with y from the top, and a missing model reaches the error callback.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"

namespace {

// Runs a whole session per test and gathers what the callbacks deliver in one file-level record,
// since the callbacks ignore their first argument and have no fixture to write to. SetUp empties
// the record, the test body supplies the image and texture, and run() goes from create to destroy.
// The test then reads the record under its mutex.
struct Received {
    std::mutex mutex;
    std::vector<std::vector<quon_effects_face_detection_result>> frames;
    std::vector<int> errors;
};
Received gReceived;

void onFaces(void*, quon_effects_face_detection_result* faces, int count) {
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    // Copies the faces during the call. A count of zero or less still adds an empty entry, so the
    // number of entries equals the number of calls.
    gReceived.frames.emplace_back(faces, faces + (count > 0 ? count : 0));
}

void onError(void*, int code, const char*) {
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    gReceived.errors.push_back(code);
}

class FaceDetectionThroughC : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        // The record outlives each test, so results of an earlier one must go before the next
        // session starts.
        std::lock_guard<std::mutex> lock(gReceived.mutex);
        gReceived.frames.clear();
        gReceived.errors.clear();
    }
    // Needs image and texture to be set first. Both callbacks are registered before the
    // environment comes up, so errors raised during init are recorded too.
    void run(int frames) {
        quon_effects_create(&handle);
        quon_register_error_callback(handle, onError);
        quon_register_face_detection_callback(handle, onFaces);
        quon_effects_enable_face_detection(handle, true);
        quon_effects_init_env(handle, image.width, image.height);
        quon_effects_video_frame_param param{image.width, image.height, 2};
        for (int i = 0; i < frames; ++i) {
            // The host's own texture id must come back, with or without a working model.
            EXPECT_EQ(quon_effects_process_texture(handle, static_cast<int>(texture), param),
                      static_cast<int>(texture));
        }
        quon_effects_uninit_env(handle);
        quon_effects_destroy(&handle);
    }
    void TearDown() override {
        if (texture) lumotest::deleteTexture(texture);
    }

    lumotest::HostContext host;
    lumotest::Image image;
    GLuint texture = 0;
    quon_effects_handle handle = nullptr;
};

TEST_F(FaceDetectionThroughC, TheAstronautsFaceIsReportedEveryFrame) {
    std::string dir = lumotest::realModelsDir() + "/FaceDetection";
    std::string why;
    // Skipping here leaves texture at 0, which TearDown checks before deleting.
    if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << "real face models absent: " << why;
    image = lumotest::loadPng(lumotest::astronautImagePath());
    ASSERT_EQ(image.width, 512);
    texture = lumotest::uploadTexture(image);
    const char* paths[] = {dir.c_str()};
    // Set before run() creates the handle, so the paths must carry over to an instance made later.
    quon_effects_set_models(paths, 1);
    run(3);

    std::lock_guard<std::mutex> lock(gReceived.mutex);
    EXPECT_TRUE(gReceived.errors.empty());
    ASSERT_EQ(gReceived.frames.size(), 3u) << "one call per frame";
    for (const auto& faces : gReceived.frames) {
        ASSERT_EQ(faces.size(), 1u);
        const quon_effects_rect& r = faces[0].rect;
        EXPECT_GT(faces[0].score, 1.0f);
        EXPECT_TRUE(lumotest::isAstronautFace(r.x, r.y, r.width, r.height));
    }
}

TEST_F(FaceDetectionThroughC, WithoutModelsTheErrorReachesTheHostAndFramesComeBack) {
    image = lumotest::quadrantPattern(640, 480);  // a candidate size: the copy is exact
    texture = lumotest::uploadTexture(image);
    run(2);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, 640, 480), image), 0);
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    // Only the first error is pinned down; the number of reports is left open.
    ASSERT_FALSE(gReceived.errors.empty());
    EXPECT_EQ(gReceived.errors.front(), 5000100) << "model path missing";
    EXPECT_TRUE(gReceived.frames.empty()) << "no analysis, no face results";
}

}  // namespace
