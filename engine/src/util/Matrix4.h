// Column-major 4x4 float matrix, laid out as GL expects for "uPMVMatrix" and "u_vex_matrix":
// element (row r, column c) is m[4c + r]. Every operation composes on the right, M := M x T, as
// the fixed-function GL calls did, so calls read in the order they apply to a vertex backwards.
#pragma once

namespace lumo {

class Matrix4 {
public:
    // Starts as the identity.
    Matrix4() { setIdentity(); }

    void setIdentity();
    void translate(float x, float y, float z);
    void scale(float x, float y, float z);
    // Rotation by `degrees` about the axis (x, y, z), counter-clockwise looking down the axis.
    void rotate(float degrees, float x, float y, float z);

    // The point (x, y, 0, 1) transformed; only x and y of the result are kept.
    void transformPoint(const float in[2], float out[2]) const;
    // out = M x in; `in` and `out` may be the same array.
    void transformVector(const float in[4], float out[4]) const;

    float m[16];
};

}  // namespace lumo
