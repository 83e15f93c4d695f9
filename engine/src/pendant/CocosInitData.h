// Creation data of the sticker game-engine filter (10011), made by the pendant controller: the
// root of the Lua application (the common resource directory), the sticker's directory, whether
// the sticker lists the face mesh and the segmentation filter before this entry, and the
// sticker's engine holder.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/LumoDataItem.h"

namespace lumo {

class ILumoEngineHolder;

class CocosInitData : public FilterInitData {
public:
    CocosInitData(std::string commonPath, std::string pendantPath, bool hasFaceMesh, bool hasSegment,
                  std::shared_ptr<ILumoEngineHolder> holder)
        : commonPath(std::move(commonPath)),
          pendantPath(std::move(pendantPath)),
          hasFaceMesh(hasFaceMesh),
          hasSegment(hasSegment),
          holder(std::move(holder)) {}

    std::string commonPath;
    std::string pendantPath;
    bool hasFaceMesh;
    bool hasSegment;
    std::shared_ptr<ILumoEngineHolder> holder;
};

}  // namespace lumo
