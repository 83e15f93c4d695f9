#include "util/ImageUtil.h"

#include <stb/stb_image.h>

#include <climits>

#include "core/IFileIO.h"
#include "core/LumoService.h"

namespace lumo {

uint8_t* loadImage(const std::string& path, int* width, int* height, int* channels) {
    // The service gets its reader before any engine exists; without one there is nothing to ask.
    IFileIO* fileIO = getService()->getFileIO();
    if (!fileIO) return nullptr;

    char* buffer = nullptr;
    unsigned length = 0;
    fileIO->readFile(path.c_str(), &buffer, &length);
    if (!buffer || length == 0 || length > static_cast<unsigned>(INT_MAX)) {
        delete[] buffer;
        return nullptr;
    }

    int w = 0, h = 0, n = 0;
    uint8_t* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(buffer), static_cast<int>(length),
                                            &w, &h, &n, 4);
    delete[] buffer;
    if (!pixels) return nullptr;
    if (width) *width = w;
    if (height) *height = h;
    if (channels) *channels = n;
    return pixels;
}

void freeImage(uint8_t* pixels) { stbi_image_free(pixels); }

}  // namespace lumo
