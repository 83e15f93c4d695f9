/*
 * Compares two landmark distances on the first face; the context overload fetches the published
 * landmarks and passes them on, null included.
 */
#include "filters/facial/FaceTurnFactor.h"

#include <algorithm>
#include <cmath>

#include "ai/face/FaceResults.h"

namespace lumo {

float faceTurnFactor(const FaceLandmarkResult* landmarks) {
    if (!landmarks || landmarks->faceCount <= 0) return 0.0f;
    const auto& points = landmarks->faces[0].points;
    const float a = std::hypot(points[195][0] - points[234][0], points[195][1] - points[234][1]);
    const float b = std::hypot(points[195][0] - points[454][0], points[195][1] - points[454][1]);
    // Distances 30 and 90 give 2 * 30 / 120 = 0.5; the guard avoids dividing by zero when the
    // points coincide.
    return a + b > 0.0f ? 2.0f * std::min(a, b) / (a + b) : 0.0f;
}

float faceTurnFactor(LumoContext& context) { return faceTurnFactor(publishedLandmarks(context).get()); }

}  // namespace lumo
