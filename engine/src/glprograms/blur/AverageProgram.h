// Box mean along one direction: the 2 radius + 1 taps around each pixel, vertical or horizontal,
// each channel averaged over the taps that lie inside the texture (negative coordinates are
// mirrored in). Draws over the plain quad (no matrix, not mirrored). Linked once per radius and
// direction drawn with.
#pragma once

#include "glprograms/base/VariantProgram.h"
#include "texture/LumoTexture.h"

class AverageProgram : public VariantProgram {
public:
    static constexpr int kVertical = 1;

    int onDraw(DrawParams* params) override;

    // Draws into the bound frame buffer with viewport (0, 0, source size); direction kVertical or
    // anything else for horizontal. Radii above kMaxRadius are taken as kMaxRadius.
    void drawAverage(lumo::LumoTexture* source, int direction, int radius);

    static constexpr int kMaxRadius = 16;

private:
    lumo::LumoTexture* source = nullptr;  // not owned
    int direction = 0;
    int radius = 0;
    // One variant per radius and direction, its taps unrolled.
    int variantKey() const override;
    int linkVariant(int key) const override;
};
