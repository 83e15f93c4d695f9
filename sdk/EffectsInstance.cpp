/*
 * Runs one SDK handle from init through its environment and frames to teardown. Environment
 * changes, frames and teardown first check for a host callback, then take the lifecycle lock, then
 * look at the state, which moves between New and Ready and ends at Destroyed. Controllers are made
 * on first request and hold the engine weakly, while a frame holds it strongly for its own
 * duration. Errors from the engine, the controllers and the lock all leave through OnError. The
 * engine, callback and feature mutexes guard single fields and are released before any call to the
 * host.
 */
#include "EffectsInstance.h"

#include "EffectsChromaKey.h"
#include "EffectsFaceDetection.h"
#include "EffectsFaceShape.h"
#include "EffectsLookupEffects.h"
#include "EffectsMakeupPart.h"
#include "EffectsPendant.h"
#include "EffectsSingleFilter.h"
#include "HostCallback.h"
#include "SdkMappings.h"
#include "log/SdkLog.h"
#include "core/ILumoEngine.h"
#include "core/ImageBuffer.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "texture/LumoTexture.h"
#include "thread/LumoThread.h"

namespace {
// Controllers are told in these orders; face detection comes first on the way up only.
const int kReadyOrder[] = {2086, 3001, 3002, 3003, 3000, 4011, 2010, 3051, 3052, 3053, 3030,
                           3040, 3004, 3005, 1015, 4100, 3101, 3102, 3103, 3104, 3105};
// A type that makeFeature knows but these two lists lack would get a controller that never hears
// of the engine coming or going, so a new type belongs in both.
const int kDestroyOrder[] = {3001, 3002, 3003, 3000, 2086, 4011, 2010, 3051, 3052, 3053, 3030,
                             3040, 3004, 3005, 1015, 4100, 3101, 3102, 3103, 3104, 3105};

// Instances with deferred work, so that the C functions look only when there is some.
std::atomic<int> gDeferredInstances{0};

// An engine whose render thread never came back may still be entered by that thread: it is kept,
// never freed, for the life of the process.
void keepForever(std::shared_ptr<lumo::ILumoEngine> engine) {
    static std::mutex mutex;
    // The vector is allocated and never deleted, so no static destructor frees these engines at
    // process exit while a stuck thread may still be inside one.
    static auto* kept = new std::vector<std::shared_ptr<lumo::ILumoEngine>>();
    std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(engine));
}

#define INSTANCE_LOG(...) SDK_LOG(quon::SdkLogLevel_Warn, quon::kSdkLogTagUnnamed, __VA_ARGS__)

// The controller class of each effect type; types without a controller in this build yield none.
// `instance` hears what a controller reports itself.
std::shared_ptr<EffectsFeature> makeFeature(int type, const std::weak_ptr<lumo::ILumoEngine>& engine,
                                            const std::weak_ptr<EffectsInstance>& instance) {
    switch (type) {
        case 1015:
            // The instance owns this controller, so a strong reference in the lambda would form a
            // cycle and neither would ever be freed. An error reported after the instance has gone
            // is dropped.
            return std::make_shared<EffectsPendant>(engine, [instance](int code, const std::string& description) {
                if (auto owner = instance.lock()) owner->OnError(code, description);
            });
        case 2010: return std::make_shared<EffectsPortraitSegmentation>(engine);
        case 2086: return std::make_shared<EffectsFaceDetection>(engine);
        case 3000: return std::make_shared<EffectsFaceLifting>(engine);
        case 3001: return std::make_shared<EffectsWhiten>(engine);
        case 3002: return std::make_shared<EffectsSmooth>(engine);
        case 3003: return std::make_shared<EffectsBigEyes>(engine);
        case 3004: return std::make_shared<EffectsSharpen>(engine);
        case 3005: return std::make_shared<EffectsRosy>(engine);
        case 3030: return std::make_shared<EffectsTeethWhitening>(engine);
        case 3040: return std::make_shared<EffectsEyesBrightening>(engine);
        case 3051: return std::make_shared<EffectsSmallMouth>(engine);
        case 3052: return std::make_shared<EffectsLongChin>(engine);
        case 3053: return std::make_shared<EffectsNoseNarrowing>(engine);
        case 3101:
        case 3102:
        case 3103:
        case 3104:
        case 3105: return std::make_shared<EffectsMakeupPart>(engine);
        case 4011: return std::make_shared<EffectsChromaKey>(engine);
        case 4100: return std::make_shared<EffectsFilter>(engine);
        default: return nullptr;
    }
}
}  // namespace

