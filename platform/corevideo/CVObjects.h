// The objects behind the CoreVideo references (internal to this layer).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "corevideo/CoreVideo.h"

namespace corevideo {

// Base of every object that CFRetain / CFRelease count.
struct Object {
    virtual ~Object() = default;
    std::atomic<CFIndex> references{1};
};

Object* objectOf(CFTypeRef reference);

}  // namespace corevideo

// Pixel buffers and textures are both image buffers.
struct __CVBuffer : corevideo::Object {
    enum class Kind { PixelBuffer, Texture };
    explicit __CVBuffer(Kind kind) : kind(kind) {}
    const Kind kind;
};

namespace corevideo {

struct PixelBuffer : __CVBuffer {
    PixelBuffer(size_t width, size_t height, OSType format, size_t bytesPerRow)
        : __CVBuffer(Kind::PixelBuffer),
          width(width),
          height(height),
          format(format),
          bytesPerRow(bytesPerRow),
          bytes(bytesPerRow * height) {}
    const size_t width;
    const size_t height;
    const OSType format;
    const size_t bytesPerRow;
    std::vector<uint8_t> bytes;
    std::mutex lockMutex;
    int locks = 0;
};

// The pixel buffer behind a reference, or null for anything else.
PixelBuffer* pixelBufferOf(CVImageBufferRef reference);

}  // namespace corevideo
