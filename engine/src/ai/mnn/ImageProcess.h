// Turns RGBA bytes into a model's RGB float input: value = (byte - mean) x normal per channel,
// alpha dropped. The source already has the input's size (no resampling, no matrix).
#pragma once

#include <cstdint>

namespace lumo {

class ImageProcess {
public:
    struct Config {
        float mean[4] = {0, 0, 0, 0};
        float normal[4] = {1, 1, 1, 1};
    };

    explicit ImageProcess(const Config& config);

    // `rgba` holds width x height pixels, rows tight; `rgb` receives width x height x 3 floats.
    void convert(const uint8_t* rgba, int width, int height, float* rgb) const;

private:
    // Every byte value of each colour channel converted once: a lookup per value costs less than
    // the subtraction and product on every pixel of every frame.
    float mTable[3][256];
};

}  // namespace lumo
