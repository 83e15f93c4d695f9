// What the face mesh filter derives from a face result before it publishes it: the extra outline
// points of a face and the landmark coordinates of the first face. Anything that publishes faces
// in its place fills them the same way. And how the face effects pick their face from it.
#pragma once

#include <memory>

#include "ai/face/model/FaceTypes.h"

namespace lumo {

class LumoContext;

// Extra outline point k is the midpoint of two mesh points of the face.
void computeFaceExtraPoints(FaceLandmark* face);

// The first face of `result` (its extra points computed) as drawing geometry over a frame of
// width x height: mesh points, extra points, then the frame border. All zero when the result
// has no face or the frame no area.
void fillLandmarkCoordinates(const FaceLandmarkResult& result, int width, int height, LandmarkCoordinates* out);

// Scales every point, region and box of the results by (sx, sy): from the pixels of one frame
// to those of the same frame at another size.
void scaleFaceResult(FaceLandmarkResult* result, double sx, double sy);
void scaleDetectResult(FaceDetectResult* result, double sx, double sy);

// Faces the effects draw on (and the landmark view marks) score at least this.
constexpr float kEffectFaceMinScore = 5.0f;

// The landmark result in the context's store (data key 10001), or null when there is none.
std::shared_ptr<FaceLandmarkResult> publishedLandmarks(LumoContext& context);

// The first face of `result` that scores at least kEffectFaceMinScore; null when there is none
// (or no result). Points into `result`.
const FaceLandmark* firstEffectFace(const FaceLandmarkResult* result);

}  // namespace lumo
