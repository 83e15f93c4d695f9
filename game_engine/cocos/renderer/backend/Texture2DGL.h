// A GL 2D texture made from a texture descriptor. Made, updated and deleted on the thread whose
// context created it (the sticker renderer's).
#pragma once

#include <GLES3/gl3.h>

#include "cocos/base/Ref.h"
#include "cocos/renderer/backend/Types.h"

namespace cocos2d {
namespace backend {

class Texture2DGL : public Ref {
public:
    explicit Texture2DGL(const TextureDescriptor& descriptor);
    ~Texture2DGL() override;

    // Formats, filters and wrap modes from the descriptor, and level-0 storage of its size when
    // the size is not empty: zeros with zeroFill, otherwise allocated without data.
    void updateTextureDescriptor(const TextureDescriptor& descriptor);
    void updateSamplerDescriptor(const SamplerDescriptor& sampler);
    // Uploads rows of `width` pixels in the texture's format, top row first.
    void updateData(const uint8_t* data, int width, int height, int level);

    GLuint getHandler() const { return _texture; }
    PixelFormat getTextureFormat() const { return _descriptor.textureFormat; }
    int getWidth() const { return static_cast<int>(_descriptor.width); }
    int getHeight() const { return static_cast<int>(_descriptor.height); }

    // Binds the texture to texture unit `slot`.
    void apply(int slot) const;

private:
    GLuint _texture = 0;
    TextureDescriptor _descriptor;
};

// Makes backend objects.
class Device {
public:
    static Device* getInstance();
    // A new texture with one reference, owned by the caller.
    Texture2DGL* newTexture(const TextureDescriptor& descriptor);
};

}  // namespace backend
}  // namespace cocos2d
