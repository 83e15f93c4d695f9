#include "support/MemoryFileIO.h"

#include <stb/stb_image_write.h>

namespace lumotest {

namespace {
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

std::string encodePng(int width, int height, int comp, const std::vector<uint8_t>& pixels) {
    std::string out;
    stbi_write_png_to_func(appendBytes, &out, width, height, comp, pixels.data(), width * comp);
    return out;
}

std::string encodeJpeg(int width, int height, int comp, const std::vector<uint8_t>& pixels, int quality) {
    std::string out;
    stbi_write_jpg_to_func(appendBytes, &out, width, height, comp, pixels.data(), quality);
    return out;
}

}  // namespace lumotest
