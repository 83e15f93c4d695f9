/*
 * Copies pixels between an Image and a CoreVideo buffer, swapping red and blue when the buffer is
 * BGRA. Both directions lock the buffer, walk it by its own stride and unlock it again.
 */
#include "support/PixelBufferSupport.h"

namespace lumotest {

namespace {

// Every other format is handled as RGBA with four bytes per pixel.
bool isBgra(CVPixelBufferRef buffer) { return CVPixelBufferGetPixelFormatType(buffer) == kCVPixelFormatType_32BGRA; }

}  // namespace

// The caller owns the reference from the create call and has to release it.
CVPixelBufferRef makePixelBuffer(const Image& image, OSType format) {
    CVPixelBufferRef buffer = nullptr;
    if (CVPixelBufferCreate(kCFAllocatorDefault, image.width, image.height, format, nullptr, &buffer) !=
        kCVReturnSuccess)
        return nullptr;
    writePixelBuffer(buffer, image);
    return buffer;
}

void writePixelBuffer(CVPixelBufferRef buffer, const Image& image) {
    CVPixelBufferLockBaseAddress(buffer, 0);
    auto* base = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    // Rows may be padded, so the stride can exceed width * 4; stepping by the width alone would
    // skew the picture.
    const size_t stride = CVPixelBufferGetBytesPerRow(buffer);
    const bool bgra = isBgra(buffer);
    // The loops follow the image's size, so the buffer must be at least that large.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba c = image.at(x, y);
            uint8_t* p = base + y * stride + x * 4;
            p[0] = bgra ? c.b : c.r;
            p[1] = c.g;
            p[2] = bgra ? c.r : c.b;
            p[3] = c.a;
        }
    }
    CVPixelBufferUnlockBaseAddress(buffer, 0);
}

Image readPixelBuffer(CVPixelBufferRef buffer) {
    Image image(static_cast<int>(CVPixelBufferGetWidth(buffer)), static_cast<int>(CVPixelBufferGetHeight(buffer)));
    // The unlock below has to repeat the read-only flag given here.
    CVPixelBufferLockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    auto* base = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    const size_t stride = CVPixelBufferGetBytesPerRow(buffer);
    const bool bgra = isBgra(buffer);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = base + y * stride + x * 4;
            image.set(x, y, bgra ? Rgba{p[2], p[1], p[0], p[3]} : Rgba{p[0], p[1], p[2], p[3]});
        }
    }
    CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    return image;
}

}  // namespace lumotest
