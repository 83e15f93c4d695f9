/*
 * Binds the source texture and the tap spacing, then draws the mirrored standard quad with the
 * bilateral shader.
 */
#include "glprograms/blur/BilateralBlurProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void BilateralBlurProgram::init() {
    programHandle = createProgram(getShader("shaders/blur/bilateral_blur_vertex2.shader"),
                                  getShader("shaders/blur/bilateral_blur_fragment2.shader"));
}

int BilateralBlurProgram::onDraw(DrawParams* params) {
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    if (params->textures) {
        const lumo::LumoTexture& source = params->textures[0];
        bindTexture2D("uTexture", static_cast<GLuint>(source.id), 0);
        // The step is in texture coordinates: a scale of 2 on a 200 x 100 source gives (0.01,
        // 0.02), two texels each way.
        setUniform2f("uSingleStepOffset", stepScale / static_cast<float>(source.width),
                     stepScale / static_cast<float>(source.height));
    }
    setUniform1f("distanceNormalizationFactor", 8.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
