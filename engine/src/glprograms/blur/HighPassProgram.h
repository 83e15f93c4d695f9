// Squared, amplified detail: clamp(2 (source - blur)^2 * 24, 0, 1) per channel, alpha 1. The
// source is params.textures[0], the blurred image params.textures[1].
#pragma once

#include "gl/GLProgram.h"

class HighPassProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;
};
