#pragma once

#include <string>
#include <vector>

namespace lumo {

// The elements in order with `separator` between neighbours; "" for an empty list.
std::string joinStrings(const std::vector<std::string>& elements, const std::string& separator);

// Case-sensitive; false when `s` is shorter than the suffix or prefix.
bool endsWith(const std::string& s, const std::string& suffix);
bool startsWith(const std::string& s, const std::string& prefix);

}  // namespace lumo
