/*
 * Averages the guided filter's coefficients and applies them to the source. drawResult copies its
 * arguments into members before calling draw, because the variant key is computed from radius and
 * highPass and onDraw takes its textures and uniforms from the same members.
 */
#include "glprograms/blur/GuidedResultProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/blur/PlainQuad.h"
#include "glprograms/shaders/ShaderTable.h"

#include <string>

// The key packs two values: radius 8 with the high pass is 17, which splits back into 17 / 2 = 8
// and the odd remainder 1. The define goes in after the first line because GLSL lets no other
// directive precede a #version line.
int GuidedResultProgram::linkVariant(int key) const {
    std::string fragment = withConstant(getShader("shaders/guided/guided_ab_average.frag"), "uRadius", key / 2);
    if (key % 2 == 1) fragment.insert(fragment.find('\n') + 1, "#define GUIDED_HIGH_PASS 1\n");
    return createProgram(getShader("shaders/guided/guided.vertex"), fragment.c_str());
}

bool GuidedResultProgram::drawsHighPass(int withRadius) { return programFor(withRadius * 2 + 1) >= 0; }

void GuidedResultProgram::drawResult(lumo::LumoTexture* statistics, lumo::LumoTexture* texture, GuidedParams guided,
                                     int width, int height, bool withHighPass) {
    highPass = withHighPass;
    yyTexture = statistics;
    source = texture;
    radius = guided.radius;
    delta = guided.delta;
    DrawParams params;
    params.viewport = lumo::LumoRectangle(0, 0, width, height);
    draw(&params);
}

int GuidedResultProgram::onDraw(DrawParams*) {
    if (!yyTexture || !source) return -1;
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    bindCoordinate("aPosition", 2, 4, kPlainQuadPositions);
    bindCoordinate("aTexCoordinate", 2, 4, kPlainQuadTexCoords);
    bindTexture2D("uY_YYTexture", static_cast<GLuint>(yyTexture->id), 1);
    bindTexture2D("uTexture", static_cast<GLuint>(source->id), 0);
    setUniform1i("uRadius", radius);
    setUniform1f("uDelta", delta);
    // Tap spacing follows the statistics texture, not the source, which may differ in size.
    setUniform1f("uTexPixelStepH", 1.0f / static_cast<float>(yyTexture->width));
    setUniform1f("uTexPixelStepV", 1.0f / static_cast<float>(yyTexture->height));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
