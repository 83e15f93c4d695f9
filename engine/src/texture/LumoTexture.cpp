/*
 * Creates the GL texture behind a descriptor, either blank, from pixels or from an image file, and
 * sets a rectangle to cover a whole texture. The constructors create the texture immediately, so
 * they need a current GL context.
 */
#include "texture/LumoTexture.h"

#include "gl/GLUtils.h"
#include "util/ImageUtil.h"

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

LumoTexture::LumoTexture(const std::string& imagePath) : LumoDataItem(DataItemKind_Texture) {
    int w = 0, h = 0, channels = 0;
    uint8_t* pixels = loadImage(imagePath, &w, &h, &channels);
    // The sizes are read into locals first, so returning here leaves the members at their defaults
    // of -1.
    if (!pixels) return;
    id = static_cast<int>(create2DTexture(pixels, w, h, GL_RGBA));
    width = w;
    height = h;
    freeImage(pixels);
}

// An empty texture passes on its width and height of -1.
void LumoRectangle::setFromTexture(const LumoTexture& texture) {
    kind = DataItemKind_Rectangle;
    x = 0;
    y = 0;
    width = texture.width;
    height = texture.height;
}

}  // namespace lumo
