#include "support/TestFilters.h"

#include <utility>

namespace lumotest {

void FilterEvents::add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(event);
}

std::vector<std::string> FilterEvents::take() {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::exchange(mEvents, {});
}

std::vector<lumo::FilterType> FilterEvents::createdTypes() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<lumo::FilterType> types;
    for (const std::string& event : mEvents) {
        if (event.rfind("create ", 0) == 0) types.push_back(std::stoi(event.substr(7)));
    }
    return types;
}

DeclaredFilter::DeclaredFilter(const std::shared_ptr<lumo::LumoContext>& context, const Declaration& declaration,
                               FilterEvents* events, RenderHook hook)
    : Filter(context, declaration.type), mDeclaration(declaration), mEvents(events), mHook(std::move(hook)) {}

void DeclaredFilter::onCreate(lumo::FilterInitData*) {
    if (mEvents) mEvents->add("create " + std::to_string(mDeclaration.type));
}

void DeclaredFilter::onInit(lumo::FilterInitParams*) {
    if (mEvents) mEvents->add("init " + std::to_string(mDeclaration.type));
}

std::shared_ptr<lumo::LumoTexture> DeclaredFilter::onRender(lumo::filter::RenderParams* params) {
    if (mHook) mHook(*this, params);
    return params->input;
}

void DeclaredFilter::onDestroy() {
    if (mEvents) mEvents->add("destroy " + std::to_string(mDeclaration.type));
}

ScopedFilterClass::ScopedFilterClass(lumo::FilterType type, lumo::FilterFactory::Creator creator)
    : mType(type), mPrevious(lumo::FilterFactory::registerCreator(type, std::move(creator))) {}

ScopedFilterClass::ScopedFilterClass(const Declaration& declaration, FilterEvents* events,
                                     DeclaredFilter::RenderHook hook)
    : ScopedFilterClass(declaration.type,
                        [declaration, events, hook](const std::shared_ptr<lumo::LumoContext>& context,
                                                    lumo::FilterType) {
                            return std::make_shared<DeclaredFilter>(context, declaration, events, hook);
                        }) {}

ScopedFilterClass::~ScopedFilterClass() { lumo::FilterFactory::registerCreator(mType, std::move(mPrevious)); }

}  // namespace lumotest
