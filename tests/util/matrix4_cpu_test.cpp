#include <gtest/gtest.h>

#include <array>

#include "util/Matrix4.h"

namespace {

using Vec4 = std::array<float, 4>;
constexpr float kEps = 1e-5f;

Vec4 transformed(const lumo::Matrix4& m, const Vec4& v) {
    Vec4 out;
    m.transformVector(v.data(), out.data());
    return out;
}

void expectNear(const Vec4& actual, const Vec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], kEps) << "component " << i;
}

void expectIdentity(const lumo::Matrix4& m) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f, kEps) << "element " << i;
}

TEST(Matrix4, StartsAsIdentityInColumnMajorOrder) {
    lumo::Matrix4 m;
    expectIdentity(m);
    m.translate(1, 2, 3);
    // GL's layout: the translation sits in elements 12, 13, 14.
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    m.setIdentity();
    expectIdentity(m);
}

struct RotateCase {
    float degrees, x, y, z;
    Vec4 in, expected;
};

TEST(Matrix4, RotateTurnsCounterClockwiseAboutTheAxis) {
    const RotateCase cases[] = {
        {90, 0, 0, 1, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {90, 0, 0, -1, {1, 0, 0, 0}, {0, -1, 0, 0}},
        {90, 0, 0, 2, {1, 0, 0, 0}, {0, 1, 0, 0}},  // the axis length does not matter
        {90, 1, 0, 0, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {90, -3, 0, 0, {0, 1, 0, 0}, {0, 0, -1, 0}},
        {90, 0, 1, 0, {0, 0, 1, 0}, {1, 0, 0, 0}},
        {90, 0, -1, 0, {1, 0, 0, 0}, {0, 0, 1, 0}},
        {180, 0, 0, 1, {2, 3, 4, 1}, {-2, -3, 4, 1}},
        // About the diagonal, a third of a turn cycles the axes x -> y -> z -> x.
        {120, 1, 1, 1, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {120, 2, 2, 2, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {-120, 1, 1, 1, {1, 0, 0, 0}, {0, 0, 1, 0}},
        // About (1, 1, 0) / sqrt 2 by 180 degrees: x and y swap, z flips.
        {180, 1, 1, 0, {1, 0, 5, 1}, {0, 1, -5, 1}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " about (" << c.x << ", " << c.y << ", " << c.z << ")");
        lumo::Matrix4 m;
        m.rotate(c.degrees, c.x, c.y, c.z);
        expectNear(transformed(m, c.in), c.expected);
    }
}

// Each call multiplies on the right, so the last call is the first to act on a vertex.
TEST(Matrix4, ComposesOnTheRight) {
    lumo::Matrix4 m;
    m.translate(1, 2, 3);
    m.scale(2, 3, 4);
    // T x S: scale first, then translate.
    expectNear(transformed(m, {1, 1, 1, 1}), {3, 5, 7, 1});
    expectNear(transformed(m, {1, 1, 1, 0}), {2, 3, 4, 0});  // directions ignore the translation

    lumo::Matrix4 r;
    r.rotate(90, 0, 0, 1);
    r.translate(1, 0, 0);
    // R x T: the point moves along x first, then turns onto y.
    expectNear(transformed(r, {0, 0, 0, 1}), {0, 1, 0, 1});

    // Hand-computed S x R x T elements: S = diag(2, 3, 1), R = 90 degrees about z, T by (1, 2, 0).
    lumo::Matrix4 p;
    p.scale(2, 3, 1);
    p.rotate(90, 0, 0, 1);
    p.translate(1, 2, 0);
    const float expected[16] = {0, 3, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, -4, 3, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.m[i], expected[i], kEps) << "element " << i;
}

// The face crop transform: turn about the crop centre and flip y, as the landmark models build it.
TEST(Matrix4, TurnsAboutACentre) {
    lumo::Matrix4 m;
    m.translate(10, 20, 0);
    m.scale(1, -1, 1);
    m.rotate(90, 0, 0, 1);
    m.translate(-10, -20, 0);
    const float corners[][2] = {{11, 20}, {10, 22}, {10, 20}};
    const float expected[][2] = {{10, 19}, {8, 20}, {10, 20}};
    for (int i = 0; i < 3; ++i) {
        float out[2];
        m.transformPoint(corners[i], out);
        EXPECT_NEAR(out[0], expected[i][0], kEps);
        EXPECT_NEAR(out[1], expected[i][1], kEps);
    }
}

TEST(Matrix4, OppositeOperationsUndoEachOther) {
    lumo::Matrix4 t;
    t.translate(1.5f, -2, 3);
    t.translate(-1.5f, 2, -3);
    expectIdentity(t);

    lumo::Matrix4 s;
    s.scale(2, 4, 8);
    s.scale(0.5f, 0.25f, 0.125f);
    expectIdentity(s);

    for (const Vec4& axis : {Vec4{0, 0, 1, 0}, Vec4{0, 1, 0, 0}, Vec4{1, 0, 0, 0}, Vec4{1, 2, 3, 0}}) {
        lumo::Matrix4 r;
        r.rotate(37, axis[0], axis[1], axis[2]);
        r.rotate(-37, axis[0], axis[1], axis[2]);
        expectIdentity(r);
    }

    // (T R S)^-1 = S^-1 R^-1 T^-1, appended on the right.
    lumo::Matrix4 m;
    m.translate(4, 5, 6);
    m.rotate(30, 0, 1, 1);
    m.scale(2, 2, 0.5f);
    m.scale(0.5f, 0.5f, 2);
    m.rotate(-30, 0, 1, 1);
    m.translate(-4, -5, -6);
    expectIdentity(m);
}

TEST(Matrix4, TransformPointIgnoresDepthAndProjectiveRows) {
    lumo::Matrix4 m;
    m.rotate(90, 0, 0, 1);
    m.translate(3, 4, 0);
    float before[2];
    const float in[2] = {1, 2};
    m.transformPoint(in, before);
    // Rows 2 and 3 and column 2 have no part in (x, y, 0, 1) -> (x', y').
    for (int i : {2, 3, 6, 7, 8, 9, 10, 11, 14, 15}) m.m[i] = 99.0f;
    float after[2];
    m.transformPoint(in, after);
    EXPECT_NEAR(before[0], -6.0f, kEps);
    EXPECT_NEAR(before[1], 4.0f, kEps);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
}

TEST(Matrix4, TransformVectorInPlace) {
    lumo::Matrix4 m;
    m.rotate(90, 0, 0, 1);
    m.translate(1, 0, 0);
    float v[4] = {1, 0, 0, 1};
    m.transformVector(v, v);
    expectNear({v[0], v[1], v[2], v[3]}, {0, 2, 0, 1});
}

}  // namespace
