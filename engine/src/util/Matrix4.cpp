#include "util/Matrix4.h"

#include <cmath>

namespace lumo {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The two columns a turn about one axis changes: col i := c*col i + s*col j, col j := c*col j - s*col i.
void mixColumns(float* m, int i, int j, float c, float s) {
    for (int r = 0; r < 4; ++r) {
        float ci = m[4 * i + r];
        float cj = m[4 * j + r];
        m[4 * i + r] = c * ci + s * cj;
        m[4 * j + r] = c * cj - s * ci;
    }
}

}  // namespace

void Matrix4::setIdentity() {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::translate(float x, float y, float z) {
    for (int r = 0; r < 4; ++r) m[12 + r] += x * m[r] + y * m[4 + r] + z * m[8 + r];
}

void Matrix4::scale(float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void Matrix4::rotate(float degrees, float x, float y, float z) {
    const float angle = degrees * kDegreesToRadians;
    const float c = std::cos(angle);
    float s = std::sin(angle);

    // A turn about a coordinate axis changes two columns and needs no general product.
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        if (z < 0.0f) s = -s;
        mixColumns(m, 0, 1, c, s);  // col0 = c*col0 + s*col1, col1 = c*col1 - s*col0
        return;
    }
    if (x == 0.0f && z == 0.0f && y != 0.0f) {
        if (y < 0.0f) s = -s;
        mixColumns(m, 2, 0, c, s);  // col2 = c*col2 + s*col0, col0 = c*col0 - s*col2
        return;
    }
    if (y == 0.0f && z == 0.0f && x != 0.0f) {
        if (x < 0.0f) s = -s;
        mixColumns(m, 1, 2, c, s);  // col1 = c*col1 + s*col2, col2 = c*col2 - s*col1
        return;
    }

    const float length = std::sqrt(x * x + y * y + z * z);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    // R = c*I + (1 - c)*a*a^T + s*[a]x (Rodrigues), upper-left 3x3 of the 4x4; row-major here.
    const float t = 1.0f - c;
    const float rot[3][3] = {
        {t * x * x + c, t * x * y - s * z, t * x * z + s * y},
        {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
        {t * x * z - s * y, t * y * z + s * x, t * z * z + c},
    };
    float result[12];
    for (int col = 0; col < 3; ++col) {
        for (int r = 0; r < 4; ++r) {
            result[4 * col + r] = m[r] * rot[0][col] + m[4 + r] * rot[1][col] + m[8 + r] * rot[2][col];
        }
    }
    for (int i = 0; i < 12; ++i) m[i] = result[i];
}

void Matrix4::transformPoint(const float in[2], float out[2]) const {
    const float x = in[0], y = in[1];
    out[0] = m[0] * x + m[4] * y + m[12];
    out[1] = m[1] * x + m[5] * y + m[13];
}

void Matrix4::transformVector(const float in[4], float out[4]) const {
    float result[4];
    for (int r = 0; r < 4; ++r) result[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    for (int r = 0; r < 4; ++r) out[r] = result[r];
}

}  // namespace lumo
