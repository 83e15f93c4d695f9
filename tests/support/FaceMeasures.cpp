/*
 * Measures a face either from its landmarks or from the brightness of a picture showing it.
 * Landmarks count y upwards in the face's frame, image rows count downwards, so the picture
 * measures scale each point to the image and flip y before sampling luma.
 */
#include "support/FaceMeasures.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumotest {

namespace {

// Reads the first face without looking at a count, so callers pass a `face` in which one was
// found.
const float* pointOf(const TestFace& face, int index) { return face.landmarks.faces[0].points[index]; }

float luma(const Image& image, int x, int y) {
    // Image::at does no bounds check; clamping repeats the border pixel for searches that reach
    // past the picture.
    const Rgba p = image.at(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    return 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
}

// Column of the strongest brightness edge within 12 pixels of `column` on `row`, refined by a
// parabola through the gradient's peak.
float edgeNear(const Image& image, int row, float column) {
    auto gradient = [&](int x) { return std::fabs(luma(image, x + 1, row) - luma(image, x - 1, row)); };
    int best = static_cast<int>(column);
    for (int x = static_cast<int>(column) - 12; x <= static_cast<int>(column) + 12; ++x) {
        // The strict comparison keeps the starting column when the whole window is flat.
        if (gradient(x) > gradient(best)) best = x;
    }
    const float a = gradient(best - 1), b = gradient(best), c = gradient(best + 1);
    const float curvature = a - 2 * b + c;
    // Gradients 10, 40, 30 give a curvature of -40 and an offset of 0.5 * (10 - 30) / -40 = 0.25
    // column to the right. A flat peak has curvature 0 and skips the division.
    return best + (curvature < 0 ? 0.5f * (a - c) / curvature : 0.0f);
}

}  // namespace

float pointDistance(const TestFace& face, int a, int b) {
    const float* p = pointOf(face, a);
    const float* q = pointOf(face, b);
    return std::hypot(p[0] - q[0], p[1] - q[1]);
}

float meshJawWidth(const TestFace& face) {
    return pointDistance(face, 172, 397) + pointDistance(face, 136, 365) + pointDistance(face, 150, 379);
}

// The result is in pixels of `image`, so it compares with meshJawWidth only after allowing for the
// scale.
float pictureJawWidth(const Image& image, const TestFace& face) {
    const float sx = static_cast<float>(image.width) / face.width, sy = static_cast<float>(image.height) / face.height;
    float width = 0;
    for (auto pair : {std::pair<int, int>{172, 397}, {136, 365}, {150, 379}}) {
        const float* left = pointOf(face, pair.first);
        const float* right = pointOf(face, pair.second);
        // Both edges are sought on one row, at the mean height of the two points. Heights 200 and
        // 210 in a 512-pixel frame shown at 1024 give 1024 - 205 * 2 = 614.
        const int row = static_cast<int>(image.height - (left[1] + right[1]) / 2 * sy);
        width += edgeNear(image, row, right[0] * sx) - edgeNear(image, row, left[0] * sx);
    }
    return width;
}

int darkEyePixels(const Image& image, const TestFace& face) {
    const float sx = static_cast<float>(image.width) / face.width, sy = static_cast<float>(image.height) / face.height;
    int dark = 0;
    for (int lowerLid : {145, 374}) {
        const float* lid = pointOf(face, lowerLid);
        const float column = lid[0] * sx, row = image.height - lid[1] * sy;
        // The box reaches 18 rows above the lower lid and 12 below it, as the eye opening lies
        // above that point: a lid at row 300 covers rows 282 to 311.
        for (int y = static_cast<int>(row - 18); y < row + 12; ++y) {
            for (int x = static_cast<int>(column - 18); x < column + 18; ++x) {
                if (luma(image, x, y) < 100.0f) ++dark;
            }
        }
    }
    return dark;
}

}  // namespace lumotest
