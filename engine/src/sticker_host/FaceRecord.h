// One face as the sticker script receives it: the head pose and crop size of the face mesh
// result, and its 468 points (x, y, z each) in pixels of the analysed frame.
#pragma once

namespace lumo {

struct FaceRecord {
    double xAngle = 0;
    double yAngle = 0;
    double zAngle = 0;
    double width = 0;
    double height = 0;
    const float* points = nullptr;  // pointCount x (x, y, z)
    int pointCount = 0;
};

// At most this many faces reach a script per frame.
constexpr int kMaxScriptFaces = 2;

}  // namespace lumo
