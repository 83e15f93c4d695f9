// The object behind one SDK handle: owns one engine and one controller per effect type, tells
// the controllers when the engine comes and goes, forwards frames and turns engine errors into
// SDK error codes for the host's callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "EffectsFeature.h"
#include "core/EngineError.h"

namespace lumo {
class ILumoEngine;
}

using EffectsErrorCallback = void (*)(void* userData, int code, const char* description);

class EffectsInstance : public IEngineErrorListener {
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
    ~EffectsInstance() override;
    void onEngineError(int code, int filterType) override;

    int getState() const { return mState.load(); }
    lumo::ILumoEngine* getEngine() const { return mEngine; }

private:
    std::atomic<int> mState{State_New};
    lumo::ILumoEngine* mEngine = nullptr;
    // Read on the reporting thread (often the render thread) while the host may change them.
    std::mutex mCallbackMutex;
    EffectsErrorCallback mErrorCallback = nullptr;
    void* mUserData = nullptr;
    std::mutex mFeaturesMutex;
    std::unordered_map<int, std::shared_ptr<EffectsFeature>> mFeatures;
};
