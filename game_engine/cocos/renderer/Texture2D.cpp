/*
 * Ties each Texture2D to one backend texture, made in the constructor and released in the
 * destructor, which the init methods then describe or fill. An owned texture gets its storage and
 * pixels through initWithData, which initWithImage also ends in; an adopted one is only described,
 * through initWithTextureID. The init methods check their arguments before changing anything, so a
 * false return leaves the earlier state in place. The antialias flag is separate from them and
 * picks the sampler for each later description.
 */
#include "cocos/renderer/Texture2D.h"

#include <GLES3/gl3.h>

#include "cocos/platform/Image.h"
#include "cocos/renderer/backend/Texture2DGL.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {

backend::SamplerDescriptor sampler(bool antialias) {
    backend::SamplerDescriptor descriptor;
    descriptor.magFilter = descriptor.minFilter =
        antialias ? backend::SamplerFilter::LINEAR : backend::SamplerFilter::NEAREST;
    // Clamping keeps linear sampling at one edge from mixing in texels of the opposite edge.
    descriptor.sAddressMode = descriptor.tAddressMode = backend::SamplerAddressMode::CLAMP_TO_EDGE;
    return descriptor;
}

}  // namespace

Texture2D::Texture2D() {
    backend::TextureDescriptor descriptor;
    descriptor.textureFormat = backend::PixelFormat::NONE;
    // No setter can have run yet, so the flag still has its initial value true and a new texture
    // samples linearly.
    descriptor.samplerDescriptor = sampler(_antialiasEnabled);
    _texture = backend::Device::getInstance()->newTexture(descriptor);
}

Texture2D::Texture2D(int textureId) {
    backend::TextureDescriptor descriptor;
    descriptor.textureFormat = backend::PixelFormat::NONE;
    descriptor.samplerDescriptor = sampler(true);
    descriptor.externalTextureId = static_cast<uint32_t>(textureId);
    descriptor.isExternal = true;
    _texture = backend::Device::getInstance()->newTexture(descriptor);
}

Texture2D::~Texture2D() {
    if (_texture) _texture->release();
}

bool Texture2D::initWithTextureID(backend::PixelFormat pixelFormat, int textureId, int width, int height,
                                  bool premultipliedAlpha) {
    // The name was fixed by the constructor; this call can describe that texture but not switch to
    // another one.
    if (static_cast<GLuint>(textureId) != _texture->getHandler() || width <= 0 || height <= 0) {
        log("Texture2D: cannot describe texture %d as %d x %d (this texture is %u)", textureId, width, height,
            _texture->getHandler());
        return false;
    }
    backend::TextureDescriptor descriptor;
    descriptor.textureFormat = pixelFormat;
    descriptor.width = static_cast<uint32_t>(width);
    descriptor.height = static_cast<uint32_t>(height);
    descriptor.samplerDescriptor = sampler(_antialiasEnabled);
    descriptor.externalTextureId = static_cast<uint32_t>(textureId);
    descriptor.isExternal = true;
    if (_texture->getTextureFormat() != pixelFormat) _texture->updateTextureDescriptor(descriptor);
    _contentSize = Size(static_cast<float>(width), static_cast<float>(height));
    _pixelsWide = width;
    _pixelsHigh = height;
    _pixelFormat = pixelFormat;
    _maxS = _maxT = 1.0f;
    _hasPremultipliedAlpha = premultipliedAlpha;
    _hasMipmaps = true;
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLen, backend::PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& contentSize, bool preMultipliedAlpha) {
    if (!_texture->ownsTexture()) {
        log("Texture2D: texture %u belongs to its maker, not uploaded to", _texture->getHandler());
        return false;
    }
    // Resolved before the size is computed, so that the checks and the stored format use the real
    // format.
    if (pixelFormat == backend::PixelFormat::AUTO) pixelFormat = backend::PixelFormat::RGBA8888;
    const int bits = backend::bitsPerElement(pixelFormat);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Zero bits means that no byte count can be worked out for the format. maxSize stays 0 when
    // the query gives no answer, and the upper limit is then not applied.
    if (bits == 0 || pixelsWide <= 0 || pixelsHigh <= 0 || (maxSize > 0 && (pixelsWide > maxSize || pixelsHigh > maxSize))) {
        log("Texture2D: cannot make a %d x %d texture (largest %d)", pixelsWide, pixelsHigh, maxSize);
        return false;
    }
    // Each factor is widened first because an int product could overflow: 32768 x 32768 pixels of
    // 4 bytes are 4294967296 bytes.
    const size_t needed = static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) * static_cast<size_t>(bits / 8);
    // Null data is accepted and makes a zero-filled texture. Data longer than needed is accepted
    // too.
    if (data && dataLen < needed) {
        log("Texture2D: %zu bytes for a %d x %d texture that needs %zu", dataLen, pixelsWide, pixelsHigh, needed);
        return false;
    }
    backend::TextureDescriptor descriptor;
    descriptor.textureFormat = pixelFormat;
    descriptor.width = static_cast<uint32_t>(pixelsWide);
    descriptor.height = static_cast<uint32_t>(pixelsHigh);
    descriptor.samplerDescriptor = sampler(_antialiasEnabled);
    // Given pixels replace the storage at once: no zeros first.
    descriptor.zeroFill = data == nullptr;
    // The description goes first because updateData is given no pixel format of its own.
    _texture->updateTextureDescriptor(descriptor);
    if (data) _texture->updateData(static_cast<const uint8_t*>(data), pixelsWide, pixelsHigh, 0);
    _pixelFormat = pixelFormat;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    // The size in points is the caller's choice and may differ from the pixel size; initWithImage
    // passes the same numbers for both.
    _contentSize = contentSize;
    _maxS = _maxT = 1.0f;
    _hasPremultipliedAlpha = preMultipliedAlpha;
    _hasMipmaps = false;
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    // An image that was never decoded successfully has no bytes and is refused here.
    if (!image || !image->getDataLen()) return false;
    return initWithData(image->getData(), image->getDataLen(), backend::PixelFormat::RGBA8888, image->getWidth(),
                        image->getHeight(),
                        Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())),
                        image->hasPremultipliedAlpha());
}

void Texture2D::setAntiAliasTexParameters() {
    // Remembered as well as applied, so that a later initWithData keeps the chosen filter.
    _antialiasEnabled = true;
    _texture->updateSamplerDescriptor(sampler(true));
}

void Texture2D::setAliasTexParameters() {
    _antialiasEnabled = false;
    _texture->updateSamplerDescriptor(sampler(false));
}

}  // namespace cocos2d
