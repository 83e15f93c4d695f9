/*
 * Converts the raw outputs of the two landmark models into face points. Mesh points stay
 * normalised over the crop, whereas the ten points are placed in the frame at once and also yield
 * the roll by which the interpreter turns the face's region. Both functions check pointers and
 * lengths before their first write, so a false return leaves the outputs unchanged.
 */
#include "ai/face/model/FaceLandmarkDecoder.h"

#include "ai/face/model/FaceModelGeometry.h"
#include "ai/face/model/FaceModelInput.h"
#include "util/Matrix4.h"

namespace lumo {
namespace face {

bool decodeMeshLandmarks(const float* points, size_t pointValueCount, const float* scores, size_t scoreCount,
                         int inputWidth, int inputHeight, FaceLandmark* out) {
    if (!points || !scores || !out || scoreCount < 1 || inputWidth <= 0 || inputHeight <= 0) return false;
    if (pointValueCount < size_t(kFaceMeshPointCount) * kMeshPointValues) return false;
    out->score = scores[0];
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        const float* p = points + i * kMeshPointValues;
        // For an input 200 wide, x 50 becomes 0.25. Depth has no such range and is passed on raw.
        out->points[i][0] = p[0] / float(inputWidth);
        out->points[i][1] = p[1] / float(inputHeight);
        out->points[i][2] = p[2];
    }
    return true;
}

bool decodeLandmark10out(const float* values, size_t valueCount, const FaceRegion& region, FaceLandmark* out,
                         double* rollAngle) {
    if (!values || !out || !rollAngle || valueCount < size_t(kLandmark10outPointCount) * 2) return false;
    const double left = region.centerX - region.width * 0.5;
    const double rowZeroY = region.centerY + region.height * 0.5;  // model row 0 is the crop's larger frame y
    const double turn = nearestQuarterTurn(region.zAngle);
    // A turned crop is turned back about its centre, as the mesh is placed.
    Matrix4 back;
    const float cx = float(region.centerX), cy = float(region.centerY);
    back.translate(cx, cy, 0.0f);
    // Dividing by the constant gives degrees; its minus sign reverses the crop's turn.
    back.rotate(float(turn / -kRadiansPerDegree), 0.0f, 0.0f, 1.0f);
    back.translate(-cx, -cy, 0.0f);
    for (int i = 0; i < kLandmark10outPointCount; ++i) {
        const double u = values[2 * i];
        const double v = values[2 * i + 1];
        // With centre (100, 100), size 80 x 80 and u = v = 0.25, this gives x = 60 + 20 = 80 and y
        // = 140 - 20 = 120.
        const float upright[2] = {float(left + u * region.width), float(rowZeroY - v * region.height)};
        if (turn == 0.0) {
            out->points[i][0] = upright[0];
            out->points[i][1] = upright[1];
        } else {
            back.transformPoint(upright, out->points[i]);
        }
    }
    // Measured inside the turned crop, so it is just the remainder beyond the quarter turn: a turn
    // of 90 degrees and a measured 10 make 100. Folding brings a sum past half a turn back into
    // range.
    const double measured = FaceModelGeometry::computeRollAngle(values[2], values[3], values[0], values[1]);
    *rollAngle = turn == 0.0 ? measured : FaceModelGeometry::foldAngle(turn + measured);
    return true;
}

}  // namespace face
}  // namespace lumo
