/*
 * Holds the GL helpers that filters share and forwards thread, service and read-back calls to the
 * objects that do the work. init builds the texture pool, frame buffer and draw program and
 * release drops them along with the data store, while the render thread, filter manager and AI
 * cache stay for the object's whole life. The data store and the error listener can be used from
 * several threads.
 */
#include "core/LumoContext.h"

#include "ai/mnn/AIEngineCache.h"
#include "core/Log.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "thread/RenderThread.h"

namespace lumo {

LumoContext::LumoContext(const std::shared_ptr<RenderThread>& renderThread,
                         const std::shared_ptr<FilterManager>& manager)
    : mRenderThread(renderThread), mFilterManager(manager), mAIEngineCache(std::make_shared<AIEngineCache>()) {}

LumoContext::~LumoContext() { LUMO_LOGI(LogTag_Engine, "LumoContext release"); }

void LumoContext::init(int width, int height) {
    mTexturePool = std::make_shared<GLTexturePool>();
    mTexturePool->init(width, height);
    mFrameBuffer = genFramebuffer();
    mInnerWidth = width;
    mInnerHeight = height;
    mFullDrawProgram = std::shared_ptr<FullDrawProgram>(makeProgram<FullDrawProgram>().release());
}

// GL objects are dropped here and not left to the destructor, because the last reference to the
// context may go on a thread without the GL context, as in LumoEngine::destroy.
void LumoContext::release() {
    {
        std::lock_guard<std::mutex> lock(mDataMutex);
        mDataStore.clear();
    }
    mFullDrawProgram.reset();
    deleteFramebuffer(&mFrameBuffer);
    mTexturePool.reset();
}

void LumoContext::setRenderSize(int width, int height) {
    // The pool exists only between init and release. A size set outside that span is remembered
    // here, but no pool hears of it.
    if (mTexturePool) mTexturePool->setRenderSize(width, height);
    mRenderWidth = width;
    mRenderHeight = height;
}

void LumoContext::getRenderSize(LumoSize* out) const {
    out->width = mRenderWidth;
    out->height = mRenderHeight;
}

void LumoContext::getInnerSize(LumoSize* out) const {
    out->width = mInnerWidth;
    out->height = mInnerHeight;
}

std::shared_ptr<LumoTexture> LumoContext::applyTexture(TextureSizeClass sizeClass) {
    // Null before init and after release, so callers have to test the result.
    return mTexturePool ? mTexturePool->applyFor(sizeClass) : nullptr;
}

IFileIO* LumoContext::getFileIO() const { return getService()->getFileIO(); }

std::shared_ptr<const LumoServiceSettings> LumoContext::getServiceSettings() const {
    return getLumoService()->getSettings();
}

void LumoContext::runOnThread(const std::function<void()>& task) {
    if (mRenderThread) mRenderThread->runOnThread(task);
}

void LumoContext::runOnThreadAsync(const std::function<void()>& task) {
    if (mRenderThread) mRenderThread->runOnThreadAsync(task);
}

void LumoContext::setOutputData(int key, const std::shared_ptr<LumoDataItem>& item) {
    // A null item does not clear the key: an earlier entry stays until removeOutputData.
    if (!item) {
        LUMO_LOGE(LogTag_Engine, "setInputData: null input data");
        return;
    }
    std::lock_guard<std::mutex> lock(mDataMutex);
    mDataStore[key] = item;
}

// The returned reference keeps the item alive after the unlock, even when another thread replaces
// the entry.
std::shared_ptr<LumoDataItem> LumoContext::getOutputData(int key) {
    std::lock_guard<std::mutex> lock(mDataMutex);
    auto it = mDataStore.find(key);
    return it == mDataStore.end() ? nullptr : it->second;
}

void LumoContext::removeOutputData(int key) {
    std::lock_guard<std::mutex> lock(mDataMutex);
    mDataStore.erase(key);
}

void LumoContext::reportError(int code, int filterType) {
    // Taken whether or not anyone listens, so that a later report cannot pick it up.
    const std::string reason = takeReportReason();
    // Loaded once, so that a listener cleared by another thread cannot turn null between test and
    // call. The reason text lives only as long as the call.
    if (IEngineErrorListener* listener = mErrorListener.load())
        listener->onEngineError(code, filterType, reason.c_str());
}

bool LumoContext::dumpToBuffer(unsigned frameBuffer, unsigned texture, int width, int height, uint8_t* out) {
    return mRenderThread && mRenderThread->dumpToBuffer(frameBuffer, texture, width, height, out);
}

bool LumoContext::dumpToBufferWithDefaultENV(int width, int height, uint8_t* out) {
    return mRenderThread && mRenderThread->dumpToBufferWithDefaultENV(width, height, out);
}

}  // namespace lumo
