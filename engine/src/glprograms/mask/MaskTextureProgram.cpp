/*
 * Draws the blend of two images over the full quad, with the mask as an optional third input.
 */
#include "glprograms/mask/MaskTextureProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"

void MaskTextureProgram::init() { programHandle = createProgram(getShader("shaders/facial/mask_texture_fragment.frag")); }

int MaskTextureProgram::onDraw(DrawParams* params) {
    if (!params->textures) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    bindTexture2D("srcTexture", static_cast<GLuint>(params->textures[0].id), 0);
    // The array must hold two textures; only its pointer is tested above.
    bindTexture2D("dstTexture", static_cast<GLuint>(params->textures[1].id), 1);
    // The shader uses the mask sample only when this is 1, so unit 2 needs no texture otherwise.
    setUniform1i("hasMask", maskTexture ? 1 : 0);
    if (maskTexture) bindTexture2D("maskTexture", static_cast<GLuint>(maskTexture->id), 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
