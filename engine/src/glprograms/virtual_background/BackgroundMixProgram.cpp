/*
 * Builds its program once from the shader table, then composites in a single quad draw, with the
 * frame on unit 0 and the background on unit 1.
 */
#include "glprograms/virtual_background/BackgroundMixProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void BackgroundMixProgram::init() {
    programHandle = createProgram(kDefaultVertexShader, getShader("shaders/segment/background_mix.frag"));
}

int BackgroundMixProgram::onDraw(DrawParams* params) {
    // Both inputs are required: a null array or a count of 1 returns -1 before anything is bound
    // or drawn.
    if (!params->textures || params->textureCount < 2) return -1;
    bindStandardQuad(kMirrorMatrix);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    bindTexture2D("uBackground", static_cast<GLuint>(params->textures[1].id), 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glActiveTexture(GL_TEXTURE0);
    LUMO_GL_CHECK("BackgroundMixProgram::onDraw");
    return 0;
}
