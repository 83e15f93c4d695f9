// Filter classes of the tests' own: they make only the declarations the manager and the engine
// rely on (order, dependency, automatic creation of it, several instances, data key) and record
// their life cycle, so the chain can be checked without the real effect classes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "filters/Filter.h"
#include "filters/FilterFactory.h"

namespace lumotest {

struct Declaration {
    lumo::FilterType type;
    int order;
    lumo::FilterType dependency;
    bool autoCreate;
    bool multiInstance;
};

// What the test filters did, in the order they did it ("create 3050", "destroy 3004", ...).
class FilterEvents {
public:
    void add(const std::string& event);
    std::vector<std::string> take();
    std::vector<lumo::FilterType> createdTypes();  // types of the "create" events so far

private:
    std::mutex mMutex;
    std::vector<std::string> mEvents;
};

class DeclaredFilter : public lumo::filter::Filter {
public:
    using RenderHook = std::function<void(DeclaredFilter&, lumo::filter::RenderParams*)>;

    DeclaredFilter(const std::shared_ptr<lumo::LumoContext>& context, const Declaration& declaration,
                   FilterEvents* events, RenderHook hook);

    int getOrder() override { return mDeclaration.order; }
    lumo::FilterType getDependentFilterType() override { return mDeclaration.dependency; }
    bool isAutoCreateDependentFilter() override { return mDeclaration.autoCreate; }
    bool isAllowMultiInstance() override { return mDeclaration.multiInstance; }
    lumo::LumoContext* context() const { return mContext.get(); }

protected:
    void onCreate(lumo::FilterInitData* initData) override;
    void onInit(lumo::FilterInitParams* params) override;
    std::shared_ptr<lumo::LumoTexture> onRender(lumo::filter::RenderParams* params) override;
    void onDestroy() override;

private:
    Declaration mDeclaration;
    FilterEvents* mEvents;
    RenderHook mHook;
};

// Registers a test class for a type for the life of the object and then puts back whatever
// class the type had before.
class ScopedFilterClass {
public:
    ScopedFilterClass(lumo::FilterType type, lumo::FilterFactory::Creator creator);
    ScopedFilterClass(const Declaration& declaration, FilterEvents* events,
                      DeclaredFilter::RenderHook hook = nullptr);
    ~ScopedFilterClass();
    ScopedFilterClass(const ScopedFilterClass&) = delete;
    ScopedFilterClass& operator=(const ScopedFilterClass&) = delete;

private:
    lumo::FilterType mType;
    lumo::FilterFactory::Creator mPrevious;
};

}  // namespace lumotest
