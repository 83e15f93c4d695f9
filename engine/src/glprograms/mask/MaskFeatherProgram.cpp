/*
 * Runs the feather shader over the full quad, with the settings held in the object as uniforms,
 * and adds a cheaper route that clears one box and feathers only a smaller one.
 */
#include "glprograms/mask/MaskFeatherProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/mask/MaskRegion.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void MaskFeatherProgram::init() { programHandle = createProgram(getShader("shaders/facial/object_mask_feather.frag")); }

int MaskFeatherProgram::onDraw(DrawParams* params) {
    if (!params->textures) return -1;
    const lumo::LumoTexture& mask = params->textures[0];
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    setUniform1f("uMaskColor", maskColor);
    setUniform1f("uOtherColor", otherColor);
    setUniform1f("uRadius", radius);
    // One texel in texture coordinates, so that whole steps in the shader land on whole texels: a
    // mask 200 wide gives 0.005.
    setUniform1f("uTexPixelStepH", 1.0f / static_cast<float>(mask.width));
    setUniform1f("uTexPixelStepV", 1.0f / static_cast<float>(mask.height));
    bindTexture2D("uTexture", static_cast<GLuint>(mask.id), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}

void featherInside(MaskFeatherProgram& program, DrawParams* params, const lumo::LumoRectangle& maskBox,
                   const lumo::LumoRectangle& box) {
    {
        // glClear obeys the scissor, so the target outside box keeps its content. The block ends
        // this scissor before the next one is set.
        ScopedScissor scissor(box);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ScopedScissor scissor(maskBox);
    program.draw(params);
}
