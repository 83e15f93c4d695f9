/*
 * Keeps the engine's filters in a list sorted by their order, and creates, shares and removes them
 * by reference count. createFilter passes its work to the render thread, where a filter of the
 * same type is reused or a new one is made, preceded by the filter it depends on. The mutex guards
 * the list alone: create, init, destroy and visitor callbacks run without it, so they can call the
 * lookups here.
 */
#include "core/FilterManager.h"

#include <chrono>

#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/FilterFactory.h"
#include "gl/GLUtils.h"

namespace lumo {

// Drops the list's references without calling destroy(), which removeFilter and removeAllFilter
// do; filters holding GL objects have to go through one of those first.
FilterManager::~FilterManager() {
    LUMO_LOGI(LogTag_Engine, "FilterManager release");
    std::lock_guard<std::mutex> lock(mListMutex);
    mFilters.clear();
}

// Returns the filter's id, or -1 on failure, in which case `out` is left untouched.
int FilterManager::createFilter(const std::shared_ptr<LumoContext>& context, FilterType type, IFilterRef** out,
                                FilterInitData* initData) {
    LUMO_LOGI(LogTag_CreateFilter, "FilterManager::createFilter start type=%d, initData==null? %d", type,
              initData == nullptr ? 1 : 0);
    if (!context) return -1;
    // An unknown type is refused here, on the caller's thread, so its error arrives even while
    // the engine is not running.
    FilterFactory::Creator creator = FilterFactory::creatorFor(type);
    if (!creator) {
        reportCreateFailure(context, type);
        return -1;
    }
    // The lookup, the reference count, the handle and the list change all happen in one
    // render-thread task, so a removal running there cannot slip between them, and no handle
    // exists for a filter that never reaches the list.
    int id = -1;
    // Tells a task that was never run from one that ran and returned -1, which has logged its own
    // reason. The task captures locals by reference, so it must be finished when runOnThread
    // returns.
    bool ran = false;
    context->runOnThread([&] {
        ran = true;
        id = createOnRenderThread(context, type, creator, out, initData);
    });
    if (!ran) {
        LUMO_LOGW(LogTag_CreateFilter, "FilterManager::createFilter type=%d refused, the engine is not running", type);
    }
    return id;
}

int FilterManager::createOnRenderThread(const std::shared_ptr<LumoContext>& context, FilterType type,
                                        const FilterFactory::Creator& creator, IFilterRef** out,
                                        FilterInitData* initData) {
    // Tested inside the task, so a request that was waiting while the manager closed is still
    // refused.
    if (!mOpen.load()) {
        LUMO_LOGW_IN("createFilter", LogTag_CreateFilter,
                     "FilterManager::createFilter type=%d refused, the engine is un-initialising", type);
        return -1;
    }
    // A type that allows one instance is shared: the caller gets the same id with a new handle,
    // and `initData` is not applied again. Two creates leave a count of 2, so it takes two
    // removeFilter calls to destroy the filter.
    std::shared_ptr<filter::Filter> existing = findByType(type);
    if (existing && !existing->isAllowMultiInstance()) {
        existing->addRef();
        LUMO_LOGW_IN("createFilter", LogTag_CreateFilter,
                  "FilterManager::createFilter type=%d, name=%s already exists. return new ref, refCount=%d", type,
                  existing->getName().c_str(), existing->getRefCount());
        if (out) *out = existing->newFilterRef(context, existing);
        return existing->getId();
    }
    std::shared_ptr<filter::Filter> filter = creator(context, type);
    if (!filter) {
        reportCreateFailure(context, type);
        return -1;
    }
    filter->addRef();
    if (out) *out = filter->newFilterRef(context, filter);
    // The dependency is created and initialised in full before this filter is listed. Dependencies
    // must therefore not form a circle, as the lookup by type could not yet find the filter that
    // started it.
    checkDependentFilter(context, filter);

    auto start = std::chrono::steady_clock::now();
    LUMO_GL_CHECK_IN("createFilter", "");
    // Listed before create and init, so lookups made from inside them find the filter. A visitor
    // on another thread can meet it before it is initialised.
    insertFilter(filter);
    filter->create(initData);
    LumoSize inner;
    context->getInnerSize(&inner);
    filter->init(inner.width, inner.height, initData);
    LUMO_GL_CHECK_IN("createFilter", "");
    // The time covers create and init of this filter, not its constructor or its dependency.
    double cost = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    LUMO_LOGI_IN("createFilter", LogTag_CreateFilter,
                 "FilterManager::createFilter type=%d, filterName[%s] finish, time cost=%.1f", type,
                 filter->getName().c_str(), cost);
    return filter->getId();
}

void FilterManager::reportCreateFailure(const std::shared_ptr<LumoContext>& context, FilterType type) {
    LUMO_LOGW_IN("createFilter", LogTag_CreateFilter,
                 "FilterManager::createFilter failure, type=%d, please check type.", type);
    context->reportError(EngineError_CreateFilterFailed, type);
}

// Returns true only when a dependency was made by this call; one already listed gives false and
// gains no reference. A dependency made here has a count of 1 and no handle, and removing the
// filter that brought it in does not remove it.
bool FilterManager::checkDependentFilter(const std::shared_ptr<LumoContext>& context,
                                         const std::shared_ptr<filter::Filter>& filter) {
    if (!filter->isAutoCreateDependentFilter()) return false;
    FilterType dependency = filter->getDependentFilterType();
    if (dependency == 0) return false;
    if (findByType(dependency)) return false;
    LUMO_LOGI(LogTag_CreateFilter, "FilterManager::createFilter check dependence, %s[%d] auto create [%d]",
              filter->getName().c_str(), filter->getType(), dependency);
    // A dependency that cannot be made is reported by its own creation; the filter is made anyway.
    return createFilter(context, dependency, nullptr, nullptr) != -1;
}

// With several instances of a type, this is the first in list order.
std::shared_ptr<filter::Filter> FilterManager::findByType(FilterType type) {
    std::lock_guard<std::mutex> lock(mListMutex);
    for (auto& filter : mFilters) {
        if (filter->getType() == type) return filter;
    }
    return nullptr;
}

std::shared_ptr<filter::Filter> FilterManager::findById(int id) {
    std::lock_guard<std::mutex> lock(mListMutex);
    for (auto& filter : mFilters) {
        if (filter->getId() == id) return filter;
    }
    return nullptr;
}

// With orders 1000, 4001, 4001 in the list, a new 2000 steps back past both 4001s and lands after
// 1000, while a new 4001 goes to the end.
void FilterManager::insertFilter(const std::shared_ptr<filter::Filter>& filter) {
    int order = filter->getOrder();
    std::lock_guard<std::mutex> lock(mListMutex);
    // After the last element whose order is lower or equal: equal orders keep insertion order.
    auto position = mFilters.end();
    while (position != mFilters.begin()) {
        auto previous = std::prev(position);
        if ((*previous)->getOrder() <= order) break;
        position = previous;
    }
    mFilters.insert(position, filter);
}

// Gives up one reference and destroys the filter when none is left. The filter is returned in both
// cases, so a non-null result does not mean it has left the list. Unlike createFilter this does
// not switch threads: destroy frees GL objects, as SegmentFilter::onDestroy does, so call it on
// the render thread.
std::shared_ptr<filter::Filter> FilterManager::removeFilter(int id) {
    std::shared_ptr<filter::Filter> filter = findById(id);
    if (!filter) {
        LUMO_LOGI(LogTag_Engine, "FilterManager::removeFilter not found, filterID=%d", id);
        return nullptr;
    }
    FilterType type = filter->getType();
    filter->releaseRef();
    if (filter->getRefCount() <= 0) {
        // Destroyed while still listed and before the lock is taken, as destroy may look up other
        // filters and the mutex is not recursive.
        if (filter->isInitialized()) filter->destroy();
        {
            std::lock_guard<std::mutex> lock(mListMutex);
            mFilters.remove(filter);
        }
        LUMO_LOGI(LogTag_Engine, "FilterManager::removeFilter work, filterID=%d, type=%d, refCount=%d", id, type,
                  filter->getRefCount());
    } else {
        LUMO_LOGI(LogTag_Engine, "FilterManager::removeFilter not work, filterID=%d, type=%d, refCount=%d", id, type,
                  filter->getRefCount());
    }
    return filter;
}

// The callback sees the whole list before anything is destroyed. Each filter then goes after a
// single releaseRef, whatever its count. The second snapshot is taken after the callbacks, so a
// filter they removed is not destroyed twice.
void FilterManager::removeAllFilter(const FilterVisitor& callback) {
    forEach(callback);
    for (auto& filter : snapshot()) {
        LUMO_LOGI(LogTag_Engine, "FilterManager::remove filter now, refCount=%d", filter->getRefCount());
        filter->releaseRef();
        if (filter->isInitialized()) filter->destroy();
        std::lock_guard<std::mutex> lock(mListMutex);
        mFilters.remove(filter);
    }
    LUMO_LOGI(LogTag_Engine, "FilterManager::removeAllFilter done.");
}

// Visits a copy of the list in filter order, so a callback may add or remove filters; `size` and
// the visited set stay as they were at the start.
void FilterManager::forEach(const FilterVisitor& callback) {
    auto filters = snapshot();
    int size = static_cast<int>(filters.size());
    for (int index = 0; index < size; ++index) {
        if (callback) callback(filters[index], size, index);
    }
}

size_t FilterManager::size() {
    std::lock_guard<std::mutex> lock(mListMutex);
    return mFilters.size();
}

// The copied pointers keep each filter alive after it leaves the list.
std::vector<std::shared_ptr<filter::Filter>> FilterManager::snapshot() {
    std::lock_guard<std::mutex> lock(mListMutex);
    return {mFilters.begin(), mFilters.end()};
}

}  // namespace lumo
