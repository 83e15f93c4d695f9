// What the face mesh filter derives from a face result before it publishes it: the extra outline
// points of a face and the landmark coordinates of the first face. Anything that publishes faces
// in its place fills them the same way.
#pragma once

#include "ai/face/model/FaceTypes.h"

namespace lumo {

// Extra outline point k is the midpoint of two mesh points of the face.
void computeFaceExtraPoints(FaceLandmark* face);

// The first face of `result` (its extra points computed) as drawing geometry over a frame of
// width x height: mesh points, extra points, then the frame border. All zero when the result
// has no face or the frame no area.
void fillLandmarkCoordinates(const FaceLandmarkResult& result, int width, int height, LandmarkCoordinates* out);

}  // namespace lumo
