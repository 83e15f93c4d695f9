// Draws a textured triangle mesh with a per-vertex alpha over a global alpha, optionally
// blended over the target.
#pragma once

#include "gl/GLProgram.h"
#include "texture/LumoTexture.h"

class TextureMeshProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;
    int draw(DrawParams* params) override { return GLProgram::draw(params); }

    // The texture over the whole target at `alpha`; flipY false keeps rows in place, true
    // reverses them.
    void draw(const lumo::LumoTexture& texture, bool flipY, float alpha = 1.0f);

    // Blending stays as set after each draw: on leaves GL_BLEND enabled, off disabled.
    void setBlendEnable(bool enable) { blendEnabled = enable; }

    // The 984 triangles (2952 indices) of the 498-point extended face mesh, value for value the
    // list of the face-mesh topology tables.
    static void getExtendedMeshTriangleList(int* count, const int** indices);

private:
    bool blendEnabled = false;
};
