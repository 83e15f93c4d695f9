// Reads a sticker directory's filter configuration and creates the filters it lists.
// Stickers are not available in this build yet: setting a pendant only logs.
#pragma once

#include <memory>
#include <string>

namespace lumo {

class LumoContext;

class PendantController {
public:
    PendantController(const std::shared_ptr<LumoContext>& context, int width, int height);
    void setPendant(const char* path);
    void removePendant();

private:
    std::weak_ptr<LumoContext> mContext;
    int mWidth;
    int mHeight;
    std::string mPath;
};

}  // namespace lumo
