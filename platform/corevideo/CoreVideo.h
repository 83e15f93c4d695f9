// CoreVideo pixel buffers and the OpenGL ES texture cache, in memory over our context layer.
//
// A pixel buffer is memory the host fills: 32-bit BGRA (or RGBA) rows of bytes-per-row bytes,
// rows rounded up to 64 bytes. Its bytes are reached between lock and unlock (the base address
// is null while the buffer is unlocked). A texture cache belongs to one GL context and makes GL
// textures of pixel buffers: the texture holds the buffer's pixels as RGBA (whatever the buffer's
// byte order) and, when the texture is released, whatever was rendered into it is written back
// into the buffer, so the host finds the result in its buffer as it would on the device.
//
// The cache does its GL work in a context of its own in the share group of the context it was
// made for, whatever is current on the calling thread (and puts that back afterwards); its
// textures are therefore seen by every context of that group. One cache may be used from several
// threads: its GL work is serialised.
//
// Objects are reference counted: CFRetain / CFRelease (the last release frees). A texture keeps
// its buffer and its cache until it is released.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

namespace eagl {
struct Context;
}

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef const struct __CFAllocator* CFAllocatorRef;  // only the default allocator (null) exists
typedef const struct __CFDictionary* CFDictionaryRef;  // attributes: none are read
#define kCFAllocatorDefault nullptr

CFTypeRef CFRetain(CFTypeRef object);
// Null is ignored.
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);

typedef int32_t CVReturn;
enum : CVReturn {
    kCVReturnSuccess = 0,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
    kCVReturnAllocationFailed = -6662,
    kCVReturnInvalidPixelFormat = -6680,
    kCVReturnInvalidSize = -6681,
    kCVReturnPixelBufferNotOpenGLCompatible = -6683,
};

typedef uint32_t OSType;
typedef uint64_t CVOptionFlags;
enum : OSType {
    kCVPixelFormatType_32BGRA = 0x42475241,  // 'BGRA'
    kCVPixelFormatType_32RGBA = 0x52474241,  // 'RGBA'
};
typedef CVOptionFlags CVPixelBufferLockFlags;
enum : CVPixelBufferLockFlags { kCVPixelBufferLock_ReadOnly = 1 };

typedef struct __CVBuffer* CVBufferRef;
typedef CVBufferRef CVImageBufferRef;
typedef CVImageBufferRef CVPixelBufferRef;
typedef CVImageBufferRef CVOpenGLESTextureRef;
typedef struct __CVOpenGLESTextureCache* CVOpenGLESTextureCacheRef;
typedef eagl::Context* CVEAGLContext;

// A zeroed buffer of width x height pixels in `pixelFormat` (32BGRA or 32RGBA).
CVReturn CVPixelBufferCreate(CFAllocatorRef allocator, size_t width, size_t height, OSType pixelFormat,
                             CFDictionaryRef attributes, CVPixelBufferRef* pixelBufferOut);
CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef buffer);
void CVPixelBufferRelease(CVPixelBufferRef buffer);
size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer);
size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer);
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer);
size_t CVPixelBufferGetDataSize(CVPixelBufferRef buffer);
OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef buffer);
// Locks nest; each lock needs its unlock with the same flags. Unlocking an unlocked buffer fails.
CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, CVPixelBufferLockFlags flags);
CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, CVPixelBufferLockFlags flags);
// The first byte of the first row while the buffer is locked; null while it is not.
void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer);

// A cache for textures seen by `eaglContext`'s share group. Fails without a context, or when no
// context can be made in its group.
CVReturn CVOpenGLESTextureCacheCreate(CFAllocatorRef allocator, CFDictionaryRef cacheAttributes,
                                      CVEAGLContext eaglContext, CFDictionaryRef textureAttributes,
                                      CVOpenGLESTextureCacheRef* cacheOut);
// A GL_TEXTURE_2D of the buffer's pixels (linear filtering, clamped to the edge). The arguments
// must describe the buffer: its width and height, plane 0, GL_UNSIGNED_BYTE, internal format
// GL_RGBA, and format GL_BGRA_EXT for a 32BGRA buffer or GL_RGBA for a 32RGBA one; anything else
// fails and leaves `textureOut` untouched.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CFAllocatorRef allocator, CVOpenGLESTextureCacheRef cache,
                                                      CVImageBufferRef sourceImage, CFDictionaryRef textureAttributes,
                                                      GLenum target, GLint internalFormat, GLsizei width,
                                                      GLsizei height, GLenum format, GLenum type, size_t planeIndex,
                                                      CVOpenGLESTextureRef* textureOut);
// Textures give their GL texture back when they are released, so nothing waits here.
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, CVOptionFlags options);
GLuint CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture);
GLenum CVOpenGLESTextureGetTarget(CVOpenGLESTextureRef texture);
