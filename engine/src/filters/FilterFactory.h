// Makes filters by type code. Each filter class has one row in the table of FilterFactory.cpp.
#pragma once

#include <functional>
#include <memory>

#include "filters/Filter.h"

namespace lumo {

class FilterFactory {
public:
    using Creator = std::function<std::shared_ptr<filter::Filter>(const std::shared_ptr<LumoContext>&, FilterType)>;

    // A new filter of the type, or null for a type with no filter class.
    static std::shared_ptr<filter::Filter> createFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    static bool isKnownType(FilterType type);
    // Adds or replaces the class of a type at run time (tests use it for filter classes of their own).
    static void registerCreator(FilterType type, Creator creator);
    static void unregisterCreator(FilterType type);
};

}  // namespace lumo
