// Draws a textured face mesh with eight time-animated light streaks added to the camera colour,
// faded by a per-vertex alpha. Draw parameters: 3-component vertices in clip space, texture
// coordinates, per-vertex alphas, the camera texture and an index list of triangles.
#pragma once

#include "gl/GLProgram.h"

class MogicLightProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;
};
