/*
 * Draws one quad from the first texture through the foreground shader, whose output is meant for
 * blending.
 */
#include "glprograms/virtual_background/ForegroundProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void ForegroundProgram::init() {
    programHandle = createProgram(kDefaultVertexShader, getShader("shaders/segment/foreground.frag"));
}

int ForegroundProgram::onDraw(DrawParams* params) {
    // The count is not looked at, so a non-null array must hold at least one texture.
    if (!params->textures) return -1;
    bindStandardQuad(kMirrorMatrix);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("ForegroundProgram::onDraw");
    return 0;
}
