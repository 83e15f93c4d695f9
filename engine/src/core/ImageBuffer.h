// Frames in memory: an owned copy, a borrowed RGBA/BGRA block, or borrowed YUV planes.
#pragma once

#include <cstdint>

#include "core/LumoDataItem.h"

namespace lumo {

class ImageBuffer : public LumoDataItem {
public:
    // Makes a private copy of `size` bytes of `source`.
    ImageBuffer(int width, int height, const uint8_t* source, uint32_t size, int format);
    ~ImageBuffer() override;
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    LumoDataItem* clone() const override;

    int width = 0;
    int height = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int format = 0;

protected:
    // For subclasses that borrow the caller's memory.
    ImageBuffer(int kind, int width, int height, uint8_t* data, uint32_t size, int format);

private:
    // Set only by the copying constructor. Ownership is not read from the public kind field,
    // which anyone may overwrite, so a borrowed block is never freed.
    bool mOwnsData = false;
};

// Wraps memory that the caller keeps owning; results are written back into it.
class DirectImageBuffer : public ImageBuffer {
public:
    DirectImageBuffer(int width, int height, uint8_t* data, uint32_t size, int format)
        : ImageBuffer(DataItemKind_DirectImageBuffer, width, height, data, size, format) {}
    LumoDataItem* clone() const override { return new DirectImageBuffer(width, height, data, size, format); }
};

// A YUV frame given by the caller's plane pointers (Y first, then the chroma planes of the format)
// and plane byte counts. On entry each count is the capacity of its plane, which must hold the
// plane's tightly packed bytes (yuvPlaneSizes); the download sets each to the bytes it wrote.
class YUVImageBuffer : public ImageBuffer {
public:
    YUVImageBuffer(int width, int height, uint8_t** planes, int* planeSizes, int format)
        : ImageBuffer(DataItemKind_YUVImageBuffer, width, height, nullptr, 0xFFFFFFFFu, format),
          planes(planes), planeSizes(planeSizes) {}
    // Refused (null): there is no single data block to copy, and a copy of the plane pointers
    // would outlive the caller's planes unnoticed.
    LumoDataItem* clone() const override { return nullptr; }

    uint8_t** planes = nullptr;
    int* planeSizes = nullptr;
};

}  // namespace lumo
