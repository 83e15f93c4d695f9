// Keeps released render targets for reuse, one first-in first-out list per size class, so the
// filter chain does not create and delete GL textures every frame.
#pragma once

#include <memory>

#include "texture/LumoTexture.h"

namespace lumo {

enum TextureSizeClass : int {
    TextureSizeClass_Full = 0,     // the inner size given to init
    TextureSizeClass_Half = 1,     // half the inner size, truncated
    TextureSizeClass_Quarter = 2,  // a quarter of the inner size, truncated
    TextureSizeClass_Render = 3,   // the current render size
};

namespace detail {
struct TexturePoolState;
}

// A texture borrowed from the pool, handed out only inside a shared reference; when the last
// holder lets go, the GL texture goes back to the pool's list instead of being deleted.
//
// The texture holds the pool's state weakly: one that outlives its pool touches nothing, and
// its GL texture is left to the share group (the pool's render thread may be gone by then, and
// GL objects are deleted on the render thread only).
class PooledLumoTexture : public LumoTexture {
public:
    ~PooledLumoTexture() override;
    TextureSizeClass getSizeClass() const { return mSizeClass; }

private:
    friend struct detail::TexturePoolState;
    PooledLumoTexture(const std::shared_ptr<detail::TexturePoolState>& pool, TextureSizeClass sizeClass, int id,
                      int width, int height);

    std::weak_ptr<detail::TexturePoolState> mPool;
    TextureSizeClass mSizeClass;
};

// Textures are borrowed and the sizes set on the render thread (the thread that calls init);
// they may be released on any thread. GL textures are only ever deleted on the render thread:
// one that must go while released elsewhere waits until the render thread next calls in.
class GLTexturePool {
public:
    static constexpr int kMaxPerClass = 25;

    GLTexturePool();
    ~GLTexturePool();
    GLTexturePool(const GLTexturePool&) = delete;
    GLTexturePool& operator=(const GLTexturePool&) = delete;

    void init(int width, int height);
    void setRenderSize(int width, int height);
    // An empty reference while the pool is disabled or for a class outside 0..3.
    std::shared_ptr<LumoTexture> applyFor(TextureSizeClass sizeClass);
    // Called by a pooled texture as it is destroyed.
    void giveBack(TextureSizeClass sizeClass, PooledLumoTexture* texture);

    // Number of textures waiting in a class's list.
    int freeCount(TextureSizeClass sizeClass) const;

private:
    std::shared_ptr<detail::TexturePoolState> mState;
};

}  // namespace lumo
