// Column-major 4x4 matrix as GL reads it: element (row r, column c) is m[4c + r]. a * b applies b
// first, then a.
#pragma once

#include "cocos/base/Types.h"

namespace cocos2d {

class Mat4 {
public:
    Mat4();  // identity

    static Mat4 createTranslation(float x, float y, float z);
    static Mat4 createScale(float x, float y, float z);
    // Counter-clockwise by `radians` looking down the z axis onto the xy plane.
    static Mat4 createRotationZ(float radians);
    static Mat4 createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar);

    Mat4 operator*(const Mat4& other) const;
    bool operator==(const Mat4& other) const;
    Vec3 transformPoint(const Vec3& point) const;

    float m[16];
    static const Mat4 IDENTITY;
};

}  // namespace cocos2d
