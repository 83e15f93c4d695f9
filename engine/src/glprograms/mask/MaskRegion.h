// Where a face effect can change the frame, as a box in normalised texture coordinates (0..1
// along each side), so that its passes draw there alone and cost what the face covers, not what
// the frame does. Boxes come from the very vertices or texture coordinates a pass draws with,
// and each pass's box is grown by what the passes after it read around their own.
#pragma once

#include <cstdint>

#include "core/LumoDataItem.h"

class MaskRegion {
public:
    // Empty.
    MaskRegion() = default;

    // Around point pairs: `count` points, or the points `indices` name; clip-space pairs (-1..1)
    // or texture coordinates (0..1).
    static MaskRegion aroundClipPoints(const float* xy, int count);
    static MaskRegion aroundClipPoints(const float* xy, const uint32_t* indices, int indexCount);
    static MaskRegion aroundTexCoords(const float* uv, int count);
    // The texels `box` covers in a texture of width x height.
    static MaskRegion ofTexels(const lumo::LumoRectangle& box, int width, int height);

    bool isEmpty() const { return x1 < x0; }
    MaskRegion unitedWith(const MaskRegion& other) const;
    // Upside down (y -> 1 - y): where MaskProgram, which draws through the y-mirror matrix, puts
    // clip-space points, or where a mirroring pass puts its source's texels.
    MaskRegion mirroredY() const;

    // The texels of a width x height texture the box touches, grown by `margin` texels on every
    // side and clipped to the texture; width or height 0 when nothing is left.
    lumo::LumoRectangle texels(int width, int height, float margin = 0.0f) const;

private:
    void include(float x, float y);

    float x0 = 1.0f, y0 = 1.0f, x1 = 0.0f, y1 = 0.0f;
};

// `box` grown by `margin` texels on every side, clipped to a width x height texture.
lumo::LumoRectangle grownBox(const lumo::LumoRectangle& box, float margin, int width, int height);

// Keeps draws and clears inside `box` (texels of the bound target) for its life; a null box
// leaves them alone.
class ScopedScissor {
public:
    explicit ScopedScissor(const lumo::LumoRectangle& box) : ScopedScissor(&box) {}
    explicit ScopedScissor(const lumo::LumoRectangle* box);
    ~ScopedScissor();
    ScopedScissor(const ScopedScissor&) = delete;
    ScopedScissor& operator=(const ScopedScissor&) = delete;

private:
    bool mOn;
};
