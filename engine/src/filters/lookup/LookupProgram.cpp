#include "filters/lookup/LookupProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"

void LookupProgram::init() { programHandle = createProgram(getShader("shaders/facial/lookup_fragment.frag")); }

int LookupProgram::onDraw(DrawParams* params) {
    if (!params->textures) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    bindTexture2D("lookupTexture", lookupTexture, 1);
    setUniform1f("lookupTextureWidth", static_cast<float>(lookupTextureWidth));
    setUniform1f("lookupTextureSquarePreLine", static_cast<float>(squaresPerLine));
    setUniform1i("hasSkin", skinTexture ? 1 : 0);
    if (skinTexture) bindTexture2D("skinTexture", static_cast<GLuint>(skinTexture->id), 2);
    setUniform1f("intensity", intensity);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}

void LookupProgram::drawThroughTable(const lumo::LumoTexture& input, GLuint table, float value) {
    lumo::LumoTexture source;
    source.copyTextureInfo(input);
    DrawParams params;
    params.textures = &source;
    params.viewport = lumo::LumoRectangle(0, 0, source.width, source.height);
    intensity = value;
    lookupTexture = table;
    draw(&params);
}