EffectsInstance::EffectsInstance() { mFeatures.max_load_factor(1.0f); }

EffectsInstance::~EffectsInstance() { destroy(); }

std::shared_ptr<lumo::ILumoEngine> EffectsInstance::getEngine() const {
    std::lock_guard<std::mutex> lock(mEngineMutex);
    return mEngine;
}

int EffectsInstance::init() {
    std::shared_ptr<lumo::ILumoEngine> engine(lumo::getService()->createEngine());
    // The listener is attached before the engine is published, so whoever obtains the engine
    // through getEngine finds its errors already routed here.
    engine->setErrorListener(this);
    std::lock_guard<std::mutex> lock(mEngineMutex);
    mEngine = std::move(engine);
    return 0;
}

int EffectsInstance::destroy() {
    // The frame or environment call that ran the callback may hold the lifecycle lock until the
    // callback returns, so a teardown here could wait for itself. Marking the state at once still
    // turns later calls into no-ops.
    if (isInsideHostCallback()) {
        markDestroyed();
        defer(Deferred_Destroy, "destroy");
        return 0;
    }
    return teardown();
}

void EffectsInstance::markDestroyed() {
    // The state must change before the lock is taken: a setErrorCallback that got the lock first
    // is cleared below, and one that gets it later sees Destroyed and registers nothing.
    mState.store(State_Destroyed);
    std::lock_guard<std::mutex> lock(mCallbackMutex);
    mErrorCallback = nullptr;
    mUserData = nullptr;
}

bool EffectsInstance::lockLifecycle(std::unique_lock<BoundedMutex>& lock, const char* function) {
    // The holder is a call that gives up on the render thread at its wait limit (a frame), or one
    // whose wait cannot end (the render thread is inside the driver for good).
    const std::chrono::milliseconds limit = 2 * LumoThread::getWaitLimit();
    // On success the mutex is already held, and adopt_lock only passes its release to the caller's
    // lock object. With a wait limit of 500 ms, for example, this gives up after 1000 ms and
    // leaves the caller's lock empty.
    if (mLifecycleMutex.try_lock_for(limit)) {
        lock = std::unique_lock<BoundedMutex>(mLifecycleMutex, std::adopt_lock);
        return true;
    }
    const std::string why = std::string(function) + " gave up after " + std::to_string(limit.count()) +
                            " ms: another call on this handle has not returned, its render thread does not come back";
    SDK_LOG(quon::SdkLogLevel_Error, quon::kSdkLogTagUnnamed, "[%s] %s", function, why.c_str());
    OnError(quon::toSdkErrorCode(lumo::EngineError_RenderThreadStuck), why);
    return false;
}

int EffectsInstance::teardown() {
    std::unique_lock<BoundedMutex> lifecycle;
    // Tried before markDestroyed clears the callback, so that a give-up can still be reported to
    // the host.
    const bool locked = lockLifecycle(lifecycle, "destroy");
    markDestroyed();
    // The instance stays registered after destroy, so its controllers go now rather than with it.
    std::unordered_map<int, std::shared_ptr<EffectsFeature>> features;
    {
        // getFeature checks for Destroyed under this same mutex, so after the swap nothing can
        // refill the map. The controllers are released outside the lock, and a call still using
        // one keeps it alive through its own pointer.
        std::lock_guard<std::mutex> lock(mFeaturesMutex);
        features.swap(mFeatures);
    }
    features.clear();
    std::shared_ptr<lumo::ILumoEngine> engine;
    {
        std::lock_guard<std::mutex> lock(mEngineMutex);
        engine.swap(mEngine);
    }
    if (!engine) return 0;
    // The engine holds a plain pointer to this instance and may outlive it, either kept forever or
    // held by a controller call, so the pointer has to be cleared on every path from here.
    engine->setErrorListener(nullptr);
    // The call that holds the lock still runs inside the engine.
    if (!locked) {
        keepForever(std::move(engine));
        return 0;
    }
    engine->destroy();
    // Asked only after destroy, since destroy itself may be the call that gives up on the render
    // thread. An engine of another class counts as not abandoned.
    auto* lumo = dynamic_cast<lumo::LumoEngine*>(engine.get());
    if (lumo && lumo->isAbandoned()) keepForever(std::move(engine));
    // Otherwise the engine object goes with the last controller call that still holds it.
    return 0;
}

