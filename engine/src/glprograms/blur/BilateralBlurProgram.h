// Nine-tap bilateral blur along the diagonal step (stepScale / width, stepScale / height): each
// tap's spatial weight is cut by its colour distance from the centre, so strong edges survive.
#pragma once

#include "gl/GLProgram.h"

class BilateralBlurProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // Sample spacing in texels.
    void setStepScale(float scale) { stepScale = scale; }

private:
    float stepScale = 1.0f;
};
