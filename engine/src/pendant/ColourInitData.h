// Creation data of the sticker colour filter (10111): the path of its lookup table, the sticker's
// "res/" directory followed by the entry's "tablePath". Made by the pendant controller for the
// creation call only.
#pragma once

#include <string>
#include <utility>

#include "core/LumoDataItem.h"

namespace lumo {

class ColourInitData : public FilterInitData {
public:
    explicit ColourInitData(std::string path) : tablePath(std::move(path)) {}
    std::string tablePath;
};

}  // namespace lumo
