/*
 * Builds test frames by painting a background and having placePicture draw the source over it.
 */
#include "support/ImageTransforms.h"

namespace lumotest {

void placeOnto(Image* frame, const Image& source, const Placement& placement) {
    placePicture(source.pixels.data(), source.width, source.height, placement, frame->pixels.data(), frame->width,
                 frame->height);
}

Image placedOnCanvas(const Image& source, int width, int height, const Placement& placement, Rgba background) {
    Image out(width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) out.set(x, row, background);
    // Comes after the fill, because pixels the source doesn't reach keep what the frame already
    // holds.
    placeOnto(&out, source, placement);
    return out;
}

Image turnedOnCanvas(const Image& source, int width, int height, double degrees, double scale, Rgba background) {
    Placement placement;
    // Dividing by 2.0 keeps the half pixel: a width of 5 pivots at 2.5, so odd sizes stay centred.
    placement.pivotX = source.width / 2.0;
    placement.pivotRow = source.height / 2.0;
    placement.atX = width / 2.0;
    placement.atRow = height / 2.0;
    placement.degrees = degrees;
    placement.scale = scale;
    return placedOnCanvas(source, width, height, placement, background);
}

}  // namespace lumotest
