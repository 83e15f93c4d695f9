// Test helpers for CoreVideo pixel buffers (platform/corevideo): images in and out of a buffer in
// its own byte order, rows in GL order (row 0 of the image is the buffer's first row).
#pragma once

#include "corevideo/CoreVideo.h"
#include "support/GLTestSupport.h"

namespace lumotest {

// A new buffer of the image's size in `format` (32BGRA or 32RGBA) holding the image; null on failure.
CVPixelBufferRef makePixelBuffer(const Image& image, OSType format = kCVPixelFormatType_32BGRA);
// Writes the image's pixels into a buffer of its size; the row padding is left as it is.
void writePixelBuffer(CVPixelBufferRef buffer, const Image& image);
Image readPixelBuffer(CVPixelBufferRef buffer);

}  // namespace lumotest
