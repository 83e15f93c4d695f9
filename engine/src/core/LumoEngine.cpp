/*
 * Runs the filter chain over frames on a render thread of its own and keeps that thread, the GL
 * objects and the filters in step with init, un-init and destroy. Lifecycle and render calls hold
 * mInitMutex, so a frame and a teardown never overlap. A frame goes from render through
 * setInputTexture to onDrawFrame, where one filter's result becomes the next one's input.
 * mPartsMutex covers the pointers that other calls copy out, mUnInitPhase tells waiting frames of
 * an un-init, and mAbandoned ends the work when the render thread hangs.
 */
#include "core/LumoEngine.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>

#include "core/ColorFormat.h"
#include "core/FilterManager.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "filters/convert/TextureConvertFilter.h"
#include "filters/convert/TextureTransformFilter.h"
#include "gl/GLUtils.h"
#include "pendant/PendantController.h"
#include "thread/RenderThread.h"
#include "util/AIUtil.h"

namespace lumo {

namespace {
using Clock = std::chrono::steady_clock;
double elapsedMs(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
// Wall-clock time serves the init timestamp; spans are measured with the steady clock above, which
// a change of the system time cannot bend.
double wallClockMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}
// In-memory frames of all engines are processed one at a time.
std::mutex gBufferMutex;
constexpr const char* kUnInitMeanwhile =
    "LumoEngine::render the engine was un-initialised meanwhile, frame returned untouched";
}  // namespace

// The sizes chooseRenderSize is given, along with the resolution level, to settle the inner size.
// The rows rise in pixel count, from 307,200 to 2,073,600.
const int LumoEngine::kCandidateSizes[5][2] = {{640, 480}, {960, 540}, {1280, 720}, {1280, 960}, {1920, 1080}};

// Builds the objects only: the render thread is started and the GL state made in initLocked. The
// context gets the same thread and manager, so filters reach both through it.
LumoEngine::LumoEngine()
    : mRenderThread(std::make_shared<RenderThread>("LumoEngine")),
      mConverter(std::make_unique<ImageBufferConverter>()) {
    mFilterManager = std::make_shared<FilterManager>();
    mContext = std::make_shared<LumoContext>(mRenderThread, mFilterManager);
}

LumoEngine::~LumoEngine() {
    LUMO_LOGI(LogTag_Engine, "LumoEngine release");
    // A second destroy returns at once, so a host may call it itself before deleting the engine.
    destroy();
}

void LumoEngine::init(int width, int height) {
    std::lock_guard<std::mutex> lock(mInitMutex);
    initLocked(width, height);
}

bool LumoEngine::isUsableFrameSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide;
}

// Expects mInitMutex to be held; init and the first frame in render both come through here. An
// engine can be brought up again after an un-init, but not once it is destroyed or abandoned.
void LumoEngine::initLocked(int width, int height) {
    if (mDestroyed || mAbandoned) return;
    if (mInitialized) {
        LUMO_LOGW_IN("init", LogTag_Engine, "LumoEngine::init already init!");
        return;
    }
    if (!isUsableFrameSize(width, height)) {
        LUMO_LOGE_IN("init", LogTag_Engine, "LumoEngine::init refused, width=%d, height=%d is no frame size", width,
                     height);
        mContext->reportError(EngineError_InputTextureUnusable, 0);
        return;
    }
    mFrameCounter = 0;
    auto settings = getLumoService()->getSettings();
    int level = settings ? settings->getResolutionLevel() : 2;
    chooseRenderSize(kCandidateSizes, level, width, height, &mInnerWidth, &mInnerHeight);
    LUMO_LOGI_IN("init", LogTag_Engine,
                 "LumoEngine::init requestSize width=%d, height=%d, resize to width=%d, height=%d", width, height,
                 mInnerWidth, mInnerHeight);
    // The thread has to run before the setup below is handed to it. The reference captures rely on
    // runOnThread returning only after the task has run.
    mRenderThread->start(mInnerWidth, mInnerHeight);
    mRenderThread->runOnThread([&] {
        mContext->init(mInnerWidth, mInnerHeight);
        // Called after the context's init, because the size reaches the texture pool only once
        // init has made it.
        mContext->setRenderSize(width, height);
        mConverter->init(mContext);
        auto pendant = std::make_shared<PendantController>(mContext, mInnerWidth, mInnerHeight);
        // The controller is built before the lock is taken, so getPendantController waits for a
        // pointer move at most and not for the construction.
        std::lock_guard<std::mutex> parts(mPartsMutex);
        mPendantController = std::move(pendant);
    });
    auto renderContext = mRenderThread->getRenderContext();
    // When this is false, texture frames go back undrawn while frames in memory still work, as
    // they are uploaded into the engine's own textures. The error is reported here once and not
    // for each frame.
    mReachesCallerTextures = renderContext && renderContext->reachesShareSource();
    if (!mReachesCallerTextures) mContext->reportError(EngineError_InputTextureUnusable, 0);
    // The flag goes up only once the render thread and the context exist, so no caller sees
    // an initialised engine that cannot run a frame yet.
    mInitialized = true;
    // Has to precede createInternalFilters, since a closed chain refuses creations.
    mFilterManager->open();
    createInternalFilters();
    mInitTimestamp = wallClockMs();
    LUMO_LOGI_IN("init", LogTag_Engine, "LumoEngine::init finish, ts=%5.1fms", mInitTimestamp);
}

