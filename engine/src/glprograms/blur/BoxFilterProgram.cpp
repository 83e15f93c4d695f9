/*
 * Uploads nine weights and their normalising factor to a convolution shader. setKernel() must come
 * before the first draw, since onDraw() returns -1 without weights. The factor is worked out once
 * in setKernel(), while the weights are read again through the kept pointer at each draw, so
 * weights changed in place need another setKernel() call.
 */
#include "glprograms/blur/BoxFilterProgram.h"

#include "core/Log.h"
#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

const float BoxFilterProgram::kAllOnes[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

void BoxFilterProgram::init() { programHandle = createProgram(getShader("shaders/blur/box_filter_fragment.frag")); }

void BoxFilterProgram::setKernel(const float* weights) {
    kernel = weights;
    float sum = 0.0f;
    // Null weights skip the loop and leave the scale at 1; nine ones give 1 / 9.
    for (int i = 0; weights && i < 9; ++i) sum += weights[i];
    scale = sum != 0.0f ? 1.0f / sum : 1.0f;
}

int BoxFilterProgram::onDraw(DrawParams* params) {
    if (!kernel) {
        LUMO_LOGE(lumo::LogTag_Filter, "BoxFilterProgram::onDraw without a kernel");
        return -1;
    }
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    if (params->textures) {
        const lumo::LumoTexture& source = params->textures[0];
        bindTexture2D("uTexture", static_cast<GLuint>(source.id), 0);
        setUniform2f("uStepOffsets", stepOffset / static_cast<float>(source.width),
                     stepOffset / static_cast<float>(source.height));
    }
    setUniform1fv("uKernels", 9, kernel);
    setUniform1f("uScale", scale);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
