// Adaptive skin classifier: where the face mask (faceMaskTexture, red) is above 0 it is taken as
// it is; elsewhere a pixel is skin (1.0) when its Cb and Cr lie near the face's skin colour,
// 2 exp(-(Cb - mean)^2 / 2 var) exp(-(Cr - mean)^2 / 2 var) >= 0.05 (0..255 units), else that
// value. Before any statistics (variances 0) nothing outside the mask is skin.
#pragma once

#include "gl/GLProgram.h"

class ColorCollectSkinDetectionProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // Means down to an even number, variances up to a multiple of ten, so that small changes
    // between collections do not change the uniforms.
    void setSkinStatistics(float meanCb, float meanCr, float varCb, float varCr);
    void setFaceMaskTexture(GLuint texture) { faceMaskTexture = texture; }

    float getMeanCb() const { return meanCb; }
    float getMeanCr() const { return meanCr; }
    float getVarCb() const { return varCb; }
    float getVarCr() const { return varCr; }

private:
    float meanCb = 0, meanCr = 0, varCb = 0, varCr = 0;
    GLuint faceMaskTexture = 0;
};