// Makes the two conversion filters by the same path as the host's, so they sit in the chain like
// any other, and keeps typed references through which setInputTexture reaches them. The handle
// serves only to look up the id. A failed creation leaves the member as it was, which
// setInputTexture allows for by testing it.
void LumoEngine::createInternalFilters() {
    LUMO_LOGI(LogTag_CreateFilter, "LumoEngine::createInternalFilters ---- ");
    IFilterRef* ref = nullptr;
    createFilter(FilterType_TextureConvert, &ref, nullptr);
    if (ref) {
        mConvertFilter = std::dynamic_pointer_cast<filter::TextureConvertFilter>(mFilterManager->findById(ref->id));
        delete ref;
        // createFilter leaves ref untouched on failure, so a stale pointer here would be taken for
        // a new handle and deleted twice.
        ref = nullptr;
    }
    createFilter(FilterType_TextureTransform, &ref, nullptr);
    if (ref) {
        mTransformFilter =
            std::dynamic_pointer_cast<filter::TextureTransformFilter>(mFilterManager->findById(ref->id));
        delete ref;
    }
}

// This getter and the three below copy the reference under mPartsMutex and not mInitMutex: the
// caller does not wait for a running frame, and its copy stays alive when destroy or an un-init
// drops the member meanwhile.
std::shared_ptr<LumoContext> LumoEngine::getContext() const {
    std::lock_guard<std::mutex> parts(mPartsMutex);
    return mContext;
}

std::shared_ptr<FilterManager> LumoEngine::getFilterManager() const {
    std::lock_guard<std::mutex> parts(mPartsMutex);
    return mFilterManager;
}

std::shared_ptr<RenderThread> LumoEngine::getRenderThread() const {
    std::lock_guard<std::mutex> parts(mPartsMutex);
    return mRenderThread;
}

std::shared_ptr<PendantController> LumoEngine::getPendantController() const {
    std::lock_guard<std::mutex> parts(mPartsMutex);
    return mPendantController;
}

void LumoEngine::unInit() {
    std::lock_guard<std::mutex> lock(mInitMutex);
    unInitLocked();
}

// Expects mInitMutex to be held. New work is turned away first, then the render thread releases
// what lives on it, and the thread is stopped last because that release needs it.
void LumoEngine::unInitLocked() {
    // Its render thread may still be inside the engine: nothing it uses is released.
    if (mAbandoned) return;
    if (!mInitialized) {
        LUMO_LOGW_IN("unInit", LogTag_Engine, "LumoEngine::unInit no need to call unInit!");
        return;
    }
    // Odd while the un-init runs: frames that arrive or wait meanwhile see it (render).
    mUnInitPhase.fetch_add(1);
    mFilterManager->close();
    // Lowered before the release is queued, because setPendant and removePendant read it without
    // mInitMutex and are turned away from here on.
    mInitialized = false;
    LUMO_LOGI_IN("unInit", LogTag_Engine, "LumoEngine::unInit");
    mRenderThread->runOnThread([this] {
        LUMO_GL_CHECK_IN("unInit", "");
        // The engine's own references go first; otherwise these two filters would survive
        // removeAllFilter and outlive the GL context.
        mConvertFilter.reset();
        mTransformFilter.reset();
        // Swapped out under the lock and torn down outside it, so getPendantController is not held
        // up by the removal.
        std::shared_ptr<PendantController> pendant;
        {
            std::lock_guard<std::mutex> parts(mPartsMutex);
            pendant.swap(mPendantController);
        }
        // An explicit call, since a setPendant on another thread may still hold a reference and
        // delay the destructor.
        if (pendant) pendant->removePendant();
        pendant.reset();
        // Filters go before the converter and the context, because they hold the context and use
        // its frame buffer and texture pool.
        mFilterManager->removeAllFilter([](const std::shared_ptr<filter::Filter>&, int, int) {});
        mConverter->release();
        mContext->release();
    });
    mRenderThread->stop();
    mUnInitPhase.fetch_add(1);
    LUMO_LOGI_IN("unInit", LogTag_Engine, "==== LumoEngine, unInit end");
}

