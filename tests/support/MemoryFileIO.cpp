/*
 * Swaps the service's file reader for the length of a scope and encodes image fixtures in memory.
 * The encoders hand stb a callback that appends each chunk to a string, and lookupTablePng works
 * out its texels before passing them to encodePng.
 */
#include "support/MemoryFileIO.h"

#include "core/LumoService.h"

#include <stb/stb_image_write.h>

namespace lumotest {

namespace {
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

// The old reader is fetched in the initialiser list, before the body replaces it. The new one is
// held by plain pointer and must outlive the scope.
ScopedFileIO::ScopedFileIO(lumo::IFileIO* reader) : mPrevious(lumo::getService()->getFileIO()) {
    lumo::getService()->setFileIO(reader);
}

ScopedFileIO::~ScopedFileIO() { lumo::getService()->setFileIO(mPrevious); }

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

std::string lookupTablePng(int levels, int perLine, const std::function<Rgba(int r, int g, int b)>& entry) {
    const int size = levels * perLine;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // With 64 levels and 8 squares per row, texel (70, 130) has red 70 % 64 = 6, green 130
            // % 64 = 2 and blue 2 * 8 + 1 = 17.
            const Rgba c = entry(x % levels, y % levels, (y / levels) * perLine + x / levels);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    return encodePng(size, size, 4, pixels);
}

}  // namespace lumotest
