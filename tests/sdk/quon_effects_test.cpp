// Frames through the C functions on real GL: the host's texture goes in, the chain runs on the
// engine's render thread, and the result is read back from the same texture.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "EffectsManager.h"
#include "core/ILumoEngine.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"
#include "support/TestFilters.h"

using lumotest::HostContext;
using lumotest::Image;

namespace {

// Keeps the handle beside each code, so a test can also check which instance an error was reported
// for.
struct ErrorLog {
    std::mutex mutex;
    std::vector<std::pair<void*, int>> errors;
};
ErrorLog gErrors;

// Takes the lock because the engine has a render thread of its own and the test reads the same
// list.
void recordError(void* handle, int code, const char*) {
    std::lock_guard<std::mutex> lock(gErrors.mutex);
    gErrors.errors.emplace_back(handle, code);
}

// Copies and empties the list in one locked step, so each check sees just the errors since the
// previous take and none is lost between reading and clearing.
std::vector<std::pair<void*, int>> takeErrors() {
    std::lock_guard<std::mutex> lock(gErrors.mutex);
    auto errors = gErrors.errors;
    gErrors.errors.clear();
    return errors;
}

// One colour throughout, so a single pixel read back tells which frame a result came from.
Image solid(int width, int height, lumotest::Rgba color) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, color);
    return image;
}

// Base for the frame tests. The host context is a member, so it is ready before SetUp and still
// there when a derived TearDown deletes textures.
class QuonEffectsFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok()) << "no GL context";
        // The log is global, so errors left by an earlier test are dropped here.
        takeErrors();
    }
    HostContext host;
    quon_effects_handle handle = nullptr;
};

// 640 x 480 is a candidate size: the chain runs at the frame's own size, so copies are exact.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Three things have to hold on every call: the returned name is the one passed in, the pixels
// match exactly, and each quadrant is where it was.
TEST_F(QuonEffectsFrames, PassThroughKeepsQuadrantsAndChannels) {
    Image pattern = lumotest::quadrantPattern(kWidth, kHeight);
    GLuint texture = lumotest::uploadTexture(pattern);
    quon_effects_create(&handle);
    ASSERT_NE(handle, nullptr);
    quon_register_error_callback(handle, recordError);
    quon_effects_init_env(handle, kWidth, kHeight);
    ASSERT_TRUE(quon_effects_is_env_inited(handle));

    // Format 2 is RGBA, so the channels need no swap.
    quon_effects_video_frame_param param{kWidth, kHeight, 2};
    // The same texture goes in every call, as a camera preview would; every call must give the
    // pattern back (an odd number of flips would only show on some calls).
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(quon_effects_process_texture(handle, static_cast<int>(texture), param), static_cast<int>(texture));
        Image result = lumotest::readTexture(texture, kWidth, kHeight);
        EXPECT_EQ(lumotest::maxChannelDifference(result, pattern), 0) << "call " << frame + 1;
        // These points lie 10 pixels in from the edges, one in each quadrant: (10, 10), (630, 10),
        // (10, 470) and (630, 470). A mirrored or turned picture would put a different colour
        // there.
        EXPECT_EQ(result.at(10, 10), lumotest::quadrantColor(0));
        EXPECT_EQ(result.at(kWidth - 10, 10), lumotest::quadrantColor(1));
        EXPECT_EQ(result.at(10, kHeight - 10), lumotest::quadrantColor(2));
        EXPECT_EQ(result.at(kWidth - 10, kHeight - 10), lumotest::quadrantColor(3));
    }
    EXPECT_TRUE(takeErrors().empty());

    quon_effects_uninit_env(handle);
    EXPECT_FALSE(quon_effects_is_env_inited(handle));
    quon_effects_destroy(&handle);
    EXPECT_EQ(handle, nullptr);
    lumotest::deleteTexture(texture);
}

// The chain draws the frame converted one call earlier: calls 1 and 2 give frame 1, call 3 frame 2.
TEST_F(QuonEffectsFrames, ChainRunsOneFrameBehind) {
    // Three clearly different colours, so each result can be traced to the call that supplied it.
    const lumotest::Rgba colors[3] = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255}};
    quon_effects_create(&handle);
    quon_effects_init_env(handle, kWidth, kHeight);
    quon_effects_video_frame_param param{kWidth, kHeight, 2};
    // Indexes into `colors`, from 0: the third call uploads colour 2 but has to return colour 1,
    // the frame of the second call.
    const int expectedFrame[3] = {0, 0, 1};
    for (int call = 0; call < 3; ++call) {
        // A new texture for each call starts with that call's own colour. On call 2 a library that
        // wrote nothing would leave colour 1 there, while the chain has to deliver colour 0.
        GLuint texture = lumotest::uploadTexture(solid(kWidth, kHeight, colors[call]));
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
        Image result = lumotest::readTexture(texture, kWidth, kHeight);
        EXPECT_EQ(result.at(kWidth / 2, kHeight / 2), colors[expectedFrame[call]]) << "call " << call + 1;
        lumotest::deleteTexture(texture);
    }
    quon_effects_destroy(&handle);
}

