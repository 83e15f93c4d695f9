/*
 * Hands out GL textures by size class and takes them back when their last holder lets go, so a
 * texture goes from a class's list to a borrower and back to the list's end. The shared state does
 * the work under one mutex; its helpers expect the caller to hold that mutex already. Textures
 * reach the state through a weak reference, so they never keep the pool alive. init must come
 * first: until then nothing is lent. Names that cannot be deleted on the releasing thread are
 * queued, and the queue is emptied by later calls on the render thread.
 */
#include "texture/GLTexturePool.h"

#include <GLES3/gl3.h>

#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/Log.h"
#include "gl/GLUtils.h"
#include "util/TimeUtil.h"

namespace lumo {
namespace detail {

struct TexturePoolState : std::enable_shared_from_this<TexturePoolState> {
    struct Entry {
        int id;
        int width;
        int height;
    };

    mutable std::mutex mutex;
    std::deque<Entry> lists[4];
    int fullWidth = 0, fullHeight = 0;
    int renderWidth = 0, renderHeight = 0;
    bool enabled = false;
    std::thread::id renderThread;
    // Names this pool made and has not deleted. Whether a name is a live texture is asked of
    // this set rather than guessed from its value: drivers hand out names as they like (Mesa
    // never reuses one, so names climb past any fixed bound in a long session).
    std::unordered_set<int> liveIds;
    // Textures to delete that were released off the render thread.
    std::vector<int> pendingDeletes;

    bool onRenderThread() const { return std::this_thread::get_id() == renderThread; }

    // Fractions are cut, not rounded: a full size of 1079 x 721 gives 539 x 360 for half and 269 x
    // 180 for a quarter. The half and quarter classes follow the full size, so only init changes
    // them.
    void classSize(int sizeClass, int* width, int* height) const {
        switch (sizeClass) {
            case TextureSizeClass_Full: *width = fullWidth; *height = fullHeight; break;
            case TextureSizeClass_Half:
                *width = static_cast<int>(fullWidth * 0.5);
                *height = static_cast<int>(fullHeight * 0.5);
                break;
            case TextureSizeClass_Quarter:
                *width = static_cast<int>(fullWidth * 0.25);
                *height = static_cast<int>(fullHeight * 0.25);
                break;
            default: *width = renderWidth; *height = renderHeight; break;
        }
    }

    // Only reports a bad name; the caller carries on with it either way.
    void checkTexture(int id, const char* function) const {
        bool live = liveIds.count(id) > 0;
        // GL can only be asked on the thread whose context made the texture.
        if (live && onRenderThread()) live = glIsTexture(static_cast<GLuint>(id)) == GL_TRUE;
        if (!live) {
            writeLog(LogLevel_Error, __FILE__, __LINE__, function, LogTag_Engine, "GLTexturePool ERROR: bad texID: %d",
                     id);
        }
    }

    // Deletes now on the render thread, later otherwise.
    void release(int id) {
        // The name stops counting as live at once, even if its GL deletion has to wait in the
        // queue.
        liveIds.erase(id);
        if (onRenderThread()) {
            deleteTexture(id);
        } else {
            pendingDeletes.push_back(id);
        }
    }

    void deletePending() {
        if (pendingDeletes.empty() || !onRenderThread()) return;
        for (int id : pendingDeletes) deleteTexture(id);
        pendingDeletes.clear();
    }

    void flush(std::deque<Entry>& list) {
        for (const Entry& entry : list) release(entry.id);
        list.clear();
    }

    std::shared_ptr<LumoTexture> applyFor(TextureSizeClass sizeClass) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!enabled || sizeClass < 0 || sizeClass > 3) return nullptr;
        deletePending();
        auto& list = lists[sizeClass];
        Entry entry{};
        if (!list.empty()) {
            // The size needs no check here: init and setRenderSize flush lists whose size changes,
            // and giveBack refuses other sizes.
            entry = list.front();
            list.pop_front();
            checkTexture(entry.id, "applyFor");
        } else {
            classSize(sizeClass, &entry.width, &entry.height);
            entry.id = static_cast<int>(create2DTexture(nullptr, entry.width, entry.height, GL_RGBA));
            liveIds.insert(entry.id);
        }
        auto* texture = new PooledLumoTexture(shared_from_this(), sizeClass, entry.id, entry.width, entry.height);
        // Stamped on every loan, so a reused texture carries the time it was last borrowed.
        texture->timestamp = currentTimeMs();
        return std::shared_ptr<LumoTexture>(texture);
    }

