// Anchor centres of the face detector, in the order of its score and box outputs.
// The table is a constant (FaceAnchors.cpp, written by make_face_anchors.py beside it): two
// grids over a 96 x 160 input, 12 x 20 cells with 2 anchors each (stride 8), then 6 x 10
// cells with 6 anchors each (stride 16). Anchor sizes are not kept; the model gives the boxes.
#pragma once

namespace lumo {

// Centre of one anchor, normalised 0..1 over the model input (x right, y down).
struct FaceAnchor {
    float x;
    float y;
};

constexpr int kFaceDetectAnchorCount = 840;

extern const FaceAnchor kFaceDetectAnchors[kFaceDetectAnchorCount];

}  // namespace lumo
