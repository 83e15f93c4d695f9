// A host that makes its GL context with plain EGL, with no call into the library's context layer,
// and uses the library through the C functions: frames reach its textures on either display
// handle, and a context the library cannot share is reported once while its frames stay untouched.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "core/LumoEngine.h"
#include "filters/FilterType.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "support/PlainEglHost.h"

using lumotest::Image;
using lumotest::PlainEglHost;

namespace {

// The C callbacks have no test object to write to, so they record here, and each Session empties
// the record first. The mutex lets a callback run on a thread other than the test's.
struct Received {
    std::mutex mutex;
    std::vector<int> errors;
    std::vector<std::vector<quon_effects_face_detection_result>> faces;
} gReceived;

void onError(void*, int code, const char*) {
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    gReceived.errors.push_back(code);
}

// The results are copied during the call, so the record does not depend on the library's array
// afterwards. A count of zero or less stores an empty list, so a callback without faces still adds
// one entry.
void onFaces(void*, quon_effects_face_detection_result* faces, int count) {
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    gReceived.faces.emplace_back(faces, faces + (count > 0 ? count : 0));
}

// Hands out a copy made under the lock, so the caller compares it without holding the mutex. The
// mutex is not recursive: do not call this while holding it.
std::vector<int> errors() {
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    return gReceived.errors;
}

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSdkRgba = 2;

// Row y moves to height - 1 - y and columns stay: of 480 rows, row 0 lands in row 479 and row 479
// in row 0.
Image flippedRows(const Image& image) {
    Image flipped(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) flipped.set(x, image.height - 1 - y, image.at(x, y));
    return flipped;
}

// One handle from create to destroy; frames go through the C functions.
class Session {
public:
    // The host's context must already be current here, because the engine decides about sharing
    // during init. The old record is emptied before the handle exists, and the error callback is
    // registered before init, so that an error raised by init itself is recorded. Settings that
    // must be in place before the environment go into `beforeInit`.
    explicit Session(const std::function<void(quon_effects_handle)>& beforeInit = nullptr, int width = kWidth,
                     int height = kHeight) {
        {
            std::lock_guard<std::mutex> lock(gReceived.mutex);
            gReceived.errors.clear();
            gReceived.faces.clear();
        }
        quon_effects_create(&handle);
        quon_register_error_callback(handle, onError);
        if (beforeInit) beforeInit(handle);
        log = std::make_unique<lumotest::LogCapture>();  // the manager exists now: it no longer takes the sink
        quon_effects_init_env(handle, width, height);
    }
    // The log capture is a member, so it is released only after this body and still covers the
    // teardown.
    ~Session() {
        quon_effects_uninit_env(handle);
        quon_effects_destroy(&handle);
    }
    // Null when the handle is not registered, when the instance has no engine, or when its engine
    // is not a LumoEngine.
    std::shared_ptr<lumo::LumoEngine> engine() const {
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        return instance ? std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine()) : nullptr;
    }
    // A frame from a fresh copy of `image` in `texture`, as a camera hands its frames over.
    int frame(GLuint texture, const Image& image) {
        // The library writes its result into this same texture, so the input has to be restored
        // before each call. Without that, a row flip would turn the picture upside down on call 1
        // and upright again on call 2.
        lumotest::writeTexture(texture, image);
        return quon_effects_process_texture(handle, static_cast<int>(texture), {image.width, image.height, kSdkRgba});
    }
    // An RGBA frame in memory, which needs no shared context; returns what the library wrote back.
    Image bufferFrame(const Image& image) {
        // processBuffer works in place, so it gets a copy and the caller's image stays usable as
        // the expected picture.
        Image frame = image;
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        // The instance is used without a null check: the session's handle has to be registered.
        instance->processBuffer(frame.pixels.data(), static_cast<unsigned>(frame.pixels.size()), frame.width,
                                frame.height, kSdkRgba);
        return frame;
    }

    quon_effects_handle handle = nullptr;
    std::unique_ptr<lumotest::LogCapture> log;
};

// Runs each test once per host display. The host is built with the fixture, before any Session in
// a test body, and outlives those sessions.
class PlainEglHostFrames : public ::testing::TestWithParam<PlainEglHost::Options> {
protected:
    // A fatal failure here keeps the test body from running without a context.
    void SetUp() override { ASSERT_TRUE(host.ok()) << host.why(); }
    PlainEglHost host{GetParam()};
};

TEST_P(PlainEglHostFrames, FramesReachTheHostsTexture) {
    struct Case {
        const char* name;
        const char* flip;  // creation text of the flip filter; null: none
        bool flipsRows;
    } cases[] = {{"pass-through", nullptr, false}, {"flip filter", "y", true}};
    const Image pattern = lumotest::quadrantPattern(kWidth, kHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLuint texture = lumotest::uploadTexture(pattern);
        Session session;
        ASSERT_NE(session.engine(), nullptr);
        if (c.flip) {
            // The flip filter is added after init, since it is created on the engine. Deleting the
            // returned reference leaves the filter in the chain: the flipped rows expected below
            // depend on it.
            lumo::FilterInitData data(c.flip);
            lumo::IFilterRef* ref = nullptr;
            session.engine()->createFilter(lumo::FilterType_TextureFlip, &ref, &data);
            ASSERT_NE(ref, nullptr);
            delete ref;
        }
        const Image expected = c.flipsRows ? flippedRows(pattern) : pattern;
        // Each call gets the same picture, so a chain that draws an earlier frame still has to
        // give the expected result on every call.
        for (int call = 1; call <= 3; ++call) {
            EXPECT_EQ(session.frame(texture, pattern), static_cast<int>(texture));
            EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, kWidth, kHeight), expected), 0)
                << "call " << call;
        }
        EXPECT_EQ(session.engine()->getFrameCounter(), 3);
        EXPECT_TRUE(errors().empty());
        // A correct picture alone would not say how the context was made; this message shows that
        // it joined the host's share group.
        EXPECT_TRUE(session.log->contains("RenderContext::createContext, get context share group succeed"));
        lumotest::deleteTexture(texture);
    }
}

