// Keeps released render targets for reuse, one first-in first-out list per size class, so the
// filter chain does not create and delete GL textures every frame.
#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "texture/LumoTexture.h"

namespace lumo {

enum TextureSizeClass : int {
    TextureSizeClass_Full = 0,
    TextureSizeClass_Half = 1,
    TextureSizeClass_Quarter = 2,
    TextureSizeClass_Render = 3,
};

class GLTexturePool;

// A texture borrowed from the pool; its destructor hands the GL texture back.
class PooledLumoTexture : public LumoTexture {
public:
    PooledLumoTexture(GLTexturePool& pool, TextureSizeClass sizeClass, int id, int width, int height);
    ~PooledLumoTexture() override;
    // Descriptors that the pool keeps in its lists are destroyed without being handed back.
    void detach() { mPool = nullptr; }

private:
    GLTexturePool* mPool;
    TextureSizeClass mSizeClass;
};

class GLTexturePool {
public:
    static constexpr size_t kMaxPerClass = 25;

    GLTexturePool() = default;
    ~GLTexturePool();
    GLTexturePool(const GLTexturePool&) = delete;
    GLTexturePool& operator=(const GLTexturePool&) = delete;

    void init(int width, int height);
    void setRenderSize(int width, int height);
    std::shared_ptr<LumoTexture> applyFor(TextureSizeClass sizeClass);
    void giveBack(TextureSizeClass sizeClass, PooledLumoTexture* texture);

    // Number of textures waiting in a class's list.
    size_t freeCount(TextureSizeClass sizeClass) const;

private:
    void classSize(TextureSizeClass sizeClass, int* width, int* height) const;
    void flush(std::deque<std::unique_ptr<PooledLumoTexture>>& list);

    std::deque<std::unique_ptr<PooledLumoTexture>> mLists[4];
    int mFullWidth = 0, mFullHeight = 0;
    int mRenderWidth = 0, mRenderHeight = 0;
    bool mEnabled = false;
    mutable std::mutex mMutex;
};

}  // namespace lumo
