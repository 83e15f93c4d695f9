#include "ai/face/model/FaceModelGeometry.h"

#include <cmath>
#include <utility>

#include "core/Log.h"

namespace lumo {

LumoRectangle FaceModelGeometry::letterboxViewport() const {
    // Truncating an infinite or NaN aspect to int is undefined; such sizes get no rectangle.
    if (imageWidth <= 0 || imageHeight <= 0 || detectWidth <= 0 || detectHeight <= 0) return LumoRectangle();
    const float imageAspect = float(imageWidth) / float(imageHeight);
    const float detectAspect = float(detectWidth) / float(detectHeight);
    LumoRectangle rect;
    if (detectAspect > imageAspect) {
        // Narrower than the input: full height, bars at the sides.
        rect.x = (detectWidth - int(imageAspect * float(detectHeight))) / 2;
        rect.y = 0;
        rect.width = int(imageAspect * float(detectHeight));
        rect.height = detectHeight;
    } else {
        rect.x = 0;
        rect.y = int((float(detectHeight) - float(detectWidth) / imageAspect) * 0.5f);
        rect.width = detectWidth;
        rect.height = int(float(detectWidth) / imageAspect);
    }
    return rect;
}

void FaceModelGeometry::pointTransfer(float* xy) const {
    // Sizes go through float before dividing: a zero size gives inf/NaN, never a trap.
    const float b = float(detectWidth) / float(detectHeight);
    const float d = float(imageWidth) / float(imageHeight);
    if (b > d) {
        xy[0] = (xy[0] - (1.0f - d / b) / 2.0f) * (b / d) * float(imageWidth);
        xy[1] = (1.0f - xy[1]) * float(imageHeight);
    } else {
        xy[1] = (1.0f - (xy[1] - (1.0f - b / d) / 2.0f) * (d / b)) * float(imageHeight);
        xy[0] = xy[0] * float(imageWidth);
    }
}

void FaceModelGeometry::recount(FaceDetectBox* box) const {
    float first[2] = {box->x0, box->y0};
    float second[2] = {box->x1, box->y1};
    pointTransfer(first);
    pointTransfer(second);
    box->x0 = first[0];
    box->y0 = first[1];
    box->x1 = second[0];
    box->y1 = second[1];
    for (auto& point : box->keyPoints) pointTransfer(point);
    LUMO_LOGI(LogTag_AI, "west left top:[%5.2f, %5.2f]", box->x0, box->y0);
}

void FaceModelGeometry::mapFromTurnedCopy(FaceDetectBox* box, int copyWidth, int copyHeight, TurnedCopy turn) {
    // Copy point (x, y) is frame point (copyHeight - y, copyWidth - x) for the head-left copy and
    // (y, x) for the head-right one; the box's width and height trade places. The first corner
    // (least x, greatest y) stays the first in the head-left copy and trades with the second in
    // the other.
    const float wr = float(copyWidth), hr = float(copyHeight);
    const bool headLeft = turn == TurnedCopy::HeadLeftUp;
    auto toFrame = [wr, hr, headLeft](float* p) {
        const float x = p[0];
        p[0] = headLeft ? hr - p[1] : p[1];
        p[1] = headLeft ? wr - x : x;
    };
    float first[2] = {box->x0, box->y0};
    float second[2] = {box->x1, box->y1};
    toFrame(first);
    toFrame(second);
    if (!headLeft) std::swap(first, second);
    box->x0 = first[0];
    box->y0 = first[1];
    box->x1 = second[0];
    box->y1 = second[1];
    for (auto& point : box->keyPoints) toFrame(point);
    // A transposition mirrors: the eye on the copy's image left is the face's left eye.
    std::swap(box->keyPoints[0], box->keyPoints[1]);
    const float* right = box->keyPoints[0];
    const float* left = box->keyPoints[1];
    box->rollAngle = computeRollAngle(left[0], wr - left[1], right[0], wr - right[1]);
}

float FaceModelGeometry::computeRollAngle(float ax, float ay, float bx, float by) {
    const float v = -std::atan2(-(ay - by), ax - bx);
    // Folds atan2's closed range onto [-pi, pi): a level pair read right to left is -pi.
    return float(foldAngle(double(v)));
}

double FaceModelGeometry::foldAngle(double angle) {
    constexpr double kPi = 3.14159265358979323846;
    return angle - 2.0 * kPi * std::floor((angle + kPi) / (2.0 * kPi));
}

double FaceModelGeometry::computeRotationX(float bottomZ, float topZ) {
    LUMO_LOGI(LogTag_AI, "bottomZ %4.2f, topZ %4.2f", bottomZ, topZ);
    return (double(bottomZ) - double(topZ)) / 90.0;
}

}  // namespace lumo
