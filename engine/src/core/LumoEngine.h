// One engine per SDK instance: a render thread, a context, the filter chain with its two internal
// conversion filters, the in-memory frame converter and the pendant controller. Frames run
// through the ordered chain on the render thread while the calling thread waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/ILumoEngine.h"
#include "core/ImageBufferConverter.h"
#include "filters/Filter.h"

class RenderThread;

namespace lumo {

class LumoContext;
class FilterManager;
class PendantController;
namespace filter {
class TextureConvertFilter;
class TextureTransformFilter;
}  // namespace filter

class LumoEngine : public virtual ILumoEngine {
public:
    LumoEngine();
    ~LumoEngine() override;

    void init(int width, int height) override;
    void unInit() override;
    void destroy() override;
    int createFilter(FilterType type, IFilterRef** out, FilterInitData* initData) override;
    void deleteFilter(IFilterRef* ref) override;
    int render(LumoTexture* texture) override;
    void render(ImageBuffer* buffer) override;
    void setErrorListener(IEngineErrorListener* listener) override;
    void setPendant(const char* path) override;
    void removePendant() override;

    bool isInitialized() const { return mInitialized.load(); }
    // Whether a frame gave up on the render thread: the thread may still be inside the engine,
    // which therefore takes no more work, releases nothing and must never be deleted.
    bool isAbandoned() const { return mAbandoned.load(); }
    int getInnerWidth() const { return mInnerWidth; }
    int getInnerHeight() const { return mInnerHeight; }
    int64_t getFrameCounter() const { return mFrameCounter; }
    std::shared_ptr<LumoContext> getContext() const;
    std::shared_ptr<FilterManager> getFilterManager() const;

    static const int kCandidateSizes[5][2];
    // The longest frame side taken: the largest texture GL ES 3 hardware offers.
    static constexpr int kMaxFrameSide = 16384;
    // Whether a frame or environment can have this size: both sides from 1 to kMaxFrameSide.
    static bool isUsableFrameSize(int width, int height);

private:
    void initLocked(int width, int height);
    void unInitLocked();
    // Whether an un-init ran, or was running, since `phase` was read: a frame that read it on
    // arrival then returns untouched instead of bringing the engine up again.
    bool unInitSince(uint64_t phase) const;
    // A texture frame that cannot be right: logged, and reported (`error`: 3 for its id or size, 5
    // for its colour format) once per change of its id, size or error, not every frame.
    void refuseInput(const LumoTexture& texture, int error);
    // Logs, once per frame size, a frame whose shape is not the inner size's.
    void noteFrameSize(int width, int height);
    // A frame's task did not finish within the render thread's wait limit: logged, reported
    // (error 7), and the engine takes no more work. Under mInitMutex.
    void abandonRenderThread(const char* operation);
    std::shared_ptr<RenderThread> getRenderThread() const;
    std::shared_ptr<PendantController> getPendantController() const;
    void createInternalFilters();
    int setInputTexture(const std::shared_ptr<LumoTexture>& input);
    void onDrawFrame(const std::shared_ptr<LumoTexture>& input, const std::shared_ptr<LumoTexture>& output);
    void checkDependentData(const std::shared_ptr<filter::Filter>& filter, int64_t seq);

    int mInnerWidth = 0;
    int mInnerHeight = 0;
    int64_t mFrameCounter = 0;
    std::atomic<bool> mInitialized{false};
    std::atomic<bool> mAbandoned{false};
    bool mDestroyed = false;  // under mInitMutex
    // Whether the render context joined the share group of the context current at init; under
    // mInitMutex.
    bool mReachesCallerTextures = false;
    // Counts un-init starts and ends: odd while one runs.
    std::atomic<uint64_t> mUnInitPhase{0};
    // The last texture frame refused, until a frame is taken again; under mInitMutex.
    struct RefusedInput {
        bool any = false;
        int id = 0, width = 0, height = 0, error = 0;
    } mRefusedInput;
    // The size of the last frame; under mInitMutex.
    int mFrameWidth = 0, mFrameHeight = 0;
    double mInitTimestamp = 0;
    double mRenderTimeTotal = 0;
    // Held across init, unInit, destroy and every frame, so a frame never races the engine going away.
    std::mutex mInitMutex;
    // Guards the members below that destroy releases, for the operations that run without the
    // init mutex (filter creation and deletion, pendants, the error listener) on any thread.
    mutable std::mutex mPartsMutex;
    std::shared_ptr<RenderThread> mRenderThread;
    std::unique_ptr<ImageBufferConverter> mConverter;
    std::shared_ptr<filter::TextureConvertFilter> mConvertFilter;
    std::shared_ptr<filter::TextureTransformFilter> mTransformFilter;
    std::shared_ptr<LumoContext> mContext;
    std::shared_ptr<FilterManager> mFilterManager;
    std::shared_ptr<PendantController> mPendantController;
};

}  // namespace lumo
