/*
 * Makes pixel buffers in memory and gives out their layout and, while locked, their bytes. Pixel
 * buffers and textures share one reference type, so the getters and lock calls first pass the
 * reference through pixelBufferOf; null or a texture then gives 0, null or
 * kCVReturnInvalidArgument.
 */
#include <limits>

#include "corevideo/CVObjects.h"

namespace corevideo {

PixelBuffer* pixelBufferOf(CVImageBufferRef reference) {
    return reference && reference->kind == __CVBuffer::Kind::PixelBuffer ? static_cast<PixelBuffer*>(reference)
                                                                          : nullptr;
}

}  // namespace corevideo

using corevideo::PixelBuffer;
using corevideo::pixelBufferOf;

namespace {

constexpr size_t kRowAlignment = 64;
// Also keeps the size arithmetic from overflowing: at most 16384 * 4 = 65536 bytes a row, times
// 16384 rows, is 1 GiB.
constexpr size_t kMaxSide = 16384;

}  // namespace

CVReturn CVPixelBufferCreate(CFAllocatorRef, size_t width, size_t height, OSType pixelFormat, CFDictionaryRef,
                             CVPixelBufferRef* pixelBufferOut) {
    if (!pixelBufferOut) return kCVReturnInvalidArgument;
    if (pixelFormat != kCVPixelFormatType_32BGRA && pixelFormat != kCVPixelFormatType_32RGBA)
        return kCVReturnInvalidPixelFormat;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return kCVReturnInvalidSize;
    // Rounds the row up to a multiple of 64: width 100 needs 400 bytes and gets 463 / 64 * 64 =
    // 448.
    const size_t bytesPerRow = (width * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    *pixelBufferOut = new PixelBuffer(width, height, pixelFormat, bytesPerRow);
    return kCVReturnSuccess;
}

CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef buffer) {
    CFRetain(buffer);
    return buffer;
}

void CVPixelBufferRelease(CVPixelBufferRef buffer) { CFRelease(buffer); }

size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer) {
    PixelBuffer* b = pixelBufferOf(buffer);
    return b ? b->width : 0;
}

size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer) {
    PixelBuffer* b = pixelBufferOf(buffer);
    return b ? b->height : 0;
}

size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer) {
    PixelBuffer* b = pixelBufferOf(buffer);
    return b ? b->bytesPerRow : 0;
}

// Counts the row padding too: 100 x 10 pixels give 4480 bytes, not 4000.
size_t CVPixelBufferGetDataSize(CVPixelBufferRef buffer) {
    PixelBuffer* b = pixelBufferOf(buffer);
    return b ? b->bytes.size() : 0;
}

OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef buffer) {
    PixelBuffer* b = pixelBufferOf(buffer);
    return b ? b->format : 0;
}

// The flags are not looked at: read-only and writing locks share one count.
CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, CVPixelBufferLockFlags) {
    PixelBuffer* b = pixelBufferOf(buffer);
    if (!b) return kCVReturnInvalidArgument;
    std::lock_guard<std::mutex> lock(b->lockMutex);
    if (b->locks == std::numeric_limits<int>::max()) return kCVReturnError;
    ++b->locks;
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, CVPixelBufferLockFlags) {
    PixelBuffer* b = pixelBufferOf(buffer);
    if (!b) return kCVReturnInvalidArgument;
    std::lock_guard<std::mutex> lock(b->lockMutex);
    // Keeps the count from going negative, which would make a later lock leave the base address
    // null.
    if (b->locks == 0) return kCVReturnError;
    --b->locks;
    return kCVReturnSuccess;
}

void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer) {
    PixelBuffer* b = pixelBufferOf(buffer);
    if (!b) return nullptr;
    std::lock_guard<std::mutex> lock(b->lockMutex);
    // The mutex guards only the count; threads sharing the pixels must order their own access.
    return b->locks > 0 ? b->bytes.data() : nullptr;
}
