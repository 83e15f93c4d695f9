/*
 * Passes the source size and strength as uniforms, binds the picture to unit 0 and the mask to
 * unit 1, then draws one four-vertex strip.
 */
#include "glprograms/eye/BrightEyeProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void BrightEyeProgram::init() { programHandle = createProgram(getShader("shaders/facial/bright_eye_fragment.frag")); }

int BrightEyeProgram::onDraw(DrawParams* params) {
    // Without an input picture, -1 goes back before any GL state changes.
    if (!params->textures) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    setUniform1f("uWidth", static_cast<float>(width));
    setUniform1f("uHeight", static_cast<float>(height));
    setUniform1f("uIntensity", intensity);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    bindTexture2D("uMaskTexture", maskTexture, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
