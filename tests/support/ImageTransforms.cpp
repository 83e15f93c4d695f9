#include "support/ImageTransforms.h"

#include <cmath>

namespace lumotest {

namespace {

// Rows run down: a turn that looks counter-clockwise is clockwise in (x, row).
struct Turn {
    explicit Turn(double degrees) : c(std::cos(degrees * M_PI / 180.0)), s(std::sin(degrees * M_PI / 180.0)) {}
    double c, s;
};

}  // namespace

void placeOnto(Image* frame, const Image& source, const Placement& placement) {
    const Turn turn(placement.degrees);
    for (int row = 0; row < frame->height; ++row) {
        for (int x = 0; x < frame->width; ++x) {
            // From the frame's pixel centre back into the picture.
            const double dx = (x + 0.5 - placement.atX) / placement.scale;
            const double dy = (row + 0.5 - placement.atRow) / placement.scale;
            const double sx = turn.c * dx - turn.s * dy + placement.pivotX - 0.5;
            const double sy = turn.s * dx + turn.c * dy + placement.pivotRow - 0.5;
            if (sx < 0 || sy < 0 || sx >= source.width - 1 || sy >= source.height - 1) continue;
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
            frame->set(x, row, Rgba{channel(0), channel(1), channel(2), channel(3)});
        }
    }
}

Image placedOnCanvas(const Image& source, int width, int height, const Placement& placement, Rgba background) {
    Image out(width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) out.set(x, row, background);
    placeOnto(&out, source, placement);
    return out;
}

void placePoint(const Placement& placement, double x, double row, double* frameX, double* frameRow) {
    const Turn turn(placement.degrees);
    const double dx = x - placement.pivotX, dy = row - placement.pivotRow;
    *frameX = placement.atX + placement.scale * (turn.c * dx + turn.s * dy);
    *frameRow = placement.atRow + placement.scale * (-turn.s * dx + turn.c * dy);
}

void unplacePoint(const Placement& placement, double x, double row, double* pictureX, double* pictureRow) {
    const Turn turn(placement.degrees);
    const double dx = (x - placement.atX) / placement.scale, dy = (row - placement.atRow) / placement.scale;
    *pictureX = placement.pivotX + turn.c * dx - turn.s * dy;
    *pictureRow = placement.pivotRow + turn.s * dx + turn.c * dy;
}

Image turnedOnCanvas(const Image& source, int width, int height, double degrees, double scale, Rgba background) {
    Placement placement;
    placement.pivotX = source.width / 2.0;
    placement.pivotRow = source.height / 2.0;
    placement.atX = width / 2.0;
    placement.atRow = height / 2.0;
    placement.degrees = degrees;
    placement.scale = scale;
    return placedOnCanvas(source, width, height, placement, background);
}

}  // namespace lumotest
