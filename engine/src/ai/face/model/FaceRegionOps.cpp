#include "ai/face/model/FaceRegionOps.h"

#include <algorithm>
#include <cmath>

#include "ai/face/model/FaceModelGeometry.h"

namespace lumo {
namespace face {

namespace {

constexpr int kRightEyeOuterCorner = 130;
constexpr int kLeftEyeOuterCorner = 359;

// Whether `previous` became `current` by more than the tolerance of `scale`. A previous value or
// scale of NaN, or a scale of zero, gives nothing to compare with; it counts as a change, so a
// NaN region is never copied on from frame to frame and a zero one is replaced.
bool changedBeyond(double previous, double current, double scale) {
    if (std::isnan(previous) || std::isnan(scale) || scale == 0.0) return true;
    return std::fabs((previous - current) / scale) > kRegionStillTolerance;
}

struct MeshExtent {
    double minX = 99999999.0, minY = 99999999.0;
    double maxX = -99999999.0, maxY = -99999999.0;
};

MeshExtent meshExtent(const FaceLandmark& face) {
    MeshExtent extent;
    for (const auto& point : face.points) {
        extent.minX = std::min(extent.minX, double(point[0]));
        extent.maxX = std::max(extent.maxX, double(point[0]));
        extent.minY = std::min(extent.minY, double(point[1]));
        extent.maxY = std::max(extent.maxY, double(point[1]));
    }
    return extent;
}

}  // namespace

FaceRegion regionFromDetection(const FaceDetectBox& box) {
    const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    FaceRegion region;
    region.centerX = (x0 + x1) * 0.5;
    region.centerY = y0 + (3.0 / 7.0) * (y1 - y0);
    region.width = 1.5 * (x1 - x0);
    region.height = 1.5 * (y0 - y1);
    region.zAngle = box.rollAngle;
    return region;
}

FaceRegion regionAroundMesh(const FaceLandmark& face, int imageHeight) {
    const MeshExtent extent = meshExtent(face);
    FaceRegion region;
    region.centerX = (extent.minX + extent.maxX) * 0.5;
    region.centerY = (extent.minY + extent.maxY) * 0.5;
    region.width = (extent.maxX - extent.minX) * 1.5;
    region.height = (extent.maxY - extent.minY) * 1.5;
    // Measured with y = imageHeight - frame y, the orientation of the detector input, so this
    // roll and the detector's agree.
    const float* left = face.points[kLeftEyeOuterCorner];
    const float* right = face.points[kRightEyeOuterCorner];
    region.zAngle = FaceModelGeometry::computeRollAngle(left[0], float(imageHeight) - left[1], right[0],
                                                        float(imageHeight) - right[1]);
    return region;
}

bool meshContains(const FaceLandmark& face, float x, float y) {
    const MeshExtent extent = meshExtent(face);
    return x >= extent.minX && x <= extent.maxX && y >= extent.minY && y <= extent.maxY;
}

FaceRegion regionFromLandmarks(const FaceLandmark& face, int imageHeight) {
    FaceRegion region = regionAroundMesh(face, imageHeight);
    keepPreviousRegion(&region, face.region);
    return region;
}

void keepPreviousRegion(FaceRegion* current, const FaceRegion& previous) {
    // The centre's movement is measured against the face's size, as the size change is: against
    // the centre's own coordinate a face far from the frame's origin would have to move tens of
    // pixels before its crop followed, and one near it would be cropped anew on every pixel.
    const bool moved = changedBeyond(previous.width, current->width, previous.width) ||
                       changedBeyond(previous.height, current->height, previous.height) ||
                       changedBeyond(previous.centerX, current->centerX, previous.width) ||
                       changedBeyond(previous.centerY, current->centerY, previous.height);
    // A roll change must be large both absolutely and relative to the larger of the two angles.
    const double turn = previous.zAngle - current->zAngle;
    const bool turned = std::isnan(previous.zAngle) ||
                        (std::fabs(turn) > kRegionStillTolerance &&
                         changedBeyond(previous.zAngle, current->zAngle, std::max(previous.zAngle, current->zAngle)));
    if (!moved && !turned) *current = previous;
}

}  // namespace face
}  // namespace lumo
