// Guided filter, first statistics pass: per pixel the mean of the luminance Y and of Y squared
// over the 2 radius + 1 horizontal taps inside the texture, written as (mean Y, mean Y^2, 0, 0).
// Plain quad, not mirrored. Linked once per radius drawn with.
#pragma once

#include "gl/GLProgram.h"
#include "glprograms/base/ProgramVariants.h"
#include "texture/LumoTexture.h"

struct GuidedParams {
    int radius;
    float delta;
};

class GuidedYBlurProgram : public GLProgram {
public:
    ~GuidedYBlurProgram() override;
    void init() override;
    int draw(DrawParams* params) override;
    int onDraw(DrawParams* params) override;

    // Into the bound frame buffer, viewport (0, 0, source size).
    void drawYAverage(lumo::LumoTexture* source, GuidedParams params);

private:
    lumo::LumoTexture* source = nullptr;  // not owned
    int radius = 0;
    float delta = 0;
    void useVariant();  // the program of the radius drawn with
    ProgramVariants variants;  // one per radius, its taps unrolled
};
