// 3x3 convolution: the nine kernel weights (row by row, from the tap one step before in both
// directions) times 1 / their sum, taps stepOffset texels apart; alpha 1.
#pragma once

#include "gl/GLProgram.h"

class BoxFilterProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // Keeps the pointer (the weights must outlive the draws); scale = 1 / sum of the weights, or
    // 1 for a kernel that sums to 0 (such as an edge detector).
    void setKernel(const float* weights);
    void setStepOffset(float offset) { stepOffset = offset; }
    float getScale() const { return scale; }

    // The all-ones kernel: the mean of the 3x3 neighbourhood.
    static const float kAllOnes[9];

private:
    const float* kernel = nullptr;  // not owned
    float stepOffset = 1.0f;
    float scale = 1.0f;
};
