/*
 * Constructs frames that own a copy of the pixels or borrow the caller's block, and frees just the
 * former.
 */
#include "core/ImageBuffer.h"

#include <cstring>

namespace lumo {

ImageBuffer::ImageBuffer(int width, int height, const uint8_t* source, uint32_t size, int format)
    : LumoDataItem(DataItemKind_ImageBuffer), width(width), height(height), size(size), format(format),
      mOwnsData(true) {
    // With size 0 data stays null; a null source gives a zeroed block of size bytes.
    if (size > 0) {
        data = new uint8_t[size];
        if (source) std::memcpy(data, source, size);
        else std::memset(data, 0, size);
    }
}

ImageBuffer::ImageBuffer(int kind, int width, int height, uint8_t* data, uint32_t size, int format)
    : LumoDataItem(kind), width(width), height(height), data(data), size(size), format(format) {}

ImageBuffer::~ImageBuffer() {
    if (mOwnsData) delete[] data;
}

LumoDataItem* ImageBuffer::clone() const { return new ImageBuffer(width, height, data, size, format); }

}  // namespace lumo
