// Decoding of the two landmark models' outputs, as read back from their host tensors.
#pragma once

#include <cstddef>

#include "ai/face/model/FaceTypes.h"

namespace lumo {
namespace face {

constexpr int kMeshPointValues = 3;         // "conv2d_21": x, y in model-input pixels, z
constexpr int kLandmark10outPointCount = 10;  // "Identity": u, v in 0..1 over the crop

// Mesh model: out.score = the first score value (raw), out.points = (x / W, y / H, z), so x and
// y are normalised over the crop; placing them in the frame is the interpreter's step. False,
// with `out` untouched, when an array holds fewer values than that reads or a size is not
// positive.
bool decodeMeshLandmarks(const float* points, size_t pointValueCount, const float* scores, size_t scoreCount,
                         int inputWidth, int inputHeight, FaceLandmark* out);

// Ten-point model: out.points[0..9] x and y in frame pixels through the crop of `region` (turned
// by the quarter turn nearest its roll, landmark10outCropTexCoords; z untouched), and
// `rollAngle`: that quarter turn plus the roll of points 0 (right eye) and 1 (left eye) on the
// raw model values, in [-pi, pi). False, with nothing written, when `values` holds fewer than
// 20 floats.
bool decodeLandmark10out(const float* values, size_t valueCount, const FaceRegion& region, FaceLandmark* out,
                         double* rollAngle);

}  // namespace face
}  // namespace lumo
