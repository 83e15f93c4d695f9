// Uploads frames held in memory into a texture and downloads the rendered result back.
#pragma once

#include <memory>

#include "core/ImageBuffer.h"
#include "texture/LumoTexture.h"

namespace lumo {

class LumoContext;

class ImageBufferConverter {
public:
    // On the render thread.
    void init(const std::shared_ptr<LumoContext>& context) { mContext = context; }
    void release() { mContext.reset(); }
    // 0 on success; non-zero when the buffer's format cannot be converted.
    int upload(ImageBuffer* buffer, LumoTexture* texture);
    int download(LumoTexture* texture, ImageBuffer* buffer);

private:
    std::weak_ptr<LumoContext> mContext;
};

}  // namespace lumo
