// Guided filter, first statistics pass: per pixel the mean of the luminance Y and of Y squared
// over the 2 radius + 1 horizontal taps inside the texture, written as (mean Y, mean Y^2, 0, 0).
// Plain quad, not mirrored. Linked once per radius drawn with.
#pragma once

#include "glprograms/base/VariantProgram.h"
#include "texture/LumoTexture.h"

struct GuidedParams {
    int radius;
    float delta;
};

class GuidedYBlurProgram : public VariantProgram {
public:
    int onDraw(DrawParams* params) override;

    // Into the bound frame buffer, viewport (0, 0, source size).
    void drawYAverage(lumo::LumoTexture* source, GuidedParams params);

private:
    lumo::LumoTexture* source = nullptr;  // not owned
    int radius = 0;
    float delta = 0;
    // One variant per radius, its taps unrolled.
    int variantKey() const override { return radius; }
    int linkVariant(int key) const override;
};
