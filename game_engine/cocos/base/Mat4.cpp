/*
 * Builds transforms as edits of an identity matrix and combines them by multiplication.
 * Translation sits in elements 12 to 14.
 */
#include "cocos/base/Mat4.h"

#include <cmath>
#include <cstring>

namespace cocos2d {

const Mat4 Mat4::IDENTITY;

Mat4::Mat4() {
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

Mat4 Mat4::createTranslation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::createScale(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Mat4 Mat4::createRotationZ(float radians) {
    Mat4 r;
    const float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// Maps the box to -1..1 on each axis. With left 0 and right 720, m[0] is 2/720 and m[12] is -1, so
// x = 360 lands on 0. Opposite limits must differ, or the divisions are by zero.
Mat4 Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Mat4 Mat4::operator*(const Mat4& other) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Column c of the result is this matrix applied to column c of the other.
            for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * other.m[4 * c + k];
            r.m[4 * c + row] = sum;
        }
    }
    return r;
}

// Compares bits, not values: 0 and -0 count as different.
bool Mat4::operator==(const Mat4& other) const { return std::memcmp(m, other.m, sizeof(m)) == 0; }

// Takes w as 1 and ignores the bottom row, so there is no perspective divide.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

}  // namespace cocos2d
