// The person over a background in one pass: textures[0] the frame with the person in its alpha,
// textures[1] the background (of any size, sampled over the whole frame). The colour is
// mix(background, frame, alpha) and the alpha adds up as coverage, exactly as blending the frame
// over the background would give. Standard quad, unflipped.
#pragma once

#include "gl/GLProgram.h"

class BackgroundMixProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;
};
