#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>

#include "corevideo/CVObjects.h"
#include "eagl/EAGLContext.h"

using corevideo::PixelBuffer;

struct __CVOpenGLESTextureCache : corevideo::Object {
    ~__CVOpenGLESTextureCache() override;
    eagl::Context* context = nullptr;  // ours, in the share group of the context the cache was made for
    std::mutex glMutex;                // one thread at a time has `context` current
    GLuint framebuffer = 0;            // reads textures back; made on first use
};

namespace {

// Makes the cache's context current on the calling thread for the life of the object, under the
// cache's GL mutex, and then makes current again what was current before.
class InCacheContext {
public:
    explicit InCacheContext(__CVOpenGLESTextureCache* cache)
        : mLock(cache->glMutex), mPrevious(eagl::currentContext()), mOk(eagl::setCurrentContext(cache->context)) {}
    ~InCacheContext() { eagl::setCurrentContext(mPrevious); }
    bool ok() const { return mOk; }

private:
    std::lock_guard<std::mutex> mLock;
    eagl::Context* mPrevious;
    bool mOk;
};

// Copies rows of 4-byte pixels between a buffer's layout and a tight GL layout, swapping red and
// blue when `swap` is set (the swap is its own inverse, so one routine serves both directions).
void copyRows(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, size_t width, size_t height,
              bool swap) {
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* s = from + y * fromStride;
        uint8_t* d = to + y * toStride;
        if (!swap) {
            std::memcpy(d, s, width * 4);
            continue;
        }
        for (size_t x = 0; x < width; ++x, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
}

// A texture made by the cache: it keeps the buffer and the cache, and on its last release writes
// what the texture holds back into the buffer and deletes the GL texture.
struct Texture : __CVBuffer {
    Texture(__CVOpenGLESTextureCache* cache, PixelBuffer* buffer, GLuint name)
        : __CVBuffer(Kind::Texture), cache(cache), buffer(buffer), name(name) {
        CFRetain(cache);
        CFRetain(buffer);
    }
    ~Texture() override;
    __CVOpenGLESTextureCache* const cache;
    PixelBuffer* const buffer;
    const GLuint name;
};

Texture::~Texture() {
    {
        InCacheContext current(cache);
        if (current.ok()) {
            if (!cache->framebuffer) glGenFramebuffers(1, &cache->framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, cache->framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
                std::vector<uint8_t> pixels(buffer->width * buffer->height * 4);
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glReadPixels(0, 0, static_cast<GLsizei>(buffer->width), static_cast<GLsizei>(buffer->height), GL_RGBA,
                             GL_UNSIGNED_BYTE, pixels.data());
                copyRows(pixels.data(), buffer->width * 4, buffer->bytes.data(), buffer->bytesPerRow, buffer->width,
                         buffer->height, buffer->format == kCVPixelFormatType_32BGRA);
            } else {
                std::fprintf(stderr, "corevideo: texture %u cannot be read back into its pixel buffer\n", name);
            }
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteTextures(1, &name);
        } else {
            std::fprintf(stderr, "corevideo: no context to give texture %u back in\n", name);
        }
    }
    CFRelease(buffer);
    CFRelease(cache);
}

Texture* textureOf(CVOpenGLESTextureRef reference) {
    return reference && reference->kind == __CVBuffer::Kind::Texture ? static_cast<Texture*>(reference) : nullptr;
}

}  // namespace

__CVOpenGLESTextureCache::~__CVOpenGLESTextureCache() {
    if (framebuffer) {
        InCacheContext current(this);
        if (current.ok()) glDeleteFramebuffers(1, &framebuffer);
    }
    eagl::releaseContext(context);
}

CVReturn CVOpenGLESTextureCacheCreate(CFAllocatorRef, CFDictionaryRef, CVEAGLContext eaglContext, CFDictionaryRef,
                                      CVOpenGLESTextureCacheRef* cacheOut) {
    if (!eaglContext || !cacheOut) return kCVReturnInvalidArgument;
    eagl::Context* own = eagl::createContext(eagl::kEAGLRenderingAPIOpenGLES3, eagl::contextSharegroup(eaglContext));
    if (!own) return kCVReturnError;
    auto* cache = new __CVOpenGLESTextureCache;
    cache->context = own;
    *cacheOut = cache;
    return kCVReturnSuccess;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CFAllocatorRef, CVOpenGLESTextureCacheRef cache,
                                                      CVImageBufferRef sourceImage, CFDictionaryRef, GLenum target,
                                                      GLint internalFormat, GLsizei width, GLsizei height,
                                                      GLenum format, GLenum type, size_t planeIndex,
                                                      CVOpenGLESTextureRef* textureOut) {
    PixelBuffer* buffer = corevideo::pixelBufferOf(sourceImage);
    if (!cache || !buffer || !textureOut) return kCVReturnInvalidArgument;
    if (target != GL_TEXTURE_2D || internalFormat != GL_RGBA || type != GL_UNSIGNED_BYTE || planeIndex != 0)
        return kCVReturnPixelBufferNotOpenGLCompatible;
    const GLenum bufferFormat = buffer->format == kCVPixelFormatType_32BGRA ? GL_BGRA_EXT : GL_RGBA;
    if (format != bufferFormat) return kCVReturnPixelBufferNotOpenGLCompatible;
    if (width < 0 || height < 0 || static_cast<size_t>(width) != buffer->width ||
        static_cast<size_t>(height) != buffer->height)
        return kCVReturnInvalidSize;

    InCacheContext current(cache);
    if (!current.ok()) return kCVReturnError;
    std::vector<uint8_t> pixels(buffer->width * buffer->height * 4);
    copyRows(buffer->bytes.data(), buffer->bytesPerRow, pixels.data(), buffer->width * 4, buffer->width,
             buffer->height, buffer->format == kCVPixelFormatType_32BGRA);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const bool made = glGetError() == GL_NO_ERROR;
    // Other contexts of the group (the engine's render thread) use the texture next.
    glFinish();
    if (!made) {
        glDeleteTextures(1, &name);
        return kCVReturnAllocationFailed;
    }
    *textureOut = new Texture(cache, buffer, name);
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef, CVOptionFlags) {}

GLuint CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture) {
    Texture* t = textureOf(texture);
    return t ? t->name : 0;
}

GLenum CVOpenGLESTextureGetTarget(CVOpenGLESTextureRef texture) { return textureOf(texture) ? GL_TEXTURE_2D : 0; }
