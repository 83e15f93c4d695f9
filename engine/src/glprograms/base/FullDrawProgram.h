// Copies a texture into the bound frame buffer with the standard quad (or caller geometry).
// One instance per engine context is shared by every filter.
#pragma once

#include <memory>

#include "gl/GLProgram.h"
#include "texture/LumoTexture.h"

class FullDrawProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // flipY true keeps rows in place (mirror matrix), false reverses them (identity matrix).
    static void drawTextureId(GLProgram* program, int textureId, int width, int height, bool flipY);
    static void drawTexture(GLProgram* program, lumo::LumoTexture* texture, bool flipY);
    static void drawTextureInRect(GLProgram* program, lumo::LumoTexture* texture, lumo::LumoRectangle* viewport,
                                  bool flipY);
    static void drawTextureWithMatrix(GLProgram* program, int textureId, int width, int height, const float* matrix);
};

// Makes and initialises a program of class P.
template <typename P>
std::unique_ptr<P> makeProgram() {
    auto program = std::make_unique<P>();
    program->init();
    return program;
}
