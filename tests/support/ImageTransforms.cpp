#include "support/ImageTransforms.h"

#include <cmath>

namespace lumotest {

Image turnedOnCanvas(const Image& source, int width, int height, double degrees, double scale, Rgba background) {
    Image out(width, height);
    const double angle = degrees * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
    const double cx = source.width / 2.0, cy = source.height / 2.0;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // Rows run down: a turn that looks counter-clockwise is clockwise in (x, row).
            const double dx = (x + 0.5 - width / 2.0) / scale, dy = (row + 0.5 - height / 2.0) / scale;
            const double sx = c * dx - s * dy + cx - 0.5, sy = s * dx + c * dy + cy - 0.5;
            if (sx < 0 || sy < 0 || sx >= source.width - 1 || sy >= source.height - 1) {
                out.set(x, row, background);
                continue;
            }
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const double fx = sx - x0, fy = sy - y0;
            auto channel = [&](int k) {
                auto at = [&](int px, int py) {
                    return source.pixels[(static_cast<size_t>(py) * source.width + px) * 4 + k];
                };
                const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
                const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
                return static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
            };
            out.set(x, row, Rgba{channel(0), channel(1), channel(2), channel(3)});
        }
    }
    return out;
}

}  // namespace lumotest
