#include "filters/FilterFactory.h"

#include <map>
#include <mutex>

#include "filters/convert/TextureConvertFilter.h"
#include "filters/convert/TextureFlipFilter.h"
#include "filters/convert/TextureTransformFilter.h"

namespace lumo {

namespace {

template <typename F>
std::shared_ptr<filter::Filter> make(const std::shared_ptr<LumoContext>& context, FilterType type) {
    return std::make_shared<F>(context, type);
}

struct Registry {
    std::mutex mutex;
    std::map<FilterType, FilterFactory::Creator> creators{
        {FilterType_TextureConvert, make<filter::TextureConvertFilter>},
        {FilterType_TextureTransform, make<filter::TextureTransformFilter>},
        {FilterType_TextureFlip, make<filter::TextureFlipFilter>},
    };
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

std::shared_ptr<filter::Filter> FilterFactory::createFilter(const std::shared_ptr<LumoContext>& context,
                                                            FilterType type) {
    Creator creator;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto it = registry().creators.find(type);
        if (it == registry().creators.end()) return nullptr;
        creator = it->second;
    }
    return creator(context, type);
}

bool FilterFactory::isKnownType(FilterType type) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().creators.count(type) > 0;
}

void FilterFactory::registerCreator(FilterType type, Creator creator) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().creators[type] = std::move(creator);
}

void FilterFactory::unregisterCreator(FilterType type) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().creators.erase(type);
}

}  // namespace lumo
