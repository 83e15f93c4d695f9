// A handle destroyed from one thread while four others hand it texture frames, the way a host with
// a capture thread per camera tears down: every call returns, however the threads interleave.
// And when the render thread does not come back from a frame (a driver call that never returns,
// stood in for by a filter that waits on a latch), every public call still returns within its
// bound, says why, and reports SDK error 7.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "core/ILumoEngine.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"
#include "support/TestFilters.h"
#include "support/TestSync.h"
#include "thread/LumoThread.h"

using lumotest::Signal;

namespace {

constexpr int kSide = 32;
constexpr int kFrameThreads = 4;
constexpr int kRgba = 2;

struct Reported {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> errors;
    void add(int code, const char* description) {
        std::lock_guard<std::mutex> lock(mutex);
        errors.emplace_back(code, description ? description : "");
    }
    std::vector<std::pair<int, std::string>> take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(errors, {});
    }
};
Reported gReported;
void onError(void*, int code, const char* description) { gReported.add(code, description); }

class TextureFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok()) << "no GL context";
        texture = lumotest::uploadTexture(lumotest::quadrantPattern(kSide, kSide));
        gReported.take();
    }
    void TearDown() override { lumotest::deleteTexture(texture); }

    // Four threads each hand the handle `frames` frames; `started` opens once every one has
    // handed its first.
    std::vector<std::shared_future<void>> runFrames(quon_effects_handle handle, int frames, Signal& started,
                                                    std::atomic<int>& count) {
        std::vector<std::shared_future<void>> threads;
        for (int t = 0; t < kFrameThreads; ++t) {
            threads.push_back(lumotest::launch([=, &started, &count] {
                quon_effects_video_frame_param param{kSide, kSide, kRgba};
                for (int frame = 0; frame < frames; ++frame) {
                    returned.fetch_add(quon_effects_process_texture(handle, static_cast<int>(texture), param) ==
                                               static_cast<int>(texture)
                                           ? 0
                                           : 1);
                    if (frame == 0 && count.fetch_add(1) + 1 == kFrameThreads) started.open();
                }
            }));
        }
        return threads;
    }

    lumotest::HostContext host;
    GLuint texture = 0;
    std::atomic<int> returned{0};  // frames that came back with another id than the one handed in
};

TEST_F(TextureFrames, DestroyWhileFourThreadsProcessNeverHangs) {
    constexpr int kTrials = 300;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        quon_effects_handle handle = nullptr;
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
        quon_register_error_callback(handle, onError);
        quon_effects_init_env(handle, kSide, kSide);
        ASSERT_TRUE(quon_effects_is_env_inited(handle));
        Signal started;
        std::atomic<int> count{0};
        auto threads = runFrames(handle, 4, started, count);
        started.wait();
        quon_effects_destroy(&handle);
        EXPECT_EQ(handle, nullptr);
        for (auto& thread : threads) lumotest::expectFinishes(thread, "a frame thread");
        for (auto& error : gReported.take()) ADD_FAILURE() << "reported " << error.first << ": " << error.second;
    }
    EXPECT_EQ(returned.load(), 0) << "every frame returns the texture it was handed";
}

// ---- A render thread that does not come back ----

// Holds the first frame on the render thread until released, as a driver call that never returns
// would; the frames after it never reach it. Static: the abandoned engine keeps the filter.
struct StuckFrame {
    Signal entered;
    Signal release;
    Signal left;
    std::atomic<int> frames{0};
};
StuckFrame gStuck;

class StuckRenderThread : public TextureFrames {
protected:
    void SetUp() override {
        TextureFrames::SetUp();
        previousLimit = LumoThread::getWaitLimit();
        LumoThread::setWaitLimit(std::chrono::milliseconds(300));
    }
    void TearDown() override {
        // The thread finishes its frame in the engine that was left to it, which is never freed;
        // a task posted behind the frame returns once the frame is over, before the host's
        // texture and context go.
        gStuck.release.open();
        gStuck.left.wait();
        if (stuckContext) stuckContext->runOnThread([] {});
        LumoThread::setWaitLimit(previousLimit);
        TextureFrames::TearDown();
    }
    std::chrono::milliseconds previousLimit{0};
    std::shared_ptr<lumo::LumoContext> stuckContext;
    lumotest::ScopedFilterClass holding{{3004, 1000, 0, true, false}, nullptr,
                                        [](lumotest::DeclaredFilter&, lumo::filter::RenderParams*) {
                                            if (gStuck.frames.fetch_add(1) > 0) return;
                                            gStuck.entered.open();
                                            gStuck.release.wait();
                                            gStuck.left.open();
                                        }};
};

TEST_F(StuckRenderThread, EveryCallReturnsSaysWhyAndReports) {
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_effects_handle kept = handle;
    quon_register_error_callback(handle, onError);
    quon_effects_init_env(handle, kSide, kSide);
    ASSERT_TRUE(quon_effects_is_env_inited(handle));
    auto engine = std::dynamic_pointer_cast<lumo::LumoEngine>(EffectsManager::getInstance()->findInstance(handle)->getEngine());
    ASSERT_TRUE(engine);
    stuckContext = engine->getContext();
    lumo::IFilterRef* ref = nullptr;
    engine->createFilter(3004, &ref, nullptr);
    ASSERT_NE(ref, nullptr);
    delete ref;

    Signal started;
    std::atomic<int> count{0};
    auto threads = runFrames(handle, 3, started, count);
    gStuck.entered.wait();
    started.wait();
    for (auto& thread : threads) lumotest::expectFinishes(thread, "a frame thread");
    EXPECT_EQ(returned.load(), 0) << "every frame comes back as it was handed in";

    auto calls = lumotest::launch([&] {
        quon_effects_enable_sharpen(kept, true);
        quon_effects_set_pendant(kept, "");
        quon_effects_uninit_env(kept);
        quon_effects_destroy(&handle);
    });
    lumotest::expectFinishes(calls, "the calls after the stuck frame");
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(gStuck.left.isOpen()) << "the frame is still held: every call returned without it";
    EXPECT_TRUE(engine->isAbandoned());
    engine.reset();

    auto errors = gReported.take();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().first, 7);
    EXPECT_NE(errors.front().second.find("has not finished a frame within 300 ms"), std::string::npos)
        << errors.front().second;
    for (auto& error : errors) EXPECT_EQ(error.first, 7) << error.second;
}

}  // namespace
