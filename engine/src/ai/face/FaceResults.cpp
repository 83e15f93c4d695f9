/*
 * Derives publishable data from a face result and picks the face that effects draw on. The extra
 * points have to be computed before the landmark coordinates are filled, because filling copies
 * them as they stand. Scaling moves mesh and extra points alike, so the midpoints remain valid
 * without being computed again. Results are changed in place.
 */
#include "ai/face/FaceResults.h"

#include "core/LumoContext.h"
#include "util/AIUtil.h"

namespace lumo {

namespace {

// Extra outline point k is the midpoint of these two mesh points.
constexpr int kExtraPointPairs[kFaceExtraPointCount][2] = {
    {148, 152}, {148, 176}, {176, 149}, {149, 150}, {150, 136}, {136, 172}, {172, 58}, {58, 132},
    {132, 93},  {93, 234},  {234, 127}, {356, 454}, {454, 323}, {323, 361}, {361, 288}, {288, 397},
    {397, 365}, {365, 379}, {379, 378}, {378, 400}, {400, 377}, {152, 377},
};

}  // namespace

void computeFaceExtraPoints(FaceLandmark* face) {
    for (int k = 0; k < kFaceExtraPointCount; ++k) {
        const float* a = face->points[kExtraPointPairs[k][0]];
        const float* b = face->points[kExtraPointPairs[k][1]];
        for (int c = 0; c < 3; ++c) face->extraPoints[k][c] = (a[c] + b[c]) * 0.5f;
    }
}

void fillLandmarkCoordinates(const FaceLandmarkResult& result, int width, int height, LandmarkCoordinates* out) {
    // Set ahead of the early return, so a frame without a face still has the full number of
    // entries, all zero.
    out->count = kLandmarkCoordinateCount;
    if (result.faceCount <= 0 || width <= 0 || height <= 0) {
        for (int i = 0; i < kLandmarkCoordinateCount; ++i) {
            out->vertices[i][0] = out->vertices[i][1] = 0.0f;
            out->texCoords[i][0] = out->texCoords[i][1] = 0.0f;
        }
        return;
    }
    const FaceLandmark& face = result.faces[0];
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    auto place = [&](int index, const float* point) {
        // Vertex y grows with frame y while texture y is flipped. In a 200 x 400 frame the point
        // (50, 100) becomes vertex (-0.5, -0.5) and texture coordinate (0.25, 0.75).
        out->vertices[index][0] = point[0] / w * 2.0f - 1.0f;
        out->vertices[index][1] = point[1] / h * 2.0f - 1.0f;
        out->texCoords[index][0] = point[0] / w;
        out->texCoords[index][1] = 1.0f - point[1] / h;
    };
    for (int i = 0; i < kFaceMeshPointCount; ++i) place(i, face.points[i]);
    for (int k = 0; k < kFaceExtraPointCount; ++k) place(kFaceMeshPointCount + k, face.extraPoints[k]);
    const int border = kFaceMeshPointCount + kFaceExtraPointCount;
    makeRectPoints(&out->vertices[border][0], -1.0f, -1.0f, 1.0f, 1.0f);
    // The y values are given as 1 then 0 to match the flip in place: vertex y -1 goes with texture
    // y 1.
    makeRectPoints(&out->texCoords[border][0], 0.0f, 1.0f, 1.0f, 0.0f);
}

void scaleFaceResult(FaceLandmarkResult* result, double sx, double sy) {
    // The second bound keeps a faceCount larger than the array from running past its end.
    for (int i = 0; i < result->faceCount && i < kMaxFaceCount; ++i) {
        FaceLandmark& face = result->faces[i];
        for (auto& point : face.points) {
            point[0] = static_cast<float>(point[0] * sx);
            // Depth, the third value, is left unscaled, and so is the region's angle below; an
            // angle stays true only when sx and sy are equal.
            point[1] = static_cast<float>(point[1] * sy);
        }
        for (auto& point : face.extraPoints) {
            point[0] = static_cast<float>(point[0] * sx);
            point[1] = static_cast<float>(point[1] * sy);
        }
        face.region.centerX *= sx;
        face.region.centerY *= sy;
        face.region.width *= sx;
        face.region.height *= sy;
    }
}

void scaleDetectResult(FaceDetectResult* result, double sx, double sy) {
    for (int i = 0; i < result->faceCount && i < kMaxFaceCount; ++i) {
        FaceDetectBox& box = result->faces[i];
        box.x0 = static_cast<float>(box.x0 * sx);
        box.x1 = static_cast<float>(box.x1 * sx);
        box.y0 = static_cast<float>(box.y0 * sy);
        box.y1 = static_cast<float>(box.y1 * sy);
        for (auto& point : box.keyPoints) {
            point[0] = static_cast<float>(point[0] * sx);
            point[1] = static_cast<float>(point[1] * sy);
        }
    }
}

std::shared_ptr<FaceLandmarkResult> publishedLandmarks(LumoContext& context) {
    // Also null when the stored object is of another type. The caller's shared pointer keeps the
    // result alive while face pointers taken from it are in use.
    return std::dynamic_pointer_cast<FaceLandmarkResult>(context.getOutputData(OutputDataKey_FaceLandmark));
}

const FaceLandmark* firstEffectFace(const FaceLandmarkResult* result) {
    if (!result) return nullptr;
    for (int i = 0; i < result->faceCount && i < kMaxFaceCount; ++i) {
        // Stored order decides, not the highest score: with scores 6 and 9 the face scoring 6 is
        // returned. A NaN score fails the test.
        if (result->faces[i].score >= kEffectFaceMinScore) return &result->faces[i];
    }
    return nullptr;
}

}  // namespace lumo
