/*
 * Turns the detector's raw score and box arrays into at most two faces in frame pixels. Decoding
 * filters anchors by score and yields boxes in normalised model coordinates, suppression keeps the
 * best-scoring boxes that do not overlap too much, and packing reorders those by eye distance and
 * maps them to the frame. Each stage replaces its output, so vectors can be reused between frames.
 * Roll angles are 0 until packing sets them.
 */
#include "ai/face/model/FaceDetectDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Log.h"

namespace lumo {
namespace face {

namespace {

// Sort key that keeps the comparison a strict weak order when a value is NaN.
float orderKey(float value) { return std::isnan(value) ? -std::numeric_limits<float>::infinity() : value; }

// Intersection over union, from 0 to 1. Corners are sorted first because a negative decoded size
// swaps them. Two unit boxes shifted by half a side share 0.5 of a union of 1.5, giving 0.33,
// which is below the 0.5 threshold, so both would be kept.
float boxIoU(const FaceDetectBox& a, const FaceDetectBox& b) {
    const float aMinX = std::min(a.x0, a.x1), aMaxX = std::max(a.x0, a.x1);
    const float aMinY = std::min(a.y0, a.y1), aMaxY = std::max(a.y0, a.y1);
    const float bMinX = std::min(b.x0, b.x1), bMaxX = std::max(b.x0, b.x1);
    const float bMinY = std::min(b.y0, b.y1), bMaxY = std::max(b.y0, b.y1);
    const float areaA = (aMaxX - aMinX) * (aMaxY - aMinY);
    const float areaB = (bMaxX - bMinX) * (bMaxY - bMinY);
    // A box without area overlaps nothing; this also avoids dividing 0 by 0 when both are empty.
    if (areaA <= 0.0f || areaB <= 0.0f) return 0.0f;
    const float overlapX = std::max(0.0f, std::min(aMaxX, bMaxX) - std::max(aMinX, bMinX));
    const float overlapY = std::max(0.0f, std::min(aMaxY, bMaxY) - std::max(aMinY, bMinY));
    const float intersection = overlapX * overlapY;
    return intersection / (areaA + areaB - intersection);
}

// Left squared, since the value is used just for ordering and the root would not change the order.
float eyeDistanceSquared(const FaceDetectBox& box) {
    const float dx = box.keyPoints[0][0] - box.keyPoints[1][0];
    const float dy = box.keyPoints[0][1] - box.keyPoints[1][1];
    return dx * dx + dy * dy;
}

}  // namespace

int createBlazeFaceAnchors(std::vector<FaceAnchor>* anchors) {
    anchors->assign(kFaceDetectAnchors, kFaceDetectAnchors + kFaceDetectAnchorCount);
    return int(anchors->size());
}

void decodeBounds(const FaceDetectOutputs& outputs, const FaceAnchor* anchors, size_t anchorCount,
                  float threshold, std::vector<FaceDetectBox>* candidates) {
    candidates->clear();
    if (!outputs.scores || !outputs.boxes || !anchors) return;
    // The shortest array decides: 840 anchors and scores with 1400 box values decode 100 anchors,
    // as each needs 14 values.
    const size_t count =
        std::min({anchorCount, outputs.scoreCount, outputs.boxValueCount / size_t(kFaceDetectBoxValues)});
    for (size_t i = 0; i < count; ++i) {
        const float score = outputs.scores[i];
        // Written as a negation so that a NaN score is skipped too.
        if (!(score > threshold)) continue;
        const float* r = outputs.boxes + i * kFaceDetectBoxValues;
        const float ax = anchors[i].x;
        const float ay = anchors[i].y;
        // Centre offsets are relative to the anchor, sizes are absolute. With ax 0.5, r[0] 0.1 and
        // r[2] 0.2, the centre is 0.6 and the box spans 0.5 to 0.7.
        const float cx = ax + r[0];
        const float cy = ay + r[1];
        const float hw = r[2] * 0.5f;
        const float hh = r[3] * 0.5f;
        FaceDetectBox box;
        box.score = score;
        box.x0 = cx - hw;
        box.y0 = cy - hh;
        box.x1 = cx + hw;
        box.y1 = cy + hh;
        for (int j = 0; j < 5; ++j) {
            // Key points are offset from the anchor as well, not from the box centre. They take
            // r[4] to r[13], the rest of the 14 values.
            box.keyPoints[j][0] = ax + r[4 + 2 * j];
            box.keyPoints[j][1] = ay + r[5 + 2 * j];
        }
        // The model supplies five key points; the sixth slot carries the box centre.
        box.keyPoints[5][0] = cx;
        box.keyPoints[5][1] = cy;
        box.rollAngle = 0.0f;
        candidates->push_back(box);
    }
}

void nonMaxSuppression(const std::vector<FaceDetectBox>& candidates, std::vector<FaceDetectBox>* kept,
                       float iouThreshold) {
    kept->clear();
    std::vector<FaceDetectBox> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(), [](const FaceDetectBox& a, const FaceDetectBox& b) {
        return orderKey(a.score) > orderKey(b.score);
    });
    for (const FaceDetectBox& candidate : sorted) {
        bool overlaps = false;
        // Comparison is with kept boxes alone, so a dropped box suppresses nothing: if A removes
        // B, a box C that overlaps B but not A still stays.
        for (const FaceDetectBox& other : *kept) {
            if (boxIoU(candidate, other) >= iouThreshold) {
                overlaps = true;
                break;
            }
        }
        if (overlaps) continue;
        kept->push_back(candidate);
        // Stopping here is correct because of the sort: whatever remains scores no higher than the
        // boxes kept.
        if (kept->size() == size_t(kMaxFaceCount)) break;
    }
}

void packFaceResult(const FaceModelGeometry& geometry, FaceDetectResult* out, const std::vector<FaceDetectBox>& kept) {
    out->faceCount = 0;
    std::vector<FaceDetectBox> ordered = kept;
    std::stable_sort(ordered.begin(), ordered.end(), [](const FaceDetectBox& a, const FaceDetectBox& b) {
        // Order by score ends here; faces[0] is the face with the widest eyes, even when the other
        // scored higher.
        return orderKey(eyeDistanceSquared(a)) > orderKey(eyeDistanceSquared(b));
    });
    const size_t count = std::min(ordered.size(), size_t(kMaxFaceCount));
    for (size_t k = 0; k < count; ++k) {
        FaceDetectBox box = ordered[k];
        // Measured before recount moves the eyes to the frame, in the model input's pixels: its
        // coordinates are normalised over a non-square input, which would bend the angle (a roll of
        // 50 degrees would read as 36), while the letterbox keeps the frame's aspect.
        const float w = float(geometry.detectWidth), h = float(geometry.detectHeight);
        // Eye 1 goes in before eye 0, the same order as in the ten-point decoder, so both rolls
        // have the same sense.
        box.rollAngle = FaceModelGeometry::computeRollAngle(box.keyPoints[1][0] * w, box.keyPoints[1][1] * h,
                                                            box.keyPoints[0][0] * w, box.keyPoints[0][1] * h);
        LUMO_LOGI(LogTag_AI, "facemeshresult--,detect eyys, left:(%f,%f) right:(%f,%f)", box.keyPoints[1][0],
                  box.keyPoints[1][1], box.keyPoints[0][0], box.keyPoints[0][1]);
        geometry.recount(&box);
        out->faces[k] = box;
        out->faceCount = int(k + 1);
    }
}

}  // namespace face
}  // namespace lumo
