// One instance called from several host threads at once: destroy, un-init, enable and frames in
// any order, and from inside its own callbacks. Stand-ins for the face mesh filter hold a frame on
// the render thread with a latch, or call the host's callbacks, so the other calls arrive while a
// frame or a creation runs. No host context: the engine makes a context of its own and frames are
// in-memory RGBA buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EffectsFaceDetection.h"
#include "EffectsInstance.h"
#include "EffectsManager.h"
#include "core/ILumoEngine.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "filters/Filter.h"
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

// Four host threads running frames and a fifth destroying the handle, with the destroy let go
// once every frame thread has run at least one frame. The frames are in-memory buffers: without
// the host's context, texture frames would come back before they reach the chain.
TEST_F(EffectsInstanceThreads, DestroyDuringFramesFromFourThreads) {
    constexpr int kThreads = 4;
    constexpr int kTrials = 10;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        if (trial > 0) {
            quon_effects_create(&handle);
            kept = handle;
            instance = EffectsManager::getInstance()->findInstance(handle);
        }
        quon_effects_init_env(handle, kSide, kSide);
        std::atomic<int> started{0};
        Signal allStarted;
        std::vector<std::shared_future<void>> frames;
        for (int t = 0; t < kThreads; ++t) {
            frames.push_back(lumotest::launch([&] {
                Buffer buffer;
                for (int frame = 0; frame < 10; ++frame) {
                    buffer.processOn(*instance);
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

// ---- Calls from inside the host's callbacks ----

enum class Callback { ErrorDuringInit, ErrorDuringFrame, FacesDuringFrame };
enum class Reentry { Destroy, UnInit, Frame, Init };

struct ReentryCase {
    Callback callback;
    Reentry call;
};

std::string nameOf(const ReentryCase& c) {
    const char* callbacks[] = {"ErrorDuringInit", "ErrorDuringFrame", "FacesDuringFrame"};
    const char* calls[] = {"Destroy", "UnInit", "Frame", "Init"};
    return std::string(calls[static_cast<int>(c.call)]) + "From" + callbacks[static_cast<int>(c.callback)];
}

void PrintTo(const ReentryCase& c, std::ostream* out) { *out << nameOf(c); }

// Stands in for the face mesh filter: its handle takes the face callback, and it reports an
// engine error as it initialises or each frame, and the faces of each frame, as the real one does.
class CallingFaceMesh : public lumo::filter::Filter {
public:
    class FilterRefImpl : public lumo::FilterRefImplBase<lumo::IFaceMeshFilterRef, CallingFaceMesh> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setFaceDetectionCallback(lumo::IFaceDetectionCallback* callback) override {
            post([callback](CallingFaceMesh& filter) { filter.mCallback = callback; });
        }
    };

    CallingFaceMesh(const std::shared_ptr<lumo::LumoContext>& context, Callback callback)
        : Filter(context, 2086), mWhen(callback) {}
    int getOrder() override { return 999; }
    lumo::IFilterRef* newFilterRef(const std::shared_ptr<lumo::LumoContext>& context,
                                   const std::shared_ptr<Filter>& self) override {
        return new FilterRefImpl(context, self);
    }

protected:
    void onInit(lumo::FilterInitParams*) override {
        if (mWhen == Callback::ErrorDuringInit) mContext->reportError(lumo::EngineError_ModelPathMissing, 2086);
    }
    std::shared_ptr<lumo::LumoTexture> onRender(lumo::filter::RenderParams* params) override {
        if (mWhen == Callback::ErrorDuringFrame) mContext->reportError(lumo::EngineError_InferenceFailed, 2086);
        if (mWhen == Callback::FacesDuringFrame && mCallback) mCallback->onFaceDetected(0, nullptr);
        return params->input;
    }

private:
    Callback mWhen;
    lumo::IFaceDetectionCallback* mCallback = nullptr;
};

// What the host's callbacks do, for the case that runs.
struct Host {
    Reentry call = Reentry::Destroy;
    std::atomic<int> calls{0};
    std::atomic<int> frameResult{0};
    void reenter(void* handle) {
        if (calls.fetch_add(1) > 0) return;  // once is enough
        quon_effects_handle target = handle;
        quon_effects_video_frame_param param{kSide, kSide, kSdkRgba};
        switch (call) {
            case Reentry::Destroy: quon_effects_destroy(&target); break;
            case Reentry::UnInit: quon_effects_uninit_env(target); break;
            case Reentry::Frame: frameResult = quon_effects_process_texture(target, 4242, param); break;
            case Reentry::Init: quon_effects_init_env(target, kSide, kSide); break;
        }
    }
};
Host gHost;

// Only the stand-in's own reports: an engine without the host's context reports others at init.
void onError(void* handle, int code, const char*) {
    if (code == 5000100 || code == 5000103) gHost.reenter(handle);
}
void onFaces(void* handle, quon_effects_face_detection_result*, int) { gHost.reenter(handle); }

class CallbackReentry : public EffectsInstanceThreads, public ::testing::WithParamInterface<ReentryCase> {};

// The call made from the callback neither crashes nor hangs: a destroy or an un-init takes effect
// once the call that ran the callback is over; a frame or an init from there is refused.
TEST_P(CallbackReentry, NeitherCrashesNorHangs) {
    const ReentryCase c = GetParam();
    gHost.call = c.call;
    gHost.calls = 0;
    gHost.frameResult = 0;
    lumotest::ScopedFilterClass faceMesh(2086,
                                         [c](const std::shared_ptr<lumo::LumoContext>& context, lumo::FilterType) {
                                             return std::make_shared<CallingFaceMesh>(context, c.callback);
                                         });
    quon_register_error_callback(handle, onError);
    quon_register_face_detection_callback(handle, onFaces);
    quon_effects_enable_face_detection(handle, true);
    auto run = lumotest::launch([&] {
        quon_effects_init_env(kept, kSide, kSide);
        if (c.callback == Callback::ErrorDuringInit) return;
        quon_effects_video_frame_param param{kSide, kSide, kSdkRgba};
        Buffer frame;
        frame.processOn(*instance);  // the first frame runs the chain on a frame the engine converted
        quon_effects_process_texture(kept, 77, param);
    });
    lumotest::expectFinishes(run, "the call that ran the callback");
    EXPECT_GE(gHost.calls.load(), 1);

    auto engine = std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine());
    switch (c.call) {
        case Reentry::Destroy:
            EXPECT_EQ(instance->getState(), EffectsInstance::State_Destroyed);
            EXPECT_EQ(instance->getEngine(), nullptr);
            handle = nullptr;
            break;
        case Reentry::UnInit:
            EXPECT_FALSE(quon_effects_is_env_inited(kept));
            ASSERT_TRUE(engine);
            EXPECT_FALSE(engine->isInitialized());
            break;
        case Reentry::Frame:
        case Reentry::Init:
            EXPECT_TRUE(quon_effects_is_env_inited(kept));
            if (c.call == Reentry::Frame) {
                EXPECT_EQ(gHost.frameResult.load(), 4242) << "handed back untouched";
            }
            break;
    }
}

const ReentryCase kReentryCases[] = {
    {Callback::ErrorDuringInit, Reentry::Destroy},  {Callback::ErrorDuringInit, Reentry::UnInit},
    {Callback::ErrorDuringInit, Reentry::Frame},    {Callback::ErrorDuringInit, Reentry::Init},
    {Callback::ErrorDuringFrame, Reentry::Destroy}, {Callback::ErrorDuringFrame, Reentry::UnInit},
    {Callback::ErrorDuringFrame, Reentry::Frame},   {Callback::ErrorDuringFrame, Reentry::Init},
    {Callback::FacesDuringFrame, Reentry::Destroy}, {Callback::FacesDuringFrame, Reentry::UnInit},
    {Callback::FacesDuringFrame, Reentry::Frame},   {Callback::FacesDuringFrame, Reentry::Init},
};
INSTANTIATE_TEST_SUITE_P(Callbacks, CallbackReentry, ::testing::ValuesIn(kReentryCases),
                         [](const ::testing::TestParamInfo<ReentryCase>& info) { return nameOf(info.param); });

// A destroyed handle takes no error callback and receives nothing of what live ones are sent.
TEST_F(EffectsInstanceThreads, ADestroyedHandleGetsNoErrors) {
    struct Received {
        std::atomic<int> count{0};
    };
    static Received received;
    received.count = 0;
    quon_effects_destroy(&handle);
    quon_register_error_callback(kept, [](void*, int, const char*) { received.count.fetch_add(1); });
    const char* unusable[] = {"/nonexistent/models"};
    quon_effects_set_models(unusable, 1);  // 5000100 to every registered instance
    EXPECT_EQ(received.count.load(), 0);
}

}  // namespace