    // A texture is kept only if it still has its class's present size and the list has room. One
    // borrowed at a render size of 720 x 1280 and returned after setRenderSize(360, 640) is
    // released, as is one that finds 25 already waiting.
    void giveBack(TextureSizeClass sizeClass, PooledLumoTexture* texture) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!enabled) return;
        checkTexture(texture->id, "giveBack");
        int width = 0, height = 0;
        classSize(sizeClass, &width, &height);
        auto& list = lists[sizeClass];
        if (static_cast<int>(list.size()) < GLTexturePool::kMaxPerClass && texture->width == width &&
            texture->height == height) {
            list.push_back({texture->id, width, height});
        } else {
            release(texture->id);
        }
    }
};

}  // namespace detail

PooledLumoTexture::PooledLumoTexture(const std::shared_ptr<detail::TexturePoolState>& pool,
                                     TextureSizeClass sizeClass, int id, int width, int height)
    : LumoTexture(id, width, height, 0), mPool(pool), mSizeClass(sizeClass) {}

PooledLumoTexture::~PooledLumoTexture() {
    // The locked reference keeps the state alive until giveBack has returned and let go of the
    // mutex.
    if (auto pool = mPool.lock()) pool->giveBack(mSizeClass, this);
}

GLTexturePool::GLTexturePool() : mState(std::make_shared<detail::TexturePoolState>()) {}

GLTexturePool::~GLTexturePool() {
    // Info, not error: the pool goes at every un-init, the normal order of things.
    LUMO_LOGI(LogTag_Engine, "GLTexturePool release");
    std::lock_guard<std::mutex> lock(mState->mutex);
    // A texture being destroyed on another thread may hold the state beyond this point; with the
    // flag cleared, its giveBack returns without touching the lists.
    mState->enabled = false;
    for (auto& list : mState->lists) mState->flush(list);
    mState->deletePending();
}

void GLTexturePool::init(int width, int height) {
    std::lock_guard<std::mutex> lock(mState->mutex);
    // Set before the flush, because release compares against this id: with the old one, names
    // flushed here could be queued instead of deleted at once.
    mState->renderThread = std::this_thread::get_id();
    for (auto& list : mState->lists) mState->flush(list);
    mState->deletePending();
    mState->fullWidth = mState->renderWidth = width;
    mState->fullHeight = mState->renderHeight = height;
    mState->enabled = true;
}

void GLTexturePool::setRenderSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mState->mutex);
    if (!mState->enabled) return;
    mState->deletePending();
    // Only the render class depends on this size, so the other three lists keep their textures. An
    // unchanged size keeps the render list too.
    if (width != mState->renderWidth || height != mState->renderHeight) {
        mState->flush(mState->lists[TextureSizeClass_Render]);
    }
    mState->renderWidth = width;
    mState->renderHeight = height;
}

std::shared_ptr<LumoTexture> GLTexturePool::applyFor(TextureSizeClass sizeClass) { return mState->applyFor(sizeClass); }

void GLTexturePool::giveBack(TextureSizeClass sizeClass, PooledLumoTexture* texture) {
    if (texture) mState->giveBack(sizeClass, texture);
}

int GLTexturePool::freeCount(TextureSizeClass sizeClass) const {
    // The class indexes a four-element array, so it is checked before use.
    if (sizeClass < 0 || sizeClass > 3) return 0;
    std::lock_guard<std::mutex> lock(mState->mutex);
    return static_cast<int>(mState->lists[sizeClass].size());
}

}  // namespace lumo
