// Brightens the eyes: inside a grey mask (red channel, 0 = leave the pixel), lifts the colour's
// contrast against its 5 x 5 mean and mixes the result in by intensity x mask. Draws
// params.textures[0] over the target with the standard quad.
#pragma once

#include "gl/GLProgram.h"

class BrightEyeProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    void setMaskTexture(GLuint texture) { maskTexture = texture; }
    // The size of the source, which sets the 5 x 5 sample spacing.
    void setSize(int width, int height) {
        this->width = width;
        this->height = height;
    }
    void setIntensity(float value) { intensity = value; }

private:
    GLuint maskTexture = 0;
    int width = 0;
    int height = 0;
    float intensity = 0.0f;
};
