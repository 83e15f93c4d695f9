// Test frames made from a picture on the CPU: the picture turned and scaled about its centre, in
// the middle of a frame of another size.
#pragma once

#include "support/GLTestSupport.h"

namespace lumotest {

// `source` turned by `degrees` (counter-clockwise as seen) and scaled by `scale` about its centre,
// centred in a width x height frame of `background`; bilinear.
Image turnedOnCanvas(const Image& source, int width, int height, double degrees, double scale, Rgba background);

}  // namespace lumotest
