// The engine's filter chain: one list ordered by each filter's order value (equal orders keep
// their insertion order). Single-instance filters are shared by reference count, declared
// dependencies are created first, and every change of the list happens on the render thread.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "filters/Filter.h"
#include "filters/FilterFactory.h"

namespace lumo {

class LumoContext;

class FilterManager {
public:
    using FilterVisitor = std::function<void(const std::shared_ptr<filter::Filter>&, int size, int index)>;

    FilterManager() = default;
    ~FilterManager();

    // Returns the filter's id, or -1 when no filter was made: an unknown type (reported as engine
    // error 1), an engine whose render thread is not running or a closed chain (nothing is made
    // or handed out). *out receives a new handle on success and is left untouched otherwise.
    int createFilter(const std::shared_ptr<LumoContext>& context, FilterType type, IFilterRef** out,
                     FilterInitData* initData);
    // Creates the filter's declared dependency when it is missing; true when one was created.
    bool checkDependentFilter(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<filter::Filter>& filter);
    std::shared_ptr<filter::Filter> findByType(FilterType type);
    std::shared_ptr<filter::Filter> findById(int id);
    void insertFilter(const std::shared_ptr<filter::Filter>& filter);
    // Render thread only.
    std::shared_ptr<filter::Filter> removeFilter(int id);
    void removeAllFilter(const FilterVisitor& callback);
    void forEach(const FilterVisitor& callback);

    size_t size();

    // The engine opens the chain once its context is ready and closes it as its un-init begins:
    // creations that run on the render thread while it is closed are refused, so none made during
    // an un-init lands in the emptied chain or lives on into the next environment.
    void open() { mOpen.store(true); }
    void close() { mOpen.store(false); }
    bool isOpen() const { return mOpen.load(); }

private:
    // Runs on the render thread: lookup, sharing, construction, dependency, insertion, create, init.
    int createOnRenderThread(const std::shared_ptr<LumoContext>& context, FilterType type,
                             const FilterFactory::Creator& creator, IFilterRef** out, FilterInitData* initData);
    void reportCreateFailure(const std::shared_ptr<LumoContext>& context, FilterType type);
    std::vector<std::shared_ptr<filter::Filter>> snapshot();

    std::atomic<bool> mOpen{false};
    std::mutex mListMutex;
    std::list<std::shared_ptr<filter::Filter>> mFilters;
};

}  // namespace lumo
