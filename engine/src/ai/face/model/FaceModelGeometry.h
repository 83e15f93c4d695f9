// Sizes and coordinate mappings shared by the face model processors: the frame being analysed
// and the model input it was drawn into. The GL processors derive from this class (their base
// keeps these four sizes), so the arithmetic below is the same with or without a GL context.
#pragma once

#include "ai/face/model/FaceTypes.h"
#include "core/LumoDataItem.h"

namespace lumo {

// Radians per degree, as the face crops and meshes are turned: a roll of zAngle radians turns
// them by zAngle / -kRadiansPerDegree degrees.
constexpr double kRadiansPerDegree = 0.017453292;

// The two upright copies of a landscape frame, each the frame transposed about one of its
// diagonals: the first sets upright a face that lies with the top of its head to the frame's
// left, the second one that lies with it to the right (either shows the other upside down).
enum class TurnedCopy { HeadLeftUp, HeadRightUp };

class FaceModelGeometry {
public:
    // Where the frame goes inside the detector input: it keeps its aspect and is centred,
    // with bars at the sides or above and below. pointTransfer undoes exactly this placement.
    // Empty when a size is not positive.
    LumoRectangle letterboxViewport() const;

    // One point from model coordinates (0..1 over the model input, y down) to frame pixels.
    void pointTransfer(float* xy) const;
    // Both corners and all key points of a box to frame pixels; logs the new first corner.
    void recount(FaceDetectBox* box) const;

    // A box found on an upright copy of a landscape frame (copyWidth x copyHeight, the frame
    // transposed) to the frame's pixels: corners, all key points and the roll, which is measured
    // again on the mapped eyes as the detector measures it (y down).
    static void mapFromTurnedCopy(FaceDetectBox* box, int copyWidth, int copyHeight, TurnedCopy turn);

    // Angle of the line from b to a, in [-pi, pi), for points in a y-down system: 0 when a is
    // right of b on the same row, positive when a lies below the row of b.
    static float computeRollAngle(float ax, float ay, float bx, float by);
    // `angle` (radians) folded onto [-pi, pi).
    static double foldAngle(double angle);
    // Nod measure of a mesh: a plain ratio of the model's depth values at chin and forehead.
    static double computeRotationX(float bottomZ, float topZ);

    int imageWidth = 0;    // frame being analysed, pixels
    int imageHeight = 0;
    int detectWidth = 0;   // model input, pixels
    int detectHeight = 0;
};

}  // namespace lumo
