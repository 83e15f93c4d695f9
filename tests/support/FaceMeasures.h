// Measures of a face and of the picture around it, for tests of the face-shape effects: the
// distances of a face's points (in its frame's pixels) and what the picture shows at the face.
#pragma once

#include "support/GLTestSupport.h"
#include "support/PublishedFace.h"

namespace lumotest {

// Distance between points a and b of the first face (x and y).
float pointDistance(const TestFace& face, int a, int b);

// Across the jaw at three heights (172-397, 136-365, 150-379), from the face's points.
float meshJawWidth(const TestFace& face);

// The same three heights measured in `image` (which shows `face`'s frame at any scale): the
// distance between the outline's brightness edges found near the face's jaw points, to a
// fraction of a pixel. Follows the picture where a face mesh run on it would not resolve a few
// pixels.
float pictureJawWidth(const Image& image, const TestFace& face);

// Dark pixels (iris, pupil, lashes) in a box over each eye of `face` in `image`: grows as the
// eyes open wider. The face mesh hardly follows a larger eye opening (its lids stay within
// noise of where they were), so the opening is measured in the picture.
int darkEyePixels(const Image& image, const TestFace& face);

}  // namespace lumotest
