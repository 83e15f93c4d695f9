// Per-engine hub that every filter holds: render thread, texture pool, shared frame buffer and
// full-draw program, filter manager, settings and file reader, the keyed per-frame data store
// and the error report to the SDK layer.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/EngineError.h"
#include "core/IFileIO.h"
#include "core/LumoDataItem.h"
#include "core/LumoServiceSettings.h"
#include "texture/GLTexturePool.h"

class RenderThread;
class FullDrawProgram;

namespace lumo {

class FilterManager;
class AIEngineCache;

class LumoContext {
public:
    LumoContext(const std::shared_ptr<RenderThread>& renderThread, const std::shared_ptr<FilterManager>& manager);
    ~LumoContext();

    // On the render thread.
    void init(int width, int height);
    void release();

    void setRenderSize(int width, int height);
    void getRenderSize(LumoSize* out) const;
    void getInnerSize(LumoSize* out) const;
    std::shared_ptr<LumoTexture> applyTexture(TextureSizeClass sizeClass);

    int getFbo() const { return mFrameBuffer; }
    std::shared_ptr<FilterManager> getFilterManager() const { return mFilterManager; }
    std::shared_ptr<AIEngineCache> getAIEngineCache() const { return mAIEngineCache; }
    std::shared_ptr<FullDrawProgram> getFullDrawProgram() const { return mFullDrawProgram; }
    std::shared_ptr<RenderThread> getRenderThread() const { return mRenderThread; }
    std::shared_ptr<GLTexturePool> getTexturePool() const { return mTexturePool; }

    IFileIO* getFileIO() const;
    // The service's current settings; the reference keeps them alive while they are read.
    std::shared_ptr<const LumoServiceSettings> getServiceSettings() const;

    void runOnThread(const std::function<void()>& task);
    void runOnThreadAsync(const std::function<void()>& task);

    void setOutputData(int key, const std::shared_ptr<LumoDataItem>& item);
    std::shared_ptr<LumoDataItem> getOutputData(int key);
    void removeOutputData(int key);

    void setErrorListener(IEngineErrorListener* listener) { mErrorListener = listener; }
    void reportError(int code, int filterType);

    bool dumpToBuffer(unsigned frameBuffer, unsigned texture, int width, int height, uint8_t* out);
    bool dumpToBufferWithDefaultENV(int width, int height, uint8_t* out);

private:
    std::mutex mDataMutex;
    int mFrameBuffer = 0;
    int mRenderWidth = 0, mRenderHeight = 0;
    int mInnerWidth = 0, mInnerHeight = 0;
    std::atomic<IEngineErrorListener*> mErrorListener{nullptr};
    std::shared_ptr<RenderThread> mRenderThread;
    std::shared_ptr<FilterManager> mFilterManager;
    // Inference engines shared by the analysis filters, one per key for the context's life.
    std::shared_ptr<AIEngineCache> mAIEngineCache;
    std::shared_ptr<GLTexturePool> mTexturePool;
    std::shared_ptr<FullDrawProgram> mFullDrawProgram;
    std::map<int, std::shared_ptr<LumoDataItem>> mDataStore;
};

}  // namespace lumo
