/*
 * Wraps a GL texture that is either created here or adopted by name from another maker. Owned
 * textures get their sampler settings and storage from a descriptor and are deleted with the
 * wrapper. Adopted ones are never given storage, uploaded to or deleted here. When a texture is
 * applied for drawing, an adopted name can be swapped for another through a map shared by all
 * wrappers.
 */
#include "cocos/renderer/backend/Texture2DGL.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "game_engine_changes/Log.h"

namespace cocos2d {
namespace backend {

namespace {

GLint glFilter(SamplerFilter filter) { return filter == SamplerFilter::NEAREST ? GL_NEAREST : GL_LINEAR; }

GLint glAddressMode(SamplerAddressMode mode) {
    switch (mode) {
        case SamplerAddressMode::REPEAT:
            return GL_REPEAT;
        case SamplerAddressMode::MIRROR_REPEAT:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

GLenum glFormat(PixelFormat format) { return format == PixelFormat::RGB888 ? GL_RGB : GL_RGBA; }

// Adopted names shown by other textures (showInstead).
std::unordered_map<GLuint, GLuint>& shownInstead() {
    static std::unordered_map<GLuint, GLuint> names;
    return names;
}

}  // namespace

int bitsPerElement(PixelFormat format) {
    switch (format) {
        case PixelFormat::BGRA8888:
        case PixelFormat::RGBA8888:
            return 32;
        case PixelFormat::RGB888:
            return 24;
        default:
            // Zero marks a format without a known size, for which updateTextureDescriptor
            // allocates no storage.
            return 0;
    }
}

Texture2DGL::Texture2DGL(const TextureDescriptor& descriptor) {
    // Only the name and the descriptor are recorded; the maker's sampler settings stay as they are
    // until an update is asked for.
    if (descriptor.isExternal) {
        _texture = descriptor.externalTextureId;
        _ownsTexture = false;
        _descriptor = descriptor;
        return;
    }
    glGenTextures(1, &_texture);
    updateTextureDescriptor(descriptor);
}

Texture2DGL::~Texture2DGL() {
    if (_texture && _ownsTexture) glDeleteTextures(1, &_texture);
}

void Texture2DGL::updateSamplerDescriptor(const SamplerDescriptor& sampler) {
    _descriptor.samplerDescriptor = sampler;
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(sampler.magFilter));
    // Both filters read level 0 only. GL's default minifying filter expects mipmaps, and a texture
    // with just level 0 would then be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(sampler.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glAddressMode(sampler.sAddressMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glAddressMode(sampler.tAddressMode));
    // Leaves nothing bound on the active unit, so a texture meant for drawing must be applied
    // after this.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2DGL::updateTextureDescriptor(const TextureDescriptor& descriptor) {
    _descriptor = descriptor;
    updateSamplerDescriptor(descriptor.samplerDescriptor);
    // Specifying storage anew would drop an adopted texture's content.
    if (descriptor.isExternal || !_ownsTexture) return;
    if (descriptor.width == 0 || descriptor.height == 0 || bitsPerElement(descriptor.textureFormat) == 0) return;
    const GLenum format = glFormat(descriptor.textureFormat);
    std::vector<uint8_t> zeros;
    // Given a null pointer, GL leaves the new texels undefined. The buffer is sized in bytes: 4 by
    // 2 texels at 32 bits are 32 bytes.
    if (descriptor.zeroFill && !descriptor.isExternal)
        zeros.assign(static_cast<size_t>(descriptor.width) * descriptor.height * bitsPerElement(descriptor.textureFormat) / 8, 0);
    glBindTexture(GL_TEXTURE_2D, _texture);
    // The zeros are packed without row padding. A row of 3 RGB texels is 9 bytes, and with
    // alignment 4 GL would step 12 and read past the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(descriptor.width),
                 static_cast<GLsizei>(descriptor.height), 0, format, GL_UNSIGNED_BYTE,
                 zeros.empty() ? nullptr : zeros.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2DGL::updateData(const uint8_t* data, int width, int height, int level) {
    if (!_ownsTexture) {
        log("Texture2DGL: texture %u belongs to its maker, not uploaded to", _texture);
        return;
    }
    const GLenum format = glFormat(_descriptor.textureFormat);
    glBindTexture(GL_TEXTURE_2D, _texture);
    // RGB rows need not be 4-byte aligned; put the engine-wide alignment back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Other levels have sizes of their own, so only level 0 changes the recorded size.
    if (level == 0) {
        _descriptor.width = static_cast<uint32_t>(width);
        _descriptor.height = static_cast<uint32_t>(height);
    }
}

// Gives the texture a new level 0 of the recorded size with undefined content; whatever it held is
// lost. Returns false, with no GL call, for an adopted texture or an empty size.
bool Texture2DGL::allocateStorage() {
    if (!_ownsTexture || _descriptor.width == 0 || _descriptor.height == 0) return false;
    const GLenum format = glFormat(_descriptor.textureFormat);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(_descriptor.width),
                 static_cast<GLsizei>(_descriptor.height), 0, format, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void Texture2DGL::apply(int slot) const {
    GLuint shown = _texture;
    // The lookup is a single step: if 5 is shown as 7 and 7 as 9, applying 5 binds 7. Owned
    // textures skip it, so an entry cannot affect them even if the name matches.
    if (!_ownsTexture && !shownInstead().empty()) {
        auto found = shownInstead().find(_texture);
        if (found != shownInstead().end()) shown = found->second;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
    glBindTexture(GL_TEXTURE_2D, shown);
}

void Texture2DGL::showInstead(GLuint adopted, GLuint shown) {
    // Passing 0 as the shown name removes the replacement, and the adopted texture is bound as
    // itself again.
    if (shown)
        shownInstead()[adopted] = shown;
    else
        shownInstead().erase(adopted);
}

void Texture2DGL::showAllAsThemselves() { shownInstead().clear(); }

Device* Device::getInstance() {
    static Device device;
    return &device;
}

Texture2DGL* Device::newTexture(const TextureDescriptor& descriptor) { return new Texture2DGL(descriptor); }

}  // namespace backend
}  // namespace cocos2d
