// The parts of the face-shape warp, each with its own intensity and enable flag. The warp's
// fragment shader numbers them the same way under the same names.
#pragma once

namespace lumo {

enum FacialIndex : int {
    FacialIndex_FaceLifting = 0,
    FacialIndex_Mouth = 1,
    FacialIndex_Chin = 2,
    FacialIndex_BigEye = 3,
    FacialIndex_Nose = 4,
    FacialIndex_Total = 5,  // the number of parts, not a part
};

inline bool isFacialPart(int index) { return index >= 0 && index < FacialIndex_Total; }

}  // namespace lumo
