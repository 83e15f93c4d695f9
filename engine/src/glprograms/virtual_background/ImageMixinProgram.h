// Puts one channel of a mask into the alpha of an image: out = (image.rgb, mask[alphaChannel]).
// Draw parameters: textures[0] the image, textures[1] the mask (textureCount 2); the standard
// quad is always used (unflipped), whatever vertices the parameters carry.
#pragma once

#include "gl/GLProgram.h"

class ImageMixinProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // 0 red, 1 green, 2 blue, 3 alpha of the mask.
    void setAlphaChannel(int channel) { alphaChannel = channel; }
    int getAlphaChannel() const { return alphaChannel; }

private:
    int alphaChannel = 2;
};
