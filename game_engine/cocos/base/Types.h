// Plain value types of the game engine: points, sizes, rectangles, colours, blend functions and
// the vertex layout sprites hand to the renderer. Coordinates are in points, origin bottom left,
// y up; texture rectangles are in texels, origin top left of the image.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace cocos2d {

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x, float y) : x(x), y(y) {}
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    static const Vec2 ZERO;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x, float y, float z) : x(x), y(y), z(z) {}
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float width, float height) : width(width), height(height) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    static const Size ZERO;
};

struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
    static const Rect ZERO;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    Color3B(uint8_t r, uint8_t g, uint8_t b) : r(r), g(g), b(b) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    Color4B() = default;
    Color4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
};

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    Color4F() = default;
    Color4F(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
};

// Source and destination factors are GL blend factors (GL_ONE, GL_SRC_ALPHA, ...), the operation
// a GL blend equation; the blend colour is what GL_CONSTANT_COLOR and its kin read.
struct BlendFunc {
    int src = GL_ONE;
    int dst = GL_ZERO;
    int operation = GL_FUNC_ADD;
    float blendColorR = 0, blendColorG = 0, blendColorB = 0, blendColorA = 0;

    bool operator==(const BlendFunc& o) const {
        return src == o.src && dst == o.dst && operation == o.operation && blendColorR == o.blendColorR &&
               blendColorG == o.blendColorG && blendColorB == o.blendColorB && blendColorA == o.blendColorA;
    }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Blending off: the source replaces what is drawn.
    static const BlendFunc DISABLE;
    // For textures whose colours are premultiplied by their alpha.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
};

// True when `factor` is a blend factor GL accepts.
bool isBlendFactor(int factor);
// True when `operation` is a blend equation GL accepts.
bool isBlendOperation(int operation);

// One vertex as sprites hand it to the renderer: position, colour, texture coordinate.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    float u = 0, v = 0;
};

// A sprite's quad: bottom left, bottom right, top left, top right.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F bl, br, tl, tr;
};

}  // namespace cocos2d