TEST_P(PlainEglHostFrames, FaceCallbackReportsThePortraitsFace) {
    std::string why;
    // The models are optional on a test machine, so their absence skips the test instead of
    // failing it.
    if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << "real face models absent: " << why;
    const Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    ASSERT_EQ(portrait.width, 512);
    GLuint texture = lumotest::uploadTexture(portrait);
    const std::string dir = lumotest::realModelsDir() + "/FaceDetection";
    const char* paths[] = {dir.c_str()};
    quon_effects_set_models(paths, 1);
    {
        // The inner scope ends the session before the results are read. Callback, detection switch
        // and model paths are all set before init, so the first frame can already be reported.
        Session session([](quon_effects_handle handle) {
            quon_register_face_detection_callback(handle, onFaces);
            quon_effects_enable_face_detection(handle, true);
        }, portrait.width, portrait.height);
        for (int call = 0; call < 3; ++call) session.frame(texture, portrait);
    }
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    // Read directly, not through errors(), which would lock the mutex already held here.
    EXPECT_TRUE(gReceived.errors.empty());
    // One callback for each of the three frames; a frame without a face would still count here but
    // fail the size check below.
    ASSERT_EQ(gReceived.faces.size(), 3u);
    for (const auto& faces : gReceived.faces) {
        ASSERT_EQ(faces.size(), 1u);
        const quon_effects_rect& r = faces[0].rect;
        EXPECT_TRUE(lumotest::isAstronautFace(r.x, r.y, r.width, r.height));
    }
    lumotest::deleteTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(Displays, PlainEglHostFrames,
                         ::testing::Values(lumotest::kSurfacelessHost, lumotest::kSecondDisplayHost),
                         lumotest::hostName);

// Without a current context the engine makes its own, as before, and reports nothing. A host
// context the engine cannot share is reported once at init; its texture frames are handed back
// untouched and run no chain, while frames in memory still run.
TEST(PlainEglHostUnshared, ReportedOnceAndFramesUntouched) {
    struct Case {
        PlainEglHost::Options host;  // name "none": no context current
        const char* message;
        std::vector<int> errors;
    };
    // The three hosts fail at different points. Desktop OpenGL is logged as version 0 and ES 2 as
    // version 2, while the third gets as far as creating the shared context, which EGL then
    // refuses.
    PlainEglHost::Options desktop{"desktop OpenGL", false, EGL_OPENGL_API};
    PlainEglHost::Options es2{"OpenGL ES 2", false, EGL_OPENGL_ES_API, 2};
    PlainEglHost::Options refused{"reset strategy EGL will not share", false, EGL_OPENGL_ES_API, 3, true};
    const Case cases[] = {
        {{"none"}, "RenderContext::createContext, have no share context, create context directly", {}},
        {desktop, "RenderContext::createContext, share context failed, current context gl version is 0", {5000006}},
        {es2, "RenderContext::createContext, share context failed, current context gl version is 2", {5000006}},
        {refused, "RenderContext::createContext, create context in share group failed, create context directly",
         {5000006}},
    };
    const Image pattern = lumotest::quadrantPattern(kWidth, kHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.name);
        std::unique_ptr<PlainEglHost> host;
        if (std::string(c.host.name) != "none") {
            host = std::make_unique<PlainEglHost>(c.host);
            ASSERT_TRUE(host->ok()) << host->why();
        }
        // Also catches a context left current by an earlier case, which would make the "none" case
        // meaningless.
        ASSERT_EQ(eglGetCurrentContext() != EGL_NO_CONTEXT, host != nullptr);
        // Without a host there is no current context to make a texture in; 0 then skips the
        // texture part below.
        GLuint texture = host ? lumotest::uploadTexture(pattern) : 0;
        Session session;
        EXPECT_TRUE(session.log->contains(c.message));
        if (texture) {
            for (int call = 0; call < 2; ++call) EXPECT_EQ(session.frame(texture, pattern), static_cast<int>(texture));
            // The frame counter separates frames handed back unprocessed from frames a
            // pass-through chain would return with the same pixels.
            EXPECT_EQ(session.engine()->getFrameCounter(), 0) << "no chain ran for the texture frames";
            EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, kWidth, kHeight), pattern), 0);
            lumotest::deleteTexture(texture);
        }
        EXPECT_EQ(lumotest::maxChannelDifference(session.bufferFrame(pattern), pattern), 0);
        // Only the frame in memory counts: the two texture frames before it left the counter at 0.
        EXPECT_EQ(session.engine()->getFrameCounter(), 1);
        // Checked after all frames, so the single 5000006 covers init, two texture frames and one
        // memory frame; a report per frame would make the list longer.
        EXPECT_EQ(errors(), c.errors);
    }
}

}  // namespace
