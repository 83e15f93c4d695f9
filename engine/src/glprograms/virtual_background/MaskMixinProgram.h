// Smooths the person mask over neighbouring frames. Draw parameters: textures[0] the current
// mask, textures[1] the next (newest), textures[2] the previous; textureCount says how many of
// them there are (1, 2 or 3; any other count takes the current one alone). The mask value is read
// from channel alphaChannel of each; the output is (v, v, v, v).
#pragma once

#include "gl/GLProgram.h"

class MaskMixinProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    void setAlphaChannel(int channel) { alphaChannel = channel; }
    int getAlphaChannel() const { return alphaChannel; }

private:
    int alphaChannel = 2;
};
