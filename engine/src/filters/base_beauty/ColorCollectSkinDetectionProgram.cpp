/*
 * Draws one full quad that classifies the frame, with the statistics and the face mask set
 * beforehand; both stay in force for later draws until set again.
 */
#include "filters/base_beauty/ColorCollectSkinDetectionProgram.h"

#include <cmath>

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void ColorCollectSkinDetectionProgram::init() {
    programHandle = createProgram(getShader("shaders/facial/color_collect_skin_detection.frag"));
}

void ColorCollectSkinDetectionProgram::setSkinStatistics(float a, float b, float c, float d) {
    // Means of 113.7 become 112 and variances of 23.4 become 30. A variance of 0 stays 0, which
    // keeps the state before any collection recognisable to the shader.
    meanCb = 2.0f * std::floor(a / 2.0f);
    meanCr = 2.0f * std::floor(b / 2.0f);
    varCb = 10.0f * std::ceil(c / 10.0f);
    varCr = 10.0f * std::ceil(d / 10.0f);
}

int ColorCollectSkinDetectionProgram::onDraw(DrawParams* params) {
    // The frame is required; nothing is drawn without it.
    if (!params->textures) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    setUniform1f("meanCb", meanCb);
    setUniform1f("meanCr", meanCr);
    setUniform1f("varCb", varCb);
    setUniform1f("varCr", varCr);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    bindTexture2D("faceMaskTexture", faceMaskTexture, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
