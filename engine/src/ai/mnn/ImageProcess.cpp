/*
 * Fills one 256-entry table per colour channel at construction, so converting a pixel takes three
 * lookups.
 */
#include "ai/mnn/ImageProcess.h"

#include <cstddef>

namespace lumo {

ImageProcess::ImageProcess(const Config& config) {
    for (int c = 0; c < 3; ++c) {
        // With mean 127.5 and normal 1/127.5, byte 0 gives -1 and byte 255 gives 1.
        for (int v = 0; v < 256; ++v) mTable[c][v] = (static_cast<float>(v) - config.mean[c]) * config.normal[c];
    }
}

void ImageProcess::convert(const uint8_t* rgba, int width, int height, float* rgb) const {
    if (!rgba || !rgb || width <= 0 || height <= 0) return;
    // Widened before multiplying, so the product cannot overflow int.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* in = rgba + 4 * i;
        float* out = rgb + 3 * i;
        out[0] = mTable[0][in[0]];
        out[1] = mTable[1][in[1]];
        out[2] = mTable[2][in[2]];
    }
}

}  // namespace lumo
