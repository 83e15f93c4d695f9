// Softens the inner edge of a grey mask (params.textures[0], red channel): a mask texel whose
// nearest other-coloured texel along the searched rows and columns lies d < radius texels away
// becomes mix(maskColor, otherColor, (radius - d) / radius), a linear ramp over `radius` texels;
// texels of the other colour pass through, and so does everything with radius 1.
#pragma once

#include "gl/GLProgram.h"

class MaskFeatherProgram : public GLProgram {
public:
    explicit MaskFeatherProgram(float radius = 1.0f, float maskColor = 1.0f, float otherColor = 0.0f)
        : radius(radius), maskColor(maskColor), otherColor(otherColor) {}
    void init() override;
    int onDraw(DrawParams* params) override;

    // Texels; radii beyond kMaxRadius search only kMaxRadius texels.
    void setRadius(float texels) { radius = texels; }
    void setColors(float mask, float other) {
        maskColor = mask;
        otherColor = other;
    }

    static constexpr int kMaxRadius = 64;

private:
    float radius;
    float maskColor;
    float otherColor;
};

namespace lumo {
class LumoRectangle;
}

// Feathers a black mask (cleared to (0, 0, 0, 1), other colour 0) into the bound target over
// `box`, drawing the feather only over `maskBox`, where the mask is not black: elsewhere it
// would leave the black as it is, so a clear does there what the search would cost.
void featherInside(MaskFeatherProgram& program, DrawParams* params, const lumo::LumoRectangle& maskBox,
                   const lumo::LumoRectangle& box);