// Format 1 is BGRA. A swap done on one side only would exchange red and blue in the result and
// fail the exact comparison.
TEST_F(QuonEffectsFrames, BgraFrameComesBackInBgra) {
    Image pattern = lumotest::quadrantPattern(kWidth, kHeight);
    GLuint texture = lumotest::uploadTexture(pattern);
    quon_effects_create(&handle);
    quon_effects_init_env(handle, kWidth, kHeight);
    quon_effects_video_frame_param param{kWidth, kHeight, 1};
    // Swapped into RGBA on the way in and back on the way out: the caller's bytes are unchanged.
    for (int frame = 0; frame < 2; ++frame) {
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
        EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, kWidth, kHeight), pattern), 0);
    }
    quon_effects_destroy(&handle);
    lumotest::deleteTexture(texture);
}

// A frame sent before init is handed back under its own name, and sending it must not bring the
// environment up.
TEST_F(QuonEffectsFrames, ProcessBeforeInitReturnsTheTextureUntouched) {
    Image pattern = lumotest::quadrantPattern(64, 48);
    GLuint texture = lumotest::uploadTexture(pattern);
    quon_effects_create(&handle);
    quon_effects_video_frame_param param{64, 48, 2};
    EXPECT_EQ(quon_effects_process_texture(handle, static_cast<int>(texture), param), static_cast<int>(texture));
    EXPECT_FALSE(quon_effects_is_env_inited(handle));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, 64, 48), pattern), 0);
    quon_effects_destroy(&handle);
    lumotest::deleteTexture(texture);
}

// Frames that cannot be right come back untouched, run no filter and are reported once per change
// (SDK error 5000006).
class QuonEffectsRefusedFrames : public QuonEffectsFrames {
protected:
    void SetUp() override {
        // The base goes first: it checks the host context, which has to be there before init, and
        // empties the error log.
        QuonEffectsFrames::SetUp();
        quon_effects_create(&handle);
        quon_register_error_callback(handle, recordError);
        quon_effects_init_env(handle, kWidth, kHeight);
        ASSERT_TRUE(quon_effects_is_env_inited(handle));
        // A filter of the chain that counts its frames.
        lumo::IFilterRef* ref = nullptr;
        // Type 3004 is the class registered by `counting`. That member is built before SetUp runs,
        // so the class is known by the time the engine is asked for it.
        EffectsManager::getInstance()->findInstance(handle)->getEngine()->createFilter(3004, &ref, nullptr);
        ASSERT_NE(ref, nullptr);
        delete ref;
        good = lumotest::uploadTexture(lumotest::quadrantPattern(kWidth, kHeight));
        // Drops whatever the set-up reported, so a test's first errorCodes() holds only its own
        // errors.
        takeErrors();
    }
    // The handle goes first, while the counter, the events and the counting class its filter uses
    // still exist; members are destroyed only after TearDown.
    void TearDown() override {
        quon_effects_destroy(&handle);
        lumotest::deleteTexture(good);
    }
    // The result of one frame, and whether the counting filter ran.
    bool ran(int texture, int width, int height, int* result) {
        // Compares the counter around one call, which relies on the chain having run by the time
        // the call returns.
        int before = renders.load();
        *result = quon_effects_process_texture(handle, texture, quon_effects_video_frame_param{width, height, 2});
        return renders.load() > before;
    }
    // Empties the log as it reads, so a second call straight after gives an empty list.
    std::vector<int> errorCodes() {
        std::vector<int> codes;
        for (auto& error : takeErrors()) codes.push_back(error.second);
        return codes;
    }

    // Atomic because the chain renders on the engine's thread while the test reads the count. Keep
    // `renders` and `events` above `counting`: it refers to both, and members are destroyed in
    // reverse order, so it goes before them.
    std::atomic<int> renders{0};
    lumotest::FilterEvents events;
    lumotest::ScopedFilterClass counting{{3004, 1000, 0, true, false}, &events,
                                         [this](lumotest::DeclaredFilter&, lumo::filter::RenderParams*) { ++renders; }};
    GLuint good = 0;
};

