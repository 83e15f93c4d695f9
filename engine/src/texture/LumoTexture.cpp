#include "texture/LumoTexture.h"

#include "gl/GLUtils.h"

namespace lumo {

LumoTexture::LumoTexture(int width, int height)
    : LumoDataItem(DataItemKind_Texture),
      id(static_cast<int>(create2DTexture(nullptr, width, height, GL_RGBA))),
      width(width),
      height(height) {}

LumoTexture::LumoTexture(const uint8_t* pixels, int width, int height, GLenum format)
    : LumoDataItem(DataItemKind_Texture),
      id(static_cast<int>(create2DTexture(pixels, width, height, format))),
      width(width),
      height(height) {}

void LumoRectangle::setFromTexture(const LumoTexture& texture) {
    kind = DataItemKind_Rectangle;
    x = 0;
    y = 0;
    width = texture.width;
    height = texture.height;
}

}  // namespace lumo
