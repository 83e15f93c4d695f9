// Base of every filter of the chain: life cycle (create, init, render, destroy), pass-through
// when disabled, and the declarations the filter manager and the engine rely on (order,
// dependency, data key, multiple instances, rendering at all).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/LumoDataItem.h"
#include "filters/FilterRef.h"
#include "filters/FilterType.h"
#include "texture/LumoTexture.h"

class FullDrawProgram;

namespace lumo {

class LumoContext;

struct FilterInitParams {
    int width = 0;
    int height = 0;
    FilterInitData* initData = nullptr;
};

namespace filter {

struct RenderParams {
    int64_t seq = 0;
    std::shared_ptr<LumoTexture> input;
    std::shared_ptr<LumoTexture> output;
    // The converted camera frame of this frame, set by the convert filter.
    std::shared_ptr<LumoTexture> origin;
};

class Filter {
public:
    Filter(const std::shared_ptr<LumoContext>& context, FilterType type);
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    virtual void create(FilterInitData* initData);
    virtual void init(int width, int height, FilterInitData* initData);
    virtual std::shared_ptr<LumoTexture> render(RenderParams* params);
    virtual void destroy();
    virtual void setEnable(bool enable);
    virtual bool isEnable();
    virtual bool isAsync() { return false; }
    virtual void setIntensity(int intensity);
    virtual int getIntensity();
    virtual int getId();
    virtual FilterType getType() { return mType; }
    virtual int getOrder() { return 1000; }
    virtual FilterType getDependentFilterType() { return 0; }
    virtual bool isAutoCreateDependentFilter() { return true; }
    virtual int getDependentDataKey() { return -1; }
    virtual bool isAllowMultiInstance() { return false; }
    virtual bool isNeedRender() { return true; }
    virtual IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context,
                                     const std::shared_ptr<Filter>& self);

protected:
    virtual void onCreate(FilterInitData* /*initData*/) {}
    virtual void onInit(FilterInitParams* params) = 0;
    virtual std::shared_ptr<LumoTexture> onRender(RenderParams* params) = 0;
    virtual void onDestroy() {}

public:
    bool isInitialized() const { return mInitialized.load(); }
    // The qualified class name with its namespace parts joined by single colons. Made on first
    // use from the dynamic type, so not from a constructor (it would name the base).
    const std::string& getName();
    void addRef() { mRefCount.fetch_add(1); }
    void releaseRef() { mRefCount.fetch_sub(1); }
    int getRefCount() const { return mRefCount.load(); }
    void bindRenderTarget(const LumoTexture& texture);
    void bindOutputTexture();
    static float mapIntensity(int intensity, float minimum, float maximum);

protected:
    std::atomic<bool> mInitialized{false};
    std::atomic<bool> mDestroyed{false};
    std::atomic<bool> mEnabled{true};
    std::atomic<int> mIntensity{50};
    int mWidth = 0;
    int mHeight = 0;
    LumoTexture mOutputTexture;
    std::atomic<int> mId{0};
    std::once_flag mIdOnce;
    std::shared_ptr<FullDrawProgram> mFullDrawProgram;
    std::shared_ptr<LumoContext> mContext;
    FilterType mType;
    std::string mName;
    std::once_flag mNameOnce;
    unsigned mFrameBuffer = 0;
    std::atomic<int> mRefCount{0};
};

// A filter whose work is produced asynchronously under a lock; consumers wait through waitLock.
class AsyncFilter : public Filter {
public:
    using Filter::Filter;
    bool isAsync() override { return true; }
    void waitLock(int64_t seq);

protected:
    std::mutex mLock;
};

}  // namespace filter

// Base of the per-filter handles: a filter class X with settings of its own nests
//     class FilterRefImpl : public FilterRefImplBase<IXFilterRef, X>
// whose first five operations are these (as FilterRef has them), whose setters go through
// `post` and whose getters through `read`.
template <typename Interface, typename FilterClass>
class FilterRefImplBase : public Interface {
public:
    FilterRefImplBase(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<filter::Filter>& filter)
        : mFilter(filter), mContext(context) {
        if (!filter) return;
        this->id = filter->getId();
        this->type = filter->getType();
    }

    void setEnable(bool enable) override {
        if (auto filter = mFilter.lock()) filter->setEnable(enable);
    }
    bool isEnable() override {
        auto filter = mFilter.lock();
        return filter ? filter->isEnable() : false;
    }
    void setIntensity(int intensity) override {
        if (auto filter = mFilter.lock()) filter->setIntensity(intensity);
    }
    int getIntensity() override {
        auto filter = mFilter.lock();
        return filter ? filter->getIntensity() : 0;
    }

protected:
    // Runs apply(FilterClass&) on the render thread and returns once it has run (at once when
    // called there). `apply` carries the arguments by value. The setting is dropped when the
    // context or the filter is gone, or the filter is not a FilterClass.
    template <typename Apply>
    void post(Apply apply) {
        auto context = mContext.lock();
        if (!context) return;
        std::weak_ptr<filter::Filter> weak = mFilter;
        runOnContextThread(context, [weak, apply] {
            if (auto filter = std::dynamic_pointer_cast<FilterClass>(weak.lock())) apply(*filter);
        });
    }

    // get(FilterClass&) on the caller's thread, or `fallback` when the filter is gone or not a
    // FilterClass.
    template <typename Get, typename T>
    T read(Get get, T fallback) {
        auto filter = std::dynamic_pointer_cast<FilterClass>(mFilter.lock());
        return filter ? static_cast<T>(get(*filter)) : fallback;
    }

    std::weak_ptr<filter::Filter> mFilter;
    std::weak_ptr<LumoContext> mContext;
};

}  // namespace lumo
