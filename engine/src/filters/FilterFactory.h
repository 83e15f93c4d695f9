// Makes filters by type code. Each filter class has one row in the table of FilterFactory.cpp;
// a row whose class has not joined the build yet refuses its type like an unknown code.
#pragma once

#include <functional>
#include <memory>

#include "filters/Filter.h"

namespace lumo {

class FilterFactory {
public:
    using Creator = std::function<std::shared_ptr<filter::Filter>(const std::shared_ptr<LumoContext>&, FilterType)>;

    // A new filter of the type, constructed only (neither created, initialised nor inserted), or
    // null for a type with no filter class ("unknow filter type: %d").
    static std::shared_ptr<filter::Filter> create(const std::shared_ptr<LumoContext>& context, FilterType type);

    // The maker of the type's class, or an empty one (with the same warning as create) when the
    // type has none. Lets the filter manager refuse a type on the caller's thread and construct
    // the object later, on the render thread, only when no existing filter is shared instead.
    static Creator creatorFor(FilterType type);

    // Whether the type has a filter class; logs nothing.
    static bool isKnownType(FilterType type);
    // Whether the table lists the type, whether or not its class has joined the build; logs nothing.
    static bool isListedType(FilterType type);

    // Adds or replaces the class of a type at run time and returns the maker it replaced (empty
    // when there was none); an empty creator removes the type. Tests use it for filter classes
    // of their own and put the previous maker back afterwards.
    static Creator registerCreator(FilterType type, Creator creator);
    static void unregisterCreator(FilterType type);

    // The choice for a type with a standard and a cheaper class: the performance flag of the
    // service settings (read through the context) picks the cheaper one. Decided at creation;
    // changing the flag later leaves filters already made as they are.
    template <typename Standard, typename HighPerformance>
    static std::shared_ptr<filter::Filter> createByPerformance(const std::shared_ptr<LumoContext>& context,
                                                               FilterType type) {
        if (isHighPerformance(context)) return std::make_shared<HighPerformance>(context, type);
        return std::make_shared<Standard>(context, type);
    }

private:
    // True when the settings exist and ask for performance; logs the switch.
    static bool isHighPerformance(const std::shared_ptr<LumoContext>& context);
};

}  // namespace lumo
