// Test frames made from a picture on the CPU: the picture turned, scaled and moved in a frame of
// another size (as the sample host moves its input), and where its points land there.
#pragma once

#include "PicturePlacement.h"
#include "support/GLTestSupport.h"

namespace lumotest {

using Placement = PicturePlacement;
using ::placePoint;
using ::unplacePoint;

// `source` placed in a width x height frame of `background`; bilinear.
Image placedOnCanvas(const Image& source, int width, int height, const Placement& placement, Rgba background);
// `source` placed over `frame`, which keeps its pixels where the source does not reach.
void placeOnto(Image* frame, const Image& source, const Placement& placement);

// `source` turned by `degrees` and scaled by `scale` about its centre, centred in a width x height
// frame of `background`.
Image turnedOnCanvas(const Image& source, int width, int height, double degrees, double scale, Rgba background);

}  // namespace lumotest
