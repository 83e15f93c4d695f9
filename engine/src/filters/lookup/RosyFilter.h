// Rosy tint: the lookup filter with the rosy table the SDK hands it.
// Reads, publishes and depends on what the lookup filter does; order 1000, among the beauty
// filters and before stickers.
#pragma once

#include "filters/lookup/LookupFilter.h"

namespace lumo {
namespace filter {

class RosyFilter : public LookupFilter {
public:
    using LookupFilter::LookupFilter;
    int getOrder() override { return 1000; }
};

}  // namespace filter
}  // namespace lumo