void EffectsInstance::defer(Deferred work, const char* function) {
    INSTANCE_LOG("[%s] called from a host callback: deferred until the call that ran it returns", function);
    // Only the first request of an instance counts. An un-init followed by a destroy takes the
    // bits from 0 to 1 to 3 but raises the global count once, matching the single decrement in
    // runDeferred.
    if (mDeferred.fetch_or(work) == 0) gDeferredInstances.fetch_add(1);
}

bool EffectsInstance::hasDeferred() { return gDeferredInstances.load() > 0; }

void EffectsInstance::runDeferred() {
    // Still inside an outer callback, the work stays queued for a later call.
    if (isInsideHostCallback()) return;
    // Taking all bits in one step means two threads cannot run the same work. With 3, only the
    // teardown runs, because it makes the un-init pointless.
    int work = mDeferred.exchange(0);
    if (work == 0) return;
    gDeferredInstances.fetch_sub(1);
    if (work & Deferred_Destroy) teardown();
    else unInitEnvironment();
}

int EffectsInstance::initEnv(int width, int height) {
    if (isInsideHostCallback()) {
        INSTANCE_LOG("[initEnv] called from a host callback: refused");
        return 0;
    }
    std::unique_lock<BoundedMutex> lifecycle;
    if (!lockLifecycle(lifecycle, "initEnv")) return 0;
    std::shared_ptr<lumo::ILumoEngine> engine = getEngine();
    // A second initEnv without an uninitEnv between them finds Ready and changes nothing.
    if (!engine || mState.load() != State_New) return 0;
    engine->init(width, height);
    // The engine refuses, and reports, a size that cannot be right: the environment stays down.
    if (!lumo::LumoEngine::isUsableFrameSize(width, height)) return 0;
    // getFeature makes missing controllers, so this loop brings up each listed type even if the
    // host never asked for it. After a destroy from a callback it returns null and the remaining
    // types are skipped.
    for (int type : kReadyOrder) {
        if (auto feature = getFeature(type)) feature->onEngineReady();
    }
    // A destroy from a host callback meanwhile has the last word.
    int expected = State_New;
    mState.compare_exchange_strong(expected, State_Ready);
    return 0;
}

int EffectsInstance::uninitEnv() {
    if (isInsideHostCallback()) {
        defer(Deferred_UnInit, "uninitEnv");
        return 0;
    }
    return unInitEnvironment();
}

int EffectsInstance::unInitEnvironment() {
    std::unique_lock<BoundedMutex> lifecycle;
    if (!lockLifecycle(lifecycle, "uninitEnv")) return 0;
    std::shared_ptr<lumo::ILumoEngine> engine = getEngine();
    int expected = State_Ready;
    // Only Ready goes back to New, which allows a later initEnv; from New or Destroyed there is
    // nothing to undo, and Destroyed must not be overwritten.
    if (!engine || !mState.compare_exchange_strong(expected, State_New)) return 0;
    engine->unInit();
    for (int type : kDestroyOrder) {
        if (auto feature = getFeature(type)) feature->onEngineDestroyed();
    }
    return 0;
}

bool EffectsInstance::isEnvInited() { return mState.load() == State_Ready; }

void EffectsInstance::OnError(int code, const std::string description) {
    SDK_LOG(quon::SdkLogLevel_Info, quon::kSdkLogTagUnnamed, "[OnError] error = %d, desc = %s", code,
            description.c_str());
    EffectsErrorCallback callback;
    void* userData;
    {
        // Callback and user data are copied as a pair and called without the lock, because the
        // host may call setErrorCallback from its callback and that takes the same mutex.
        std::lock_guard<std::mutex> lock(mCallbackMutex);
        callback = mErrorCallback;
        userData = mUserData;
    }
    // A null user data counts as no callback, here and in deliverHeldErrors.
    if (!callback || !userData) return;
    // Spans the host's code, so that a destroy, un-init, init or frame it calls is recognised as
    // coming from a callback.
    HostCallbackScope scope;
    callback(userData, code, description.c_str());
}

