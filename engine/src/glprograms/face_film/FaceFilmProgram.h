// Draws a face film: a triangle mesh whose vertices carry two texture coordinates, one into the
// film's frame (the source, what is drawn) and one into the camera picture (the destination,
// what lies behind), and combines the two colours with one of the blend library's modes
// (quon_blend, modes 0-16; any other mode draws red). Blending with the target is off: every
// covered pixel is written with the combined colour. Back faces (counter-clockwise in clip space)
// are culled, so a face turned away hides its far side.
//
// Draw parameters: vertices (2 components), per-vertex alphas, an index list of triangles; the
// two textures and coordinate arrays are set before each draw and must live through it. The
// alphas (per vertex and overall) reach the program as "a_alpha" and "u_alpha"; the film is drawn
// at full strength whatever they say, as sticker films are made for.
//
// Each blend mode gets a program of its own with the mode built in, linked when first drawn: a
// chain of branches on a uniform costs every mode's arithmetic per pixel where branches run
// masked (llvmpipe, many mobile GPUs), a fixed mode only its own.
#pragma once

#include "glprograms/base/VariantProgram.h"

class FaceFilmProgram : public VariantProgram {
public:
    int onDraw(DrawParams* params) override;

    void setSrcTexture(lumo::LumoTexture* texture, const float* texCoords);
    void setDstTexture(lumo::LumoTexture* texture, const float* texCoords);
    void setBlendType(int type) { blendType = type; }

private:
    lumo::LumoTexture* srcTexture = nullptr;
    const float* srcTexCoords = nullptr;
    lumo::LumoTexture* dstTexture = nullptr;
    const float* dstTexCoords = nullptr;
    int blendType = 0;
    // One variant per mode; every mode outside 0-16 draws red and shares one.
    int variantKey() const override;
    int linkVariant(int key) const override;
};