void LumoEngine::destroy() {
    // One lock across the un-init and the release: a frame waiting for it must find the engine
    // either running or gone, never half released.
    std::lock_guard<std::mutex> lock(mInitMutex);
    if (mDestroyed) return;
    mDestroyed = true;
    LUMO_LOGI(LogTag_Engine, "LumoEngine::destroy");
    if (mAbandoned) {
        LUMO_LOGW(LogTag_Engine, "LumoEngine::destroy the render thread never came back: the engine is left as it is");
        return;
    }
    // Destroying after an un-init is the normal order, which deserves no warning.
    if (mInitialized) unInitLocked();
    // Reset under mPartsMutex, so createFilter and deleteFilter on other threads get either a live
    // reference or null.
    std::lock_guard<std::mutex> parts(mPartsMutex);
    mFilterManager.reset();
    mConverter.reset();
    mContext.reset();
    mRenderThread.reset();
}

// Takes no mInitMutex: createInternalFilters calls it with that mutex held, and a host can ask for
// a filter while a frame runs, in which case the render thread makes it in its turn.
int LumoEngine::createFilter(FilterType type, IFilterRef** out, FilterInitData* initData) {
    LUMO_LOGI(LogTag_CreateFilter, "LumoEngine::createFilter type=%d, initData==null? %d", type,
              initData == nullptr ? 1 : 0);
    if (mAbandoned) return 0;  // its render thread would never take the creation
    std::shared_ptr<FilterManager> manager = getFilterManager();
    std::shared_ptr<LumoContext> context = getContext();
    // Always 0: callers learn the outcome from the handle, which stays untouched on failure.
    if (manager && context) manager->createFilter(context, type, out, initData);
    return 0;
}

void LumoEngine::deleteFilter(IFilterRef* ref) {
    if (!ref) return;
    LUMO_LOGI(LogTag_Engine, "LumoEngine::deleteFilter type=%d", ref->type);
    if (mAbandoned) return;
    std::shared_ptr<RenderThread> thread = getRenderThread();
    std::shared_ptr<FilterManager> manager = getFilterManager();
    if (!thread || !manager) return;
    int id = ref->id;
    // The task captures the manager and the id by value, so the chain stays alive even if destroy
    // drops the engine's reference. The handle itself is not freed here.
    thread->runOnThread([manager, id] {
        // Its un-init removes every filter anyway.
        if (!manager->isOpen()) {
            LUMO_LOGW_IN("deleteFilter", LogTag_Engine,
                         "LumoEngine::deleteFilter id=%d refused, the engine is un-initialising", id);
            return;
        }
        manager->removeFilter(id);
    });
}

// True when phase was read during an un-init or when one has begun since. A frame that read 4 and
// finds 6 waited through a whole un-init; one that read 5 arrived in the middle of it. With 4
// still at 4 the engine is simply not up yet.
bool LumoEngine::unInitSince(uint64_t phase) const { return phase != mUnInitPhase.load() || phase % 2 == 1; }

