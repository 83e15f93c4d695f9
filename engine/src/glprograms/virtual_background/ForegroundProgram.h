// The person tint of the foreground filter: from textures[0]'s alpha a (1 at 0.5 and above, 0 at
// 0.3 and below, (a - 0.3) x 5 between), a fragment (a, 0, 0, 0.5) where that is 0.49 or more
// and (0, 0, 0, 0) elsewhere, for blending over the frame. Standard quad, unflipped.
#pragma once

#include "gl/GLProgram.h"

class ForegroundProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;
};
