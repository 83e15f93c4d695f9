// A texture as sprites use it: the backend GL texture, its size in pixels and in points, and
// whether its colours are premultiplied by alpha. Made and destroyed on the thread whose GL
// context it lives in; the default constructor already owns a GL texture name.
//
// Texture2D(textureId) wraps a GL texture made outside the engine (the effects engine hands
// scripts its frame textures by name): the engine never specifies, uploads to or deletes it, and
// sprites show whatever its owner last drew into it. initWithTextureID then gives it its size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cocos/base/Ref.h"
#include "cocos/base/Types.h"
#include "cocos/renderer/backend/Types.h"

namespace cocos2d {

class Image;

namespace backend {
class Texture2DGL;
}

class Texture2D : public Ref {
public:
    Texture2D();
    // Adopts the GL texture `textureId` (see above).
    explicit Texture2D(int textureId);
    ~Texture2D() override;

    // Describes the texture's own GL name `textureId` as `width` x `height` pixels of
    // `pixelFormat` without touching its content. False (nothing changed) when `textureId` is not
    // this texture's name or a size is not positive.
    bool initWithTextureID(backend::PixelFormat pixelFormat, int textureId, int width, int height,
                           bool premultipliedAlpha);

    // Uploads `pixelsWide` x `pixelsHigh` pixels of `pixelFormat`, rows top first. Refuses sizes
    // that are empty, larger than GL allows or that `dataLen` does not cover, and adopted textures.
    bool initWithData(const void* data, size_t dataLen, backend::PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize, bool preMultipliedAlpha = false);
    bool initWithImage(Image* image);

    backend::Texture2DGL* getBackendTexture() const { return _texture; }
    backend::PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    const Size& getContentSize() const { return _contentSize; }
    Size getContentSizeInPixels() const { return Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh)); }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }

    // Linear or nearest sampling.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliasEnabled() const { return _antialiasEnabled; }

protected:
    backend::Texture2DGL* _texture = nullptr;
    backend::PixelFormat _pixelFormat = backend::PixelFormat::NONE;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _contentSize;
    float _maxS = 0;
    float _maxT = 0;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    bool _antialiasEnabled = true;
};

}  // namespace cocos2d