int LumoEngine::render(LumoTexture* texture) {
    if (!texture) return -1;
    // Read before waiting for the lock, so an un-init that runs during the wait shows as a changed
    // phase.
    uint64_t phase = mUnInitPhase.load();
    LUMO_LOGI(LogTag_Render, "LumoEngine::render(LumoTexture) start, texID=%d", texture->id);
    std::lock_guard<std::mutex> lock(mInitMutex);
    if (mDestroyed || mAbandoned) return texture->id;
    if (!isUsableFrameSize(texture->width, texture->height)) {
        refuseInput(*texture, EngineError_InputTextureUnusable);
        return texture->id;
    }
    if (!mInitialized) {
        // Only a first frame brings the engine up, never one that waited out an un-init.
        if (unInitSince(phase)) {
            LUMO_LOGW(LogTag_Engine, kUnInitMeanwhile);
            return texture->id;
        }
        LUMO_LOGI(LogTag_Engine, "LumoEngine::render trigger auto init");
        // initLocked and not init, which would try to take mInitMutex a second time on this thread
        // and block for good.
        initLocked(texture->width, texture->height);
    }
    if (!mReachesCallerTextures) {
        // Its id names nothing in the engine's context, or one of the engine's own textures.
        LUMO_LOGW(LogTag_Render, "LumoEngine::render(LumoTexture) caller's context not shared, texID=%d untouched",
                  texture->id);
        return texture->id;
    }
    noteFrameSize(texture->width, texture->height);
    auto start = Clock::now();
    std::shared_ptr<LumoTexture> clone(static_cast<LumoTexture*>(texture->clone()));
    // The frame's task owns what it uses, so that this call can give up on a render thread that
    // does not come back (abandonRenderThread) without leaving the task anything of its stack.
    struct Outcome {
        int result = -1;
        int refusal = EngineError_None;
    };
    auto outcome = std::make_shared<Outcome>();
    // The task still uses the engine through this. That is why unInitLocked and destroy leave the
    // parts alone once the engine is abandoned.
    const bool finished = mRenderThread->runOwnedOnThread([this, clone, outcome] {
        mContext->setRenderSize(clone->width, clone->height);
        // A colour format the conversion filters cannot take would run the chain on the pixels
        // of another layout: the frame goes back as it came.
        if (setInputTexture(clone) == EngineError_UnsupportedColorFormat) {
            outcome->refusal = EngineError_UnsupportedColorFormat;
            return;
        }
        // Checked before any filter draws: a name without storage, or of no texture at all, would
        // run the chain on undefined pixels.
        if (clone->id <= 0 || !isRenderableTexture(static_cast<GLuint>(clone->id), mContext->getFbo())) {
            outcome->refusal = EngineError_InputTextureUnusable;
            return;
        }
        // The output wraps the input's own id, so the chain's last filter writes into the caller's
        // texture and the id returned equals the one passed in.
        auto output = std::make_shared<LumoTexture>(clone->id, clone->width, clone->height, 0);
        outcome->result = output->id;
        onDrawFrame(clone, output);
    });
    // The wait ran out. The late task may still write to outcome, so it is not read on this path.
    if (!finished) {
        abandonRenderThread("render");
        return texture->id;
    }
    const int result = outcome->result;
    const int refusal = outcome->refusal;
    if (refusal != EngineError_None) {
        refuseInput(*texture, refusal);
        return texture->id;
    }
    // A frame that went through ends a run of refusals: the same bad input is reported afresh if
    // it comes back.
    mRefusedInput.any = false;
    LUMO_LOGI(LogTag_Engine, "LumoEngine::render(LumoTexture) render finish, output texID=%d, time cost=%5.1fms",
              result, elapsedMs(start));
    return result;
}

// Shuts the engine for good: the flag is set before the report, and render, createFilter,
// deleteFilter, the pendant calls and the un-init test it and return instead of queueing work that
// no thread would take.
void LumoEngine::abandonRenderThread(const char* operation) {
    mAbandoned = true;
    LUMO_LOGE_IN(operation, LogTag_Engine,
                 "LumoEngine::%s the render thread has not finished a frame within %lld ms (a call into the GL "
                 "driver that does not return): the frame is returned untouched and the engine takes no more work",
                 operation, static_cast<long long>(LumoThread::getWaitLimit().count()));
    if (mContext) mContext->reportError(EngineError_RenderThreadStuck, 0);
}

