// The engine's descriptor of a GL texture. A descriptor never owns its GL texture: whoever
// created the texture deletes it (pooled textures go back to their pool instead).
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

#include "core/LumoDataItem.h"

namespace lumo {

class LumoTexture : public LumoDataItem {
public:
    LumoTexture() : LumoDataItem(DataItemKind_Texture) {}
    // Describes an existing GL texture.
    LumoTexture(int id, int width, int height, int colorFormat)
        : LumoDataItem(DataItemKind_Texture), id(id), width(width), height(height), colorFormat(colorFormat) {}
    // Creates an RGBA texture with uninitialised contents.
    LumoTexture(int width, int height);
    // Creates an RGBA texture from an image file read through the service's file reader. A file
    // that cannot be read or decoded gives the empty texture (id, width and height -1) and makes
    // no GL texture.
    explicit LumoTexture(const std::string& imagePath);
    // Creates a texture from pixels uploaded in `format`; the colour format is RGBA whatever the
    // GL format (which only describes the upload).
    LumoTexture(const uint8_t* pixels, int width, int height, GLenum format);
    LumoTexture(const LumoTexture& other) = default;
    LumoTexture& operator=(const LumoTexture& other) = default;

    // A plain descriptor of the same GL texture, never a pooled one: a clone gives nothing back.
    LumoDataItem* clone() const override { return new LumoTexture(id, width, height, colorFormat); }
    void copyTextureInfo(const LumoTexture& other) {
        id = other.id;
        width = other.width;
        height = other.height;
        colorFormat = other.colorFormat;
    }

    int id = -1;
    int width = -1;
    int height = -1;
    int colorFormat = 0;
    double timestamp = 0;
};

}  // namespace lumo
