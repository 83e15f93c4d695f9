/*
 * Draws the high-pass detail of an image against its blurred copy over the standard quad, upright
 * through the mirror matrix.
 */
#include "glprograms/blur/HighPassProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void HighPassProgram::init() { programHandle = createProgram(getShader("shaders/blur/highpass_fragment.shader")); }

int HighPassProgram::onDraw(DrawParams* params) {
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    // A non-null textures pointer must lead to two entries, source first and blur second.
    if (params->textures) {
        bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
        bindTexture2D("blurTexture", static_cast<GLuint>(params->textures[1].id), 1);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