// Logs every refusal but reports only a change: a host that sends the same bad texture 60 times
// gets 60 log lines and one report. Another id, size or error counts as new.
void LumoEngine::refuseInput(const LumoTexture& texture, int error) {
    if (error == EngineError_UnsupportedColorFormat) {
        // Indexed by the format minus ColorFormat_I420, so the names have to keep the order of the
        // YUV values in the enum.
        static const char* const kLayouts[] = {"I420", "YV12", "NV21", "NV12"};
        const bool yuv = isYUVFormat(texture.colorFormat);
        LUMO_LOGE_IN("render", LogTag_Render,
                     "LumoEngine::render(LumoTexture) refused, texID=%d: colour format %s is no texture format, a "
                     "texture frame is RGBA or BGRA",
                     texture.id, yuv ? kLayouts[texture.colorFormat - ColorFormat_I420] : "unknown");
    } else {
        LUMO_LOGE_IN("render", LogTag_Render, "LumoEngine::render(LumoTexture) refused, texID=%d, width=%d, height=%d",
                     texture.id, texture.width, texture.height);
    }
    const RefusedInput input{true, texture.id, texture.width, texture.height, error};
    bool same = mRefusedInput.any && mRefusedInput.id == input.id && mRefusedInput.width == input.width &&
                mRefusedInput.height == input.height && mRefusedInput.error == input.error;
    mRefusedInput = input;
    // Follows the error log directly, because reportError takes the line this thread logged last
    // as its reason.
    if (!same && mContext) mContext->reportError(error, 0);
}

void LumoEngine::noteFrameSize(int width, int height) {
    if (width == mFrameWidth && height == mFrameHeight) return;
    mFrameWidth = width;
    mFrameHeight = height;
    // The inner size is chosen once, at init: a frame of another shape is drawn stretched to it
    // and back. Its faces are still found (the analysis takes the frame's own shape), but the
    // picture loses detail across its narrower side.
    const double frameAspect = double(width) / height, innerAspect = double(mInnerWidth) / mInnerHeight;
    // Shapes within 1 percent count as equal. Against an inner size of 1280 x 720 (1.778), a frame
    // of 1920 x 1088 (1.765) is off by 0.7 percent and passes, while 720 x 1280 (0.563) is off by
    // 68 percent and is logged, once until the size changes.
    if (std::fabs(frameAspect / innerAspect - 1.0) <= 0.01) return;
    LUMO_LOGW_IN("render", LogTag_Render,
                 "LumoEngine::render frame %dx%d has another shape than the inner size %dx%d it is drawn at; "
                 "init the environment with the frame's size",
                 width, height, mInnerWidth, mInnerHeight);
}

// Uploads the buffer into a pooled texture, runs the chain on it and reads the result back into
// the same buffer. Nothing is returned, so failures show only in the log and through the error
// listener. The task refers to this call's stack, so unlike the texture path the call cannot give
// up on it halfway.
void LumoEngine::render(ImageBuffer* buffer) {
    if (!buffer) return;
    uint64_t phase = mUnInitPhase.load();
    std::lock_guard<std::mutex> lock(mInitMutex);
    if (mDestroyed || mAbandoned) return;
    if (!mInitialized) {
        if (unInitSince(phase)) {
            LUMO_LOGW(LogTag_Engine, kUnInitMeanwhile);
            return;
        }
        LUMO_LOGI(LogTag_Engine, "LumoEngine::render trigger auto init");
        initLocked(buffer->width, buffer->height);
    }
    noteFrameSize(buffer->width, buffer->height);
    // Taken after mInitMutex, and nowhere else, so two engines cannot block each other crosswise.
    // Texture frames do without it.
    std::lock_guard<std::mutex> bufferLock(gBufferMutex);
    LUMO_LOGI(LogTag_Thread, "LumoEngine::render(ImageBuffer), anlge lock");
    LUMO_LOGI(LogTag_Render, "LumoEngine::render(ImageBuffer)");
    auto start = Clock::now();
    mRenderThread->runOnThread([&] {
        LUMO_GL_CHECK_IN("render", "");
        mContext->setRenderSize(buffer->width, buffer->height);
        std::shared_ptr<LumoTexture> texture = mContext->applyTexture(TextureSizeClass_Render);
        auto uploadStart = Clock::now();
        // Covers an empty-handed pool as well as a refused upload. Either way the chain does not
        // run and the buffer keeps its pixels.
        if (!texture || mConverter->upload(buffer, texture.get()) != 0) {
            LUMO_LOGE_IN("render", LogTag_Render, "LumoEngine::render unsupported color format");
            mContext->reportError(EngineError_UnsupportedColorFormat, 0);
            return;
        }
        LUMO_LOGI_IN("render", LogTag_Engine, "LumoEngine::render(ImageBuffer) upload buffer time cost=%.2f",
                  elapsedMs(uploadStart));
        // Has to follow the upload, which sets the texture's colour format: a BGRA frame is still
        // BGRA here, a YUV frame is RGBA by now, and the conversion filters must know which before
        // the chain runs.
        setInputTexture(texture);
        // The pooled texture is both the chain's input and its final output.
        onDrawFrame(texture, texture);
        auto downloadStart = Clock::now();
        // Goes by the buffer's own format, so a YUV frame returns to its YUV planes.
        if (mConverter->download(texture.get(), buffer) != 0) {
            LUMO_LOGE_IN("render", LogTag_Render, "LumoEngine::render unsupported color format");
            mContext->reportError(EngineError_ConvertBufferFailed, 0);
        } else {
            LUMO_LOGI_IN("render", LogTag_Engine, "LumoEngine::render(ImageBuffer) download buffer time cost=%.2f",
                      elapsedMs(downloadStart));
            LUMO_GL_CHECK_IN("render", "");
        }
    });
    LUMO_LOGI(LogTag_Engine, "LumoEngine::render(ImageBuffer) render finish, time cost=%5.2fms", elapsedMs(start));
    // Written while the mutex is still held: written after the unlock, another engine's lock
    // line could come first and the log would show two frames overlapping that never did.
    LUMO_LOGI(LogTag_Thread, "LumoEngine::render(ImageBuffer), anlge unlock");
}

