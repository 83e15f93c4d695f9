// The decoding stages of the face detector, from its two output tensors to at most two faces
// in frame pixels: decodeBounds -> nonMaxSuppression -> packFaceResult. They take the host
// tensors as plain arrays, so the detector processor calls them after copyToHost and tests can
// feed them synthetic outputs.
#pragma once

#include <cstddef>
#include <vector>

#include "ai/face/model/FaceAnchors.h"
#include "ai/face/model/FaceModelGeometry.h"
#include "ai/face/model/FaceTypes.h"

namespace lumo {
namespace face {

constexpr int kFaceDetectBoxValues = 14;  // per anchor: centre, size, five key points
constexpr float kFaceDetectScoreThreshold = 0.75f;
constexpr float kFaceDetectIouThreshold = 0.5f;

// The detector's outputs as read back: "Identity" (one score per anchor, no sigmoid applied)
// and "Identity_1" (kFaceDetectBoxValues per anchor), with their element counts.
struct FaceDetectOutputs {
    const float* scores = nullptr;
    size_t scoreCount = 0;
    const float* boxes = nullptr;
    size_t boxValueCount = 0;
};

// Fills `anchors` from the constant table; returns the count (840).
int createBlazeFaceAnchors(std::vector<FaceAnchor>* anchors);

// Replaces `candidates` with the anchors scoring strictly above `threshold`, in anchor order,
// decoded relative to their anchor in model coordinates. Only anchors whose score and all
// box values lie inside the given arrays are read.
void decodeBounds(const FaceDetectOutputs& outputs, const FaceAnchor* anchors, size_t anchorCount,
                  float threshold, std::vector<FaceDetectBox>* candidates);

// Replaces `kept` with at most two candidates: highest score first (ties keep their order),
// each dropped when its IoU with an already kept box is >= iouThreshold.
void nonMaxSuppression(const std::vector<FaceDetectBox>& candidates, std::vector<FaceDetectBox>* kept,
                       float iouThreshold);

// Orders the kept boxes by eye distance, nearest face (widest eyes) first, sets each roll angle
// from the eyes in the model input's pixels and maps the box to frame pixels; at most two faces.
void packFaceResult(const FaceModelGeometry& geometry, FaceDetectResult* out, const std::vector<FaceDetectBox>& kept);

}  // namespace face
}  // namespace lumo
