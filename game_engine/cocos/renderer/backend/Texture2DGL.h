// A GL 2D texture made from a texture descriptor. Made, updated and deleted on the thread whose
// context created it (the sticker renderer's).
//
// A descriptor with isExternal set when the texture is made adopts the GL name externalTextureId,
// a texture someone else made (the effects engine's frame textures): it is never generated,
// given storage, uploaded to or deleted here; only its sampling parameters are set. A texture the
// engine generated stays its own, whatever descriptor it is updated with later.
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
    // the size is not empty: zeros with zeroFill, otherwise allocated without data. A descriptor
    // with isExternal, or any descriptor for an adopted texture, sets no storage: the content
    // belongs to whoever made it.
    void updateTextureDescriptor(const TextureDescriptor& descriptor);
    void updateSamplerDescriptor(const SamplerDescriptor& sampler);
    // Uploads rows of `width` pixels in the texture's format, top row first. Refused (logged) for
    // an adopted texture.
    void updateData(const uint8_t* data, int width, int height, int level);
    // Level-0 storage of the descriptor's size without data, for a texture of the engine's own
    // that a player or renderer fills on the GPU. False (nothing done) for an adopted texture or
    // an empty size.
    bool allocateStorage();

    // False for an adopted GL name.
    bool ownsTexture() const { return _ownsTexture; }

    GLuint getHandler() const { return _texture; }
    PixelFormat getTextureFormat() const { return _descriptor.textureFormat; }
    int getWidth() const { return static_cast<int>(_descriptor.width); }
    int getHeight() const { return static_cast<int>(_descriptor.height); }

    // Binds the texture to texture unit `slot`: for an adopted name shown instead by another, that
    // other one.
    void apply(int slot) const;

    // From now on (on the calling thread, the sticker renderer's) every draw that reads the adopted
    // name `adopted` reads `shown` instead; 0 reads `adopted` again. The effects engine shows each
    // frame's input this way where a script shows its "media", instead of copying the frame there.
    static void showInstead(GLuint adopted, GLuint shown);
    // Every adopted name reads itself again (the director's purge).
    static void showAllAsThemselves();

private:
    GLuint _texture = 0;
    bool _ownsTexture = true;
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