void LumoEngine::setErrorListener(IEngineErrorListener* listener) {
    // Works before init and during a frame, as the context exists from construction on; once
    // destroy has released it the call does nothing.
    if (auto context = getContext()) context->setErrorListener(listener);
}

// Takes no mInitMutex and so does not wait for a running frame. The controller is copied out
// before the flag is tested, and the copy keeps it alive if an un-init starts in between.
void LumoEngine::setPendant(const char* path) {
    std::shared_ptr<PendantController> pendant = getPendantController();
    if (mAbandoned) return;
    if (!mInitialized.load() || !pendant) {
        LUMO_LOGI(LogTag_Pendant, "LumoEngine::setPendant not init yet!");
        return;
    }
    LUMO_LOGI(LogTag_Pendant, "LumoEngine::setPendant");
    pendant->setPendant(path);
}

void LumoEngine::removePendant() {
    std::shared_ptr<PendantController> pendant = getPendantController();
    if (mAbandoned) return;
    if (!mInitialized.load() || !pendant) {
        LUMO_LOGI(LogTag_Pendant, "LumoEngine::removePendant not init yet!");
        return;
    }
    LUMO_LOGI(LogTag_Pendant, "LumoEngine::removePendant");
    pendant->removePendant();
}

// Tells the conversion filters which channel order comes in. Returns 0, 3 for an id of -1, or 5
// for a format other than 0 and 1; render(LumoTexture) compares the result with
// EngineError_UnsupportedColorFormat, so the 5 has to agree with that constant.
int LumoEngine::setInputTexture(const std::shared_ptr<LumoTexture>& input) {
    LUMO_LOGI(LogTag_Engine, "LumoEngine::setInputTexture texId=%d", input->id);
    if (input->id == -1) {
        LUMO_LOGE(LogTag_Engine, "LumoEngine::setInputTexture: texture struct is empty");
        return 3;
    }
    if (input->colorFormat == 0 || input->colorFormat == 1) {
        if (mConvertFilter) mConvertFilter->setColorFormat(input->colorFormat);
        if (mTransformFilter) mTransformFilter->setColorFormat(input->colorFormat);
        return 0;
    }
    LUMO_LOGE(LogTag_Engine, "LumoEngine::setInputTexture: unknow color format, format=%d", input->colorFormat);
    return 5;
}

