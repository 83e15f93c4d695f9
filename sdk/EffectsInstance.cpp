#include "EffectsInstance.h"

#include "EffectsFaceDetection.h"
#include "SdkMappings.h"
#include "log/SdkLog.h"
#include "core/ILumoEngine.h"
#include "core/ImageBuffer.h"
#include "core/LumoService.h"
#include "texture/LumoTexture.h"

namespace {
// Controllers are told in these orders; face detection comes first on the way up only.
const int kReadyOrder[] = {2086, 3001, 3002, 3003, 3000, 4011, 2010, 3051, 3052, 3053, 3030,
                           3040, 3004, 3005, 1015, 4100, 3101, 3102, 3103, 3104, 3105};
const int kDestroyOrder[] = {3001, 3002, 3003, 3000, 2086, 4011, 2010, 3051, 3052, 3053, 3030,
                             3040, 3004, 3005, 1015, 4100, 3101, 3102, 3103, 3104, 3105};

// The controller class of each effect type; types without a controller in this build yield none.
std::shared_ptr<EffectsFeature> makeFeature(int type, lumo::ILumoEngine* engine) {
    switch (type) {
        case 2086: return std::make_shared<EffectsFaceDetection>(engine);
        default: return nullptr;
    }
}
}  // namespace

EffectsInstance::EffectsInstance() { mFeatures.max_load_factor(1.0f); }

EffectsInstance::~EffectsInstance() { destroy(); }

int EffectsInstance::init() {
    mEngine = lumo::getService()->createEngine();
    mEngine->setErrorListener(this);
    return 0;
}

int EffectsInstance::destroy() {
    mState.store(State_Destroyed);
    // The instance stays registered after destroy, so its controllers go now rather than with it;
    // they are released while the engine they point to still exists.
    std::unordered_map<int, std::shared_ptr<EffectsFeature>> features;
    {
        std::lock_guard<std::mutex> lock(mFeaturesMutex);
        features.swap(mFeatures);
    }
    features.clear();
    if (mEngine) {
        mEngine->destroy();
        delete mEngine;
        mEngine = nullptr;
        std::lock_guard<std::mutex> lock(mCallbackMutex);
        mErrorCallback = nullptr;
        mUserData = nullptr;
    }
    return 0;
}

int EffectsInstance::initEnv(int width, int height) {
    if (!mEngine || mState.load() != State_New) return 0;
    mEngine->init(width, height);
    for (int type : kReadyOrder) {
        if (auto feature = getFeature(type)) feature->onEngineReady();
    }
    mState.store(State_Ready);
    return 0;
}

int EffectsInstance::uninitEnv() {
    if (!mEngine || mState.load() != State_Ready) return 0;
    mEngine->unInit();
    for (int type : kDestroyOrder) {
        if (auto feature = getFeature(type)) feature->onEngineDestroyed();
    }
    mState.store(State_New);
    return 0;
}

bool EffectsInstance::isEnvInited() { return mState.load() == State_Ready; }

void EffectsInstance::OnError(int code, const std::string description) {
    SDK_LOG(quon::SdkLogLevel_Info, quon::kSdkLogTagUnnamed, "[OnError] error = %d, desc = %s", code,
            description.c_str());
    EffectsErrorCallback callback;
    void* userData;
    {
        std::lock_guard<std::mutex> lock(mCallbackMutex);
        callback = mErrorCallback;
        userData = mUserData;
    }
    if (callback && userData) callback(userData, code, description.c_str());
}

int EffectsInstance::processTexture(int textureId, int width, int height, int format) {
    if (!mEngine || mState.load() != State_Ready) return textureId;
    lumo::LumoTexture texture(textureId, width, height, quon::toEngineColorFormat(format));
    return mEngine->render(&texture);
}

void EffectsInstance::processYUV(uint8_t** planes, int* planeSizes, int width, int height, int format) {
    if (!mEngine || mState.load() != State_Ready) return;
    lumo::YUVImageBuffer buffer(width, height, planes, planeSizes, quon::toEngineColorFormat(format));
    mEngine->render(&buffer);
}

void EffectsInstance::processBuffer(void* data, unsigned size, int width, int height, int format) {
    if (!mEngine || mState.load() != State_Ready) return;
    lumo::DirectImageBuffer buffer(width, height, static_cast<uint8_t*>(data), size,
                                   quon::toEngineColorFormat(format));
    mEngine->render(&buffer);
}

std::shared_ptr<EffectsFeature> EffectsInstance::getFeature(int type) {
    std::lock_guard<std::mutex> lock(mFeaturesMutex);
    if (mState.load() == State_Destroyed) return nullptr;
    auto it = mFeatures.find(type);
    if (it != mFeatures.end()) return it->second;
    std::shared_ptr<EffectsFeature> feature = makeFeature(type, mEngine);
    if (feature) mFeatures.emplace(type, feature);
    return feature;
}

void EffectsInstance::setErrorCallback(void* userData, EffectsErrorCallback callback) {
    std::lock_guard<std::mutex> lock(mCallbackMutex);
    mUserData = userData;
    mErrorCallback = callback;
}

void EffectsInstance::onEngineError(int code, int /*filterType*/) { OnError(quon::toSdkErrorCode(code), ""); }
