/*
 * Binds the source, the smoothed image, the blurred high pass and an optional skin mask to units 0
 * to 3 and draws the mix in one pass. init() must run first, as it links the program and creates
 * the sampler that onDraw() uses.
 */
#include "glprograms/blur/FaceAdjustProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void FaceAdjustProgram::init() {
    programHandle = createProgram(getShader("shaders/facial/beauty_adjust_fragment.shader"));
    texelSampler = std::make_unique<SamplerObject>(GL_NEAREST);
}

int FaceAdjustProgram::onDraw(DrawParams* params) {
    if (!params->textures || params->textureCount < 3) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    const lumo::LumoTexture& source = params->textures[0];
    bindTexture2D("uTexture", static_cast<GLuint>(source.id), 0);
    // The source lies one to one over the target: read texel by texel (the smoothed images are
    // smaller and stay filtered).
    const bool oneToOne = params->viewport.width == source.width && params->viewport.height == source.height;
    if (oneToOne) texelSampler->bind(0);
    bindTexture2D("blurTexture", static_cast<GLuint>(params->textures[1].id), 1);
    bindTexture2D("highPassBlurTexture", static_cast<GLuint>(params->textures[2].id), 2);
    // Exactly four textures turn the mask on; the uniform is set either way because a program
    // keeps its last value.
    const bool hasSkin = params->textureCount == 4;
    setUniform1i("hasSkin", hasSkin ? 1 : 0);
    if (hasSkin) bindTexture2D("skinTexture", static_cast<GLuint>(params->textures[3].id), 3);
    setUniform1f("intensity", intensity);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // A sampler stays on its unit across programs, so leaving it bound would make later draws read
    // unit 0 unfiltered.
    if (oneToOne) SamplerObject::unbind(0);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