void LumoEngine::onDrawFrame(const std::shared_ptr<LumoTexture>& input, const std::shared_ptr<LumoTexture>& output) {
    // The sequence runs from 1 to 10001 and then starts at 1 again. The time total is cleared with
    // it, since the average below divides one by the other.
    if (mFrameCounter > 10000) {
        mFrameCounter = 0;
        mRenderTimeTotal = 0;
    }
    ++mFrameCounter;
    LUMO_LOGI(LogTag_Engine,
              "lumoEngine::onDrawFrame ========== render start, seq=%d, input{tex=%d,w=%d,h=%d} inner{w=%d,h=%d} "
              "==========",
              static_cast<int>(mFrameCounter), input->id, input->width, input->height, mInnerWidth, mInnerHeight);
    auto start = Clock::now();
    if (input->id == -1) {
        LUMO_LOGW(LogTag_Engine, "onDrawFrame: have no input tex");
        return;
    }
    LUMO_GL_CHECK("");
    filter::RenderParams params;
    params.seq = mFrameCounter;
    std::shared_ptr<LumoTexture> current = input;
    mFilterManager->forEach([&](const std::shared_ptr<filter::Filter>& filter, int size, int index) {
        // A filter that is not ready is passed over and the frame goes on without it; only one
        // that is not async earns a warning.
        if (!filter->isInitialized()) {
            if (!filter->isAsync()) {
                LUMO_LOGW_IN("onDrawFrame", LogTag_Engine, "LumoEngine::onDrawFrame name=%s not init",
                             filter->getName().c_str());
            }
            return;
        }
        if (!filter->isNeedRender()) return;
        if (!filter->isEnable()) {
            LUMO_LOGI_IN("onDrawFrame", LogTag_Engine, "LumoEngine::onDrawFrame name=%s disabled",
                         filter->getName().c_str());
            return;
        }
        LUMO_GL_CHECK_IN("onDrawFrame", "");
        checkDependentData(filter, params.seq);
        // With five filters in the list, index 4 draws into output and the earlier ones into
        // pooled textures.
        std::shared_ptr<LumoTexture> target =
            index == size - 1 ? output : mContext->applyTexture(TextureSizeClass_Full);
        if (!target) return;
        current->seq = params.seq;
        target->seq = params.seq;
        params.input = current;
        params.output = target;
        std::shared_ptr<LumoTexture> result = filter->render(&params);
        // A null result leaves current alone, so the next filter reads the same image this one was
        // given.
        if (result) current = result;
        glFlush();
    });
    glViewport(0, 0, mInnerWidth, mInnerHeight);
    // Waits for the GPU, so the pixels are complete when render returns and the cost measured
    // below includes the drawing itself.
    glFinish();
    mRenderThread->swapBuffers();
    LUMO_GL_CHECK("");
    double cost = elapsedMs(start);
    mRenderTimeTotal += cost;
    LUMO_LOGI(LogTag_Engine,
              "LumoEngine::onDrawFrame ========== render finish time cost=%5.1fms, avg cost=%5.1f ==========", cost,
              mRenderTimeTotal / static_cast<double>(mFrameCounter));
}

// Holds a filter back until the async filter it depends on has delivered data for this frame. If
// the stored item is stamped 41 while frame 42 is drawn, it waits for 42; an item stamped 42 lets
// the filter draw at once.
void LumoEngine::checkDependentData(const std::shared_ptr<filter::Filter>& filter, int64_t seq) {
    FilterType dependencyType = filter->getDependentFilterType();
    int key = filter->getDependentDataKey();
    if (dependencyType == 0 || key == -1) return;
    std::shared_ptr<filter::Filter> dependency = mFilterManager->findByType(dependencyType);
    // A synchronous dependency renders on this same thread, so waiting for it here would block the
    // very thread that has to run it.
    if (!dependency || !dependency->isAsync()) return;
    // A producer that is switched off or not ready may never deliver, and the frame must not hang
    // on it.
    if (!dependency->isEnable() || !dependency->isInitialized()) return;
    std::shared_ptr<LumoDataItem> item = mContext->getOutputData(key);
    if (item && item->seq >= seq) return;
    LUMO_LOGI(LogTag_Engine, "Filter[%s] waitForRender target[%s]", filter->getName().c_str(),
              dependency->getName().c_str());
    if (auto async = std::dynamic_pointer_cast<filter::AsyncFilter>(dependency)) async->waitLock(seq);
}

}  // namespace lumo
