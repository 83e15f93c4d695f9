// Test frames made from a picture on the CPU: the picture turned, scaled and moved in a frame of
// another size, and where its points land there.
#pragma once

#include "support/GLTestSupport.h"

namespace lumotest {

// Where a picture lies in a frame: its point `pivot` (picture pixels, rows down) is put at `at`
// (frame pixels, rows down), the picture turned by `degrees` (counter-clockwise as seen) and
// scaled by `scale` about it.
struct Placement {
    double pivotX = 0, pivotRow = 0;
    double atX = 0, atRow = 0;
    double degrees = 0;
    double scale = 1;
};

// `source` placed in a width x height frame of `background`; bilinear.
Image placedOnCanvas(const Image& source, int width, int height, const Placement& placement, Rgba background);
// `source` placed over `frame`, which keeps its pixels where the source does not reach.
void placeOnto(Image* frame, const Image& source, const Placement& placement);

// Where the picture's point (x, row) lands in the frame.
void placePoint(const Placement& placement, double x, double row, double* frameX, double* frameRow);
// The picture's point that lands on the frame's point (x, row).
void unplacePoint(const Placement& placement, double x, double row, double* pictureX, double* pictureRow);

// `source` turned by `degrees` and scaled by `scale` about its centre, centred in a width x height
// frame of `background`.
Image turnedOnCanvas(const Image& source, int width, int height, double degrees, double scale, Rgba background);

}  // namespace lumotest
