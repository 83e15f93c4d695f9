// The smoothing mix: blends the source (params.textures[0]) towards the smoothed image ([1])
// where the image is bright (blue above 0.2) and free of strong detail (the blurred high pass,
// [2]), scaled by the intensity; with a fourth texture the blend is further limited by that
// skin mask (red channel). Keeps the source's alpha.
#pragma once

#include <memory>

#include "gl/GLProgram.h"
#include "gl/SamplerObject.h"

class FaceAdjustProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // 0..1
    void setIntensity(float value) { intensity = value; }

private:
    float intensity = 0;
    std::unique_ptr<SamplerObject> texelSampler;
};