template <typename Frame>
bool EffectsInstance::withReadyEngine(const char* function, Frame frame) {
    if (isInsideHostCallback()) {
        // The callback runs inside a frame or a creation of this engine, which this one would wait for.
        INSTANCE_LOG("[%s] called from a host callback: refused", function);
        return false;
    }
    std::unique_lock<BoundedMutex> lifecycle;
    if (!lockLifecycle(lifecycle, function)) return false;
    // Checked only once the lock is held: a frame that waited behind an uninitEnv finds New here
    // and does not run.
    if (mState.load() != State_Ready) return false;
    std::shared_ptr<lumo::ILumoEngine> engine = getEngine();
    if (!engine) return false;
    frame(*engine);
    return true;
}

int EffectsInstance::processTexture(int textureId, int width, int height, int format) {
    // A frame that does not run returns the host's own texture: with id 7 and no ready environment
    // the answer is 7.
    int result = textureId;
    withReadyEngine("processTexture", [&](lumo::ILumoEngine& engine) {
        lumo::LumoTexture texture(textureId, width, height, quon::toEngineColorFormat(format));
        result = engine.render(&texture);
    });
    return result;
}

void EffectsInstance::processYUV(uint8_t** planes, int* planeSizes, int width, int height, int format) {
    withReadyEngine("processYUV", [&](lumo::ILumoEngine& engine) {
        lumo::YUVImageBuffer buffer(width, height, planes, planeSizes, quon::toEngineColorFormat(format));
        engine.render(&buffer);
    });
}

void EffectsInstance::processBuffer(void* data, unsigned size, int width, int height, int format) {
    withReadyEngine("processBuffer", [&](lumo::ILumoEngine& engine) {
        lumo::DirectImageBuffer buffer(width, height, static_cast<uint8_t*>(data), size,
                                       quon::toEngineColorFormat(format));
        engine.render(&buffer);
    });
}

std::shared_ptr<EffectsFeature> EffectsInstance::getFeature(int type) {
    // getEngine takes mEngineMutex while this lock is held, so code holding mEngineMutex must not
    // call getFeature.
    std::lock_guard<std::mutex> lock(mFeaturesMutex);
    if (mState.load() == State_Destroyed) return nullptr;
    auto it = mFeatures.find(type);
    if (it != mFeatures.end()) return it->second;
    // The controller keeps this engine reference for life, so init has to come before the first
    // request for a type. The weak reference to the instance works only if a shared_ptr owns it.
    std::shared_ptr<EffectsFeature> feature = makeFeature(type, getEngine(), weak_from_this());
    if (feature) mFeatures.emplace(type, feature);
    return feature;
}

void EffectsInstance::setErrorCallback(void* userData, EffectsErrorCallback callback) {
    {
        std::lock_guard<std::mutex> lock(mCallbackMutex);
        // A destroyed handle gets nothing: the state goes before the callback is cleared (markDestroyed).
        if (mState.load() == State_Destroyed) return;
        mUserData = userData;
        mErrorCallback = callback;
    }
    // Called after the block has released mCallbackMutex, which deliverHeldErrors locks again.
    deliverHeldErrors();
}

void EffectsInstance::holdErrors(std::vector<HeldError> errors) {
    std::lock_guard<std::mutex> lock(mCallbackMutex);
    mHeldErrors.insert(mHeldErrors.end(), errors.begin(), errors.end());
}

void EffectsInstance::deliverHeldErrors() {
    std::vector<HeldError> errors;
    {
        std::lock_guard<std::mutex> lock(mCallbackMutex);
        if (!mErrorCallback || !mUserData) return;
        // The swap empties the list, so a second registration repeats nothing. Without a callback
        // the errors stay held.
        errors.swap(mHeldErrors);
    }
    for (const HeldError& error : errors) OnError(error.code, error.description);
}

void EffectsInstance::onEngineError(int code, int filterType) { onEngineError(code, filterType, ""); }

// The host receives only the mapped code and the reason; a null reason becomes an empty text,
// since a std::string cannot be built from null.
void EffectsInstance::onEngineError(int code, int /*filterType*/, const char* reason) {
    OnError(quon::toSdkErrorCode(code), reason ? reason : "");
}
