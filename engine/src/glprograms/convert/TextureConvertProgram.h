// Copies a texture with red and blue swapped (BGRA <-> RGBA), always over the standard quad.
#pragma once

#include "gl/GLProgram.h"

class TextureConvertProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    GLenum textureTarget = GL_TEXTURE_2D;
};
