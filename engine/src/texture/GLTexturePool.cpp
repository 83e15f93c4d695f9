#include "texture/GLTexturePool.h"

#include <GLES3/gl3.h>

#include <chrono>

#include "core/Log.h"
#include "gl/GLUtils.h"

namespace lumo {

namespace {
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// A name that GL does not know as a texture signals a descriptor that outlived its texture.
bool isBadTexture(int id) { return id <= 0 || glIsTexture(static_cast<GLuint>(id)) == GL_FALSE; }
}  // namespace

PooledLumoTexture::PooledLumoTexture(GLTexturePool& pool, TextureSizeClass sizeClass, int id, int width, int height)
    : LumoTexture(id, width, height, 0), mPool(&pool), mSizeClass(sizeClass) {}

PooledLumoTexture::~PooledLumoTexture() {
    if (mPool) mPool->giveBack(mSizeClass, this);
}

GLTexturePool::~GLTexturePool() {
    LUMO_LOGE(LogTag_Engine, "GLTexturePool release");
    std::lock_guard<std::mutex> lock(mMutex);
    mEnabled = false;
    for (auto& list : mLists) flush(list);
}

void GLTexturePool::init(int width, int height) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& list : mLists) flush(list);
    mFullWidth = mRenderWidth = width;
    mFullHeight = mRenderHeight = height;
    mEnabled = true;
}

void GLTexturePool::setRenderSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mEnabled) return;
    if (width != mRenderWidth || height != mRenderHeight) flush(mLists[TextureSizeClass_Render]);
    mRenderWidth = width;
    mRenderHeight = height;
}

void GLTexturePool::classSize(TextureSizeClass sizeClass, int* width, int* height) const {
    switch (sizeClass) {
        case TextureSizeClass_Full: *width = mFullWidth; *height = mFullHeight; break;
        case TextureSizeClass_Half:
            *width = static_cast<int>(mFullWidth * 0.5);
            *height = static_cast<int>(mFullHeight * 0.5);
            break;
        case TextureSizeClass_Quarter:
            *width = static_cast<int>(mFullWidth * 0.25);
            *height = static_cast<int>(mFullHeight * 0.25);
            break;
        default: *width = mRenderWidth; *height = mRenderHeight; break;
    }
}

std::shared_ptr<LumoTexture> GLTexturePool::applyFor(TextureSizeClass sizeClass) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mEnabled || sizeClass < 0 || sizeClass > 3) return nullptr;
    std::unique_ptr<PooledLumoTexture> texture;
    auto& list = mLists[sizeClass];
    if (!list.empty()) {
        texture = std::move(list.front());
        list.pop_front();
        if (isBadTexture(texture->id)) {
            writeLog(LogLevel_Error, __FILE__, __LINE__, "applyFor", LogTag_Engine,
                     "GLTexturePool ERROR: bad texID: %d", texture->id);
        }
    } else {
        int width = 0, height = 0;
        classSize(sizeClass, &width, &height);
        int id = static_cast<int>(create2DTexture(nullptr, width, height, GL_RGBA));
        texture = std::make_unique<PooledLumoTexture>(*this, sizeClass, id, width, height);
    }
    texture->timestamp = nowMs();
    return std::shared_ptr<LumoTexture>(texture.release());
}

void GLTexturePool::giveBack(TextureSizeClass sizeClass, PooledLumoTexture* texture) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mEnabled) return;
    if (isBadTexture(texture->id)) {
        writeLog(LogLevel_Error, __FILE__, __LINE__, "giveBack", LogTag_Engine, "GLTexturePool ERROR: bad texID: %d",
                 texture->id);
    }
    int width = 0, height = 0;
    classSize(sizeClass, &width, &height);
    auto& list = mLists[sizeClass];
    if (list.size() < kMaxPerClass && texture->width == width && texture->height == height) {
        list.push_back(std::make_unique<PooledLumoTexture>(*this, sizeClass, texture->id, width, height));
    } else {
        deleteTexture(texture->id);
    }
}

size_t GLTexturePool::freeCount(TextureSizeClass sizeClass) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLists[sizeClass].size();
}

void GLTexturePool::flush(std::deque<std::unique_ptr<PooledLumoTexture>>& list) {
    for (auto& texture : list) {
        deleteTexture(texture->id);
        texture->detach();
    }
    list.clear();
}

}  // namespace lumo
