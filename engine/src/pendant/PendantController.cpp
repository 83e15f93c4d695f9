#include "pendant/PendantController.h"

#include "core/Log.h"

namespace lumo {

PendantController::PendantController(const std::shared_ptr<LumoContext>& context, int width, int height)
    : mContext(context), mWidth(width), mHeight(height) {}

void PendantController::setPendant(const char* path) {
    mPath = path ? path : "";
    LUMO_LOGW(LogTag_Pendant, "PendantController::setPendant stickers are not supported, path=%s", mPath.c_str());
}

void PendantController::removePendant() { mPath.clear(); }

}  // namespace lumo
