// Descriptions the GL backend builds its objects from.
#pragma once

#include <cstdint>

namespace cocos2d {
namespace backend {

// The numeric codes are part of the interface: callers pass them as plain ints (1 and 2 are the
// two 32-bit colour formats, both stored by GL as RGBA with unsigned bytes).
enum class PixelFormat : int {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
};

enum class TextureType { TEXTURE_2D };
enum class TextureUsage { READ, WRITE, RENDER_TARGET };
enum class SamplerFilter { NEAREST, LINEAR };
enum class SamplerAddressMode { REPEAT, MIRROR_REPEAT, CLAMP_TO_EDGE };

struct SamplerDescriptor {
    SamplerFilter magFilter = SamplerFilter::LINEAR;
    SamplerFilter minFilter = SamplerFilter::LINEAR;
    SamplerAddressMode sAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;
    SamplerAddressMode tAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;
};

struct TextureDescriptor {
    TextureType textureType = TextureType::TEXTURE_2D;
    PixelFormat textureFormat = PixelFormat::RGBA8888;
    TextureUsage textureUsage = TextureUsage::READ;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    SamplerDescriptor samplerDescriptor;
    // GL texture name to adopt when isExternal is set: made and deleted by its owner outside the
    // engine, never generated, re-specified or deleted here.
    uint32_t externalTextureId = 0;
    bool isExternal = false;
    // Storage of a sized texture starts as zeros (transparent black); false leaves it undefined
    // until written, which saves the upload where every texel is written before it is read.
    bool zeroFill = true;
};

// Bytes per pixel of a format; 0 for NONE and AUTO.
int bitsPerElement(PixelFormat format);

}  // namespace backend
}  // namespace cocos2d
