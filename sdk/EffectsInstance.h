// The object behind one SDK handle: owns one engine and one controller per effect type, tells
// the controllers when the engine comes and goes, forwards frames and turns engine errors into
// SDK error codes for the host's callback.
//
// Host threads may call one instance concurrently, in any order. The environment, frames and
// teardown take turns under one lock; controllers reach the engine through weak references (see
// EffectsFeature), so a destroy never frees an engine that a controller call is still using.
// No call waits for the lock without bound: a frame gives up on a render thread that does not
// come back (the engine is then abandoned, kept but never freed), and whoever waits for the lock
// gives up at twice that limit; each gives up with a log line and SDK error 7.
// From inside a host callback (which runs while a frame or a filter creation is under way) a
// destroy or un-init is deferred until that call is over (runDeferred), and an init or a frame
// is refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "BoundedMutex.h"
#include "EffectsFeature.h"
#include "core/EngineError.h"

namespace lumo {
class ILumoEngine;
}

using EffectsErrorCallback = void (*)(void* userData, int code, const char* description);

// An SDK error kept until there is a callback to hand it to.
struct HeldError {
    int code;
    std::string description;
};

class EffectsInstance : public IEngineErrorListener, public std::enable_shared_from_this<EffectsInstance> {
public:
    enum State : int { State_New = 0, State_Ready = 1, State_Destroyed = 2 };

    EffectsInstance();
    virtual int init();
    virtual int destroy();
    virtual int initEnv(int width, int height);
    virtual int uninitEnv();
    virtual bool isEnvInited();
    virtual void OnError(int code, const std::string description);
    virtual int processTexture(int textureId, int width, int height, int format);
    virtual void processYUV(uint8_t** planes, int* planeSizes, int width, int height, int format);
    virtual void processBuffer(void* data, unsigned size, int width, int height, int format);
    virtual std::shared_ptr<EffectsFeature> getFeature(int type);
    virtual void setErrorCallback(void* userData, EffectsErrorCallback callback);
    // Errors of the model and resource settings made while no instance existed to hear them,
    // handed over at creation. They reach the host once, when it registers its callback.
    void holdErrors(std::vector<HeldError> errors);
    ~EffectsInstance() override;
    void onEngineError(int code, int filterType) override;
    // The description the host gets is the engine's reason.
    void onEngineError(int code, int filterType, const char* reason) override;

    // Carries out a destroy or un-init that a host callback asked for. Called when the host's
    // call that ran the callback is over; does nothing when none is waiting.
    void runDeferred();
    // Whether any instance has a deferred destroy or un-init waiting.
    static bool hasDeferred();

    int getState() const { return mState.load(); }
    // The engine, empty before init and after destroy.
    std::shared_ptr<lumo::ILumoEngine> getEngine() const;

private:
    enum Deferred : int { Deferred_UnInit = 1, Deferred_Destroy = 2 };

    // Runs `frame` with the engine while the environment is ready; false when it did not run.
    template <typename Frame>
    bool withReadyEngine(const char* function, Frame frame);
    // What a destroy does at once, wherever it is called: every later call is a no-op and the
    // host's callback is gone.
    void markDestroyed();
    int teardown();
    // Takes the lifecycle lock, waiting at most twice the render thread's wait limit; false when it
    // gave up (logged, and reported to the host as 7).
    bool lockLifecycle(std::unique_lock<BoundedMutex>& lock, const char* function);
    int unInitEnvironment();
    void deliverHeldErrors();
    void defer(Deferred work, const char* function);

    std::atomic<int> mState{State_New};
    std::atomic<int> mDeferred{0};
    // Held by initEnv, uninitEnv, destroy and the frames for their whole duration.
    BoundedMutex mLifecycleMutex;
    mutable std::mutex mEngineMutex;
    std::shared_ptr<lumo::ILumoEngine> mEngine;
    // Read on the reporting thread (often the render thread) while the host may change them.
    std::mutex mCallbackMutex;
    EffectsErrorCallback mErrorCallback = nullptr;
    void* mUserData = nullptr;
    std::vector<HeldError> mHeldErrors;
    std::mutex mFeaturesMutex;
    std::unordered_map<int, std::shared_ptr<EffectsFeature>> mFeatures;
};
