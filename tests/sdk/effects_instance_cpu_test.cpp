// One instance called from several host threads at once: destroy, un-init, enable and frames in
// any order. A stand-in for the face mesh filter holds a frame on the render thread with a latch,
// so the other calls arrive while it runs. No host context: the engine makes a context of its own
// and frames are in-memory RGBA buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "EffectsFaceDetection.h"
#include "EffectsInstance.h"
#include "EffectsManager.h"
#include "core/ILumoEngine.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/TestFilters.h"
#include "support/TestSync.h"

using lumotest::Signal;

namespace {

constexpr int kSide = 64;
constexpr int kSdkRgba = 2;

// Holds the first frame that reaches the face mesh stand-in (type 2086) until released.
struct FrameGate {
    Signal entered;
    Signal release;
    std::atomic<int> frames{0};
    lumotest::DeclaredFilter::RenderHook hook() {
        return [this](lumotest::DeclaredFilter&, lumo::filter::RenderParams*) {
            if (frames.fetch_add(1) > 0) return;
            entered.open();
            release.wait();
        };
    }
};

const lumotest::Declaration kFaceMeshStandIn{2086, 999, 0, true, false};

struct Buffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSide * kSide * 4, 90);
    void processOn(EffectsInstance& instance) {
        instance.processBuffer(bytes.data(), static_cast<unsigned>(bytes.size()), kSide, kSide, kSdkRgba);
    }
};

class EffectsInstanceThreads : public ::testing::Test {
protected:
    void SetUp() override {
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
        kept = handle;
        instance = EffectsManager::getInstance()->findInstance(handle);
        ASSERT_TRUE(instance);
    }
    void TearDown() override { quon_effects_destroy(&handle); }

    quon_effects_handle handle = nullptr;
    quon_effects_handle kept = nullptr;  // the handle value, still registered after destroy
    std::shared_ptr<EffectsInstance> instance;
};

TEST_F(EffectsInstanceThreads, EveryCallArrivingDuringAFrameIsSafeAndDestroyWins) {
    FrameGate gate;
    lumotest::FilterEvents events;
    lumotest::ScopedFilterClass faceMesh(kFaceMeshStandIn, &events, gate.hook());
    quon_effects_init_env(handle, kSide, kSide);
    quon_effects_enable_face_detection(handle, true);
    Buffer first, second;
    auto running = lumotest::launch([&] { first.processOn(*instance); });
    gate.entered.wait();

    std::vector<std::shared_future<void>> calls;
    calls.push_back(lumotest::launch([&] { quon_effects_destroy(&handle); }));
    calls.push_back(lumotest::launch([&] { quon_effects_enable_face_detection(kept, false); }));
    calls.push_back(lumotest::launch([&] { quon_effects_enable_face_detection(kept, true); }));
    calls.push_back(lumotest::launch([&] {
        quon_effects_video_frame_param param{kSide, kSide, kSdkRgba};
        quon_effects_process_texture(kept, 987654, param);
    }));
    calls.push_back(lumotest::launch([&] { quon_effects_uninit_env(kept); }));
    calls.push_back(lumotest::launch([&] { second.processOn(*instance); }));
    gate.release.open();
    lumotest::expectFinishes(running, "the held frame");
    for (auto& call : calls) lumotest::expectFinishes(call, "a call during the frame");

    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(instance->getState(), EffectsInstance::State_Destroyed);
    EXPECT_EQ(instance->getEngine(), nullptr);
    quon_effects_video_frame_param param{kSide, kSide, kSdkRgba};
    EXPECT_EQ(quon_effects_process_texture(kept, 5, param), 5);
    EXPECT_FALSE(quon_effects_is_env_inited(kept));
}

// The controller quon_effects_enable_face_detection was given just before another thread
// destroyed the instance: it must not reach the destroyed engine.
TEST_F(EffectsInstanceThreads, AControllerHandedOutBeforeDestroyReachesNoEngine) {
    lumotest::FilterEvents events;
    lumotest::ScopedFilterClass faceMesh(kFaceMeshStandIn, &events);
    quon_effects_init_env(handle, kSide, kSide);
    auto controller = std::static_pointer_cast<EffectsFaceDetection>(instance->getFeature(2086));
    ASSERT_TRUE(controller);
    std::weak_ptr<lumo::ILumoEngine> engine = instance->getEngine();
    quon_effects_destroy(&handle);
    EXPECT_TRUE(engine.expired()) << "the engine goes with the destroy when no call holds it";
    controller->enable(true);
    controller->onEngineReady();
    controller->onEngineDestroyed();
    EXPECT_TRUE(events.createdTypes().empty());
}

// Four host threads in quon_effects_process_texture and a fifth destroying the handle, with the
// destroy let go once every frame thread has run at least one frame.
TEST_F(EffectsInstanceThreads, DestroyDuringFramesFromFourThreads) {
    constexpr int kThreads = 4;
    constexpr int kTrials = 10;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        if (trial > 0) {
            quon_effects_create(&handle);
            kept = handle;
        }
        quon_effects_init_env(handle, kSide, kSide);
        std::atomic<int> started{0};
        Signal allStarted;
        std::vector<std::shared_future<void>> frames;
        for (int t = 0; t < kThreads; ++t) {
            frames.push_back(lumotest::launch([&, t] {
                quon_effects_video_frame_param param{kSide, kSide, kSdkRgba};
                for (int frame = 0; frame < 30; ++frame) {
                    EXPECT_EQ(quon_effects_process_texture(kept, 1000 + t, param), 1000 + t);
                    if (frame == 0 && started.fetch_add(1) + 1 == kThreads) allStarted.open();
                }
            }));
        }
        allStarted.wait();
        quon_effects_destroy(&handle);
        for (auto& frame : frames) lumotest::expectFinishes(frame, "a frame thread");
        EXPECT_EQ(handle, nullptr);
    }
}

}  // namespace
