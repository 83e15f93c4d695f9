// Fixed skin classifier: a decision tree over green, blue and the pixel's Cb and Cr, 1.0 for skin
// and 0.0 otherwise in all four channels. Standard quad with the mirror matrix.
#pragma once

#include "gl/GLProgram.h"

class SkinDetectionProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;
};
