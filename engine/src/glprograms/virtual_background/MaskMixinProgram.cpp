/*
 * Combines one to three masks in one quad draw, telling the shader how many are bound.
 */
#include "glprograms/virtual_background/MaskMixinProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void MaskMixinProgram::init() {
    programHandle = createProgram(kDefaultVertexShader, getShader("shaders/segment/mask_mixin.frag"));
}

int MaskMixinProgram::onDraw(DrawParams* params) {
    if (!params->textures) return -1;
    bindStandardQuad(kMirrorMatrix);
    setUniform1i("alphaChannel", alphaChannel);
    // A count of 0 or 4 becomes 1, so the loop below reads textures[0] alone. The index i picks
    // the sampler name, the texture and the unit together: with 2, textures[1] goes to
    // uNextTexture on unit 1.
    const int count = params->textureCount == 2 || params->textureCount == 3 ? params->textureCount : 1;
    static const char* const kNames[3] = {"uCurrentTexture", "uNextTexture", "uPrevTexture"};
    for (int i = 0; i < count; ++i) bindTexture2D(kNames[i], static_cast<GLuint>(params->textures[i].id), i);
    setUniform1i("textureCount", count);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glActiveTexture(GL_TEXTURE0);
    LUMO_GL_CHECK("MaskMixinProgram::onDraw");
    return 0;
}