TEST_F(QuonEffectsRefusedFrames, TexturesAndSizesThatCannotBeRight) {
    // Gives a name that was once a real texture and no longer is, unlike 987654, which was never
    // made.
    GLuint deleted = lumotest::uploadTexture(lumotest::quadrantPattern(8, 8));
    lumotest::deleteTexture(deleted);
    GLuint withoutStorage = 0;
    // Generating a name only reserves it; the first bind makes the texture object. No image is
    // ever specified, so it has no size. glFinish completes these commands before the engine is
    // given the name.
    glGenTextures(1, &withoutStorage);
    glBindTexture(GL_TEXTURE_2D, withoutStorage);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
    struct Case {
        const char* name;
        int texture, width, height;
    };
    const Case cases[] = {
        {"texture 0", 0, kWidth, kHeight},
        {"texture -1", -1, kWidth, kHeight},
        {"a deleted texture", static_cast<int>(deleted), kWidth, kHeight},
        {"a texture without storage", static_cast<int>(withoutStorage), kWidth, kHeight},
        {"a number never made", 987654, kWidth, kHeight},
        {"0 x 0", static_cast<int>(good), 0, 0},
        {"negative width", static_cast<int>(good), -640, kHeight},
        {"negative height", static_cast<int>(good), kWidth, -1},
        {"wider than any texture", static_cast<int>(good), 16385, kHeight},
    };
    int result = 0;
    // A good frame first shows that the counting filter really runs. Without it, every "did not
    // run" below could pass with a broken counter.
    ASSERT_TRUE(ran(static_cast<int>(good), kWidth, kHeight, &result));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ran(c.texture, c.width, c.height, &result));
        EXPECT_EQ(result, c.texture);
        // Each row differs from the one before in texture or size, so each counts as a change and
        // gives exactly one report.
        EXPECT_EQ(errorCodes(), std::vector<int>{5000006});
    }
    lumotest::deleteTexture(withoutStorage);
}

// The sequence walks through the reporting rule: a repeat is silent, a changed size is reported,
// and an accepted frame makes the same refusal count as new.
TEST_F(QuonEffectsRefusedFrames, ReportedOncePerChangeNotEveryFrame) {
    int result = 0;
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(ran(987654, kWidth, kHeight, &result));
    EXPECT_EQ(errorCodes(), std::vector<int>{5000006}) << "the same refused frame three times";
    // Same texture number, but the height goes from 480 to 0, which is enough to count as another
    // frame.
    EXPECT_FALSE(ran(987654, kWidth, 0, &result));
    EXPECT_EQ(errorCodes(), std::vector<int>{5000006}) << "another size";
    EXPECT_TRUE(ran(static_cast<int>(good), kWidth, kHeight, &result));
    // Identical to the refused frame before the good one, so it is the good frame in between that
    // brings the report back.
    EXPECT_FALSE(ran(987654, kWidth, 0, &result));
    EXPECT_EQ(errorCodes(), std::vector<int>{5000006}) << "again after a frame was taken";
}

// Both rounds use one handle, so the second init has to build a working chain after uninit took
// the first one down. Two calls a round also cover the frame drawn one call late.
TEST_F(QuonEffectsFrames, ReinitialisedEnvironmentRendersAgain) {
    Image pattern = lumotest::quadrantPattern(kWidth, kHeight);
    GLuint texture = lumotest::uploadTexture(pattern);
    quon_effects_create(&handle);
    quon_effects_video_frame_param param{kWidth, kHeight, 2};
    for (int round = 0; round < 2; ++round) {
        quon_effects_init_env(handle, kWidth, kHeight);
        ASSERT_TRUE(quon_effects_is_env_inited(handle));
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
        EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, kWidth, kHeight), pattern), 0)
            << "round " << round;
        quon_effects_uninit_env(handle);
    }
    quon_effects_destroy(&handle);
    lumotest::deleteTexture(texture);
}

TEST_F(QuonEffectsFrames, EngineErrorsReachTheCallbackAsSdkCodes) {
    quon_effects_create(&handle);
    quon_register_error_callback(handle, recordError);
    quon_effects_init_env(handle, 320, 240);
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    ASSERT_TRUE(instance);
    lumo::IFilterRef* ref = nullptr;
    // No filter is made for type 9999, so the reference stays null and the failure arrives through
    // the callback.
    instance->getEngine()->createFilter(9999, &ref, nullptr);
    EXPECT_EQ(ref, nullptr);
    auto errors = takeErrors();
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(errors.size(), 1u);
    // The callback's first argument is the handle of the instance whose engine failed.
    EXPECT_EQ(errors[0].first, handle);
    EXPECT_EQ(errors[0].second, 5000109);
    quon_effects_destroy(&handle);
}

}  // namespace
