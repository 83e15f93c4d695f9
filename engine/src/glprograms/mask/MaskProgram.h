// Fills geometry with one grey value (r = g = b = colour, alpha 1): params.vertices in clip space
// (face points as x / w * 2 - 1, y / h * 2 - 1), drawn as indexed triangles when params.useIndices
// is set, else as a strip of four. The y-mirror matrix puts a face point at the mask texel of its
// texture coordinate. Blending is the caller's, so later draws overwrite earlier ones.
#pragma once

#include "gl/GLProgram.h"

class MaskProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    void setColor(float value) { colour = value; }

private:
    float colour = 1.0f;
};
