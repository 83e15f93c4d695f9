// Guided filter, result: from the box statistics (mean Y, mean Y^2) of yyTexture, per tap
// a = var / (var + delta) and b = mean (1 - a), averaged over 2 radius + 1 horizontal taps; the
// source's luminance becomes a Y + b, its chroma kept. Plain quad, not mirrored. Linked once per
// radius drawn with.
#pragma once

#include "gl/GLProgram.h"
#include "glprograms/blur/GuidedYBlurProgram.h"
#include "texture/LumoTexture.h"

class GuidedResultProgram : public VariantProgram {
public:
    int onDraw(DrawParams* params) override;

    // Into the bound frame buffer, viewport (0, 0, width, height). With `withHighPass`, the
    // frame buffer's second colour target (its draw buffers set to both) also receives what
    // HighPassProgram makes of the source and the result, when drawsHighPass(radius).
    void drawResult(lumo::LumoTexture* yyTexture, lumo::LumoTexture* source, GuidedParams params, int width,
                    int height, bool withHighPass = false);
    // Whether this GL draws the high pass with the result of `radius` (GL_EXT_draw_buffers in
    // shaders).
    bool drawsHighPass(int radius);

private:
    lumo::LumoTexture* yyTexture = nullptr;  // not owned
    lumo::LumoTexture* source = nullptr;     // not owned
    int radius = 0;
    float delta = 0;
    bool highPass = false;
    // One variant per radius (and high pass), its taps unrolled.
    int variantKey() const override { return radius * 2 + (highPass ? 1 : 0); }
    int linkVariant(int key) const override;
};
