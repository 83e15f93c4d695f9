/*
 * Merges an image and a mask in one quad draw, with the image on unit 0, the mask on unit 1 and
 * the mask channel chosen by a uniform.
 */
#include "glprograms/virtual_background/ImageMixinProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void ImageMixinProgram::init() {
    programHandle = createProgram(kDefaultVertexShader, getShader("shaders/segment/image_mixin.frag"));
}

int ImageMixinProgram::onDraw(DrawParams* params) {
    if (!params->textures || params->textureCount < 2) return -1;
    bindStandardQuad(kMirrorMatrix);
    // Sent at every draw, so a setAlphaChannel call between two draws takes effect at the second.
    setUniform1i("alphaChannel", alphaChannel);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    bindTexture2D("uTextureSegment", static_cast<GLuint>(params->textures[1].id), 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glActiveTexture(GL_TEXTURE0);
    LUMO_GL_CHECK("ImageMixinProgram::onDraw");
    return 0;
}
