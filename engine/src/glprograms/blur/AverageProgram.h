// Box mean along one direction: the 2 radius + 1 taps around each pixel, vertical or horizontal,
// each channel averaged over the taps that lie inside the texture (negative coordinates are
// mirrored in). Draws over the plain quad (no matrix, not mirrored). Linked once per radius and
// direction drawn with.
#pragma once

#include "gl/GLProgram.h"
#include "glprograms/base/ProgramVariants.h"
#include "texture/LumoTexture.h"

class AverageProgram : public GLProgram {
public:
    static constexpr int kVertical = 1;

    ~AverageProgram() override;
    void init() override;
    int draw(DrawParams* params) override;
    int onDraw(DrawParams* params) override;

    // Draws into the bound frame buffer with viewport (0, 0, source size); direction kVertical or
    // anything else for horizontal. Radii above kMaxRadius are taken as kMaxRadius.
    void drawAverage(lumo::LumoTexture* source, int direction, int radius);

    static constexpr int kMaxRadius = 16;

private:
    lumo::LumoTexture* source = nullptr;  // not owned
    int direction = 0;
    int radius = 0;
    void useVariant();  // the program of the radius (and direction) drawn with
    ProgramVariants variants;  // one per radius and direction, its taps unrolled
};
