/*
 * Classifies the first texture given in a single full-quad draw and keeps no settings between
 * draws.
 */
#include "filters/base_beauty/SkinDetectionProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void SkinDetectionProgram::init() { programHandle = createProgram(getShader("shaders/facial/skin_detection.frag")); }

int SkinDetectionProgram::onDraw(DrawParams* params) {
    // Returns before touching GL state, so a call without a picture leaves the target as it was.
    if (!params->textures) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
