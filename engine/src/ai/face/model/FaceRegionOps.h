// Face regions for tracking: the crop a landmark model reads a face from, made from a fresh
// detection or from the previous frame's mesh, and held still while the face barely moves.
#pragma once

#include "ai/face/model/FaceTypes.h"

namespace lumo {
namespace face {

// Relative change up to which a region counts as unmoved.
constexpr double kRegionStillTolerance = 0.05;

// Region around a detected box in frame pixels (y0 > y1): 1.5 times the box, its centre moved
// a fourteenth of the box height towards y0, rolled by the box's roll angle.
FaceRegion regionFromDetection(const FaceDetectBox& box);

// Region around a face's mesh: 1.5 times the points' extent about its centre, rolled by the
// outer eye corners. Where the mesh is, unlike face.region, which is the crop it was read from.
FaceRegion regionAroundMesh(const FaceLandmark& face, int imageHeight);

// Whether (x, y) lies within the extent of the face's mesh points.
bool meshContains(const FaceLandmark& face, float x, float y);

// Region around the mesh of the previous frame, kept equal to face.region when the face barely
// moved.
FaceRegion regionFromLandmarks(const FaceLandmark& face, int imageHeight);

// Copies all seven values of `previous` into `current` when the size changed by no more than 5 %
// of the previous size, the centre moved by no more than 5 % of the previous width (x) and
// height (y), and the roll did not change. A previous size of zero or a NaN previous value
// counts as a change, so such a region is replaced rather than kept.
void keepPreviousRegion(FaceRegion* current, const FaceRegion& previous);

}  // namespace face
}  // namespace lumo
