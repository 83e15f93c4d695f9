/*
 * Computes the guided filter's first statistics from a source texture. drawYAverage stores the
 * source, radius and delta in members and then draws; the radius picks the linked variant, and
 * onDraw returns -1 while no source is set.
 */
#include "glprograms/blur/GuidedYBlurProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/blur/PlainQuad.h"
#include "glprograms/shaders/ShaderTable.h"

#include <string>

// The radius is written into the source as a constant before linking, so each distinct radius
// needs its own program.
int GuidedYBlurProgram::linkVariant(int key) const {
    const std::string fragment = withConstant(getShader("shaders/guided/guided_y_yy_average.frag"), "uRadius", key);
    return createProgram(getShader("shaders/guided/guided.vertex"), fragment.c_str());
}

void GuidedYBlurProgram::drawYAverage(lumo::LumoTexture* texture, GuidedParams guided) {
    source = texture;
    radius = guided.radius;
    delta = guided.delta;
    DrawParams params;
    params.viewport = lumo::LumoRectangle(0, 0, texture->width, texture->height);
    draw(&params);
}

int GuidedYBlurProgram::onDraw(DrawParams*) {
    if (!source) return -1;
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    bindCoordinate("aPosition", 2, 4, kPlainQuadPositions);
    bindCoordinate("aTexCoordinate", 2, 4, kPlainQuadTexCoords);
    bindTexture2D("uTexture", static_cast<GLuint>(source->id), 0);
    setUniform1i("uRadius", radius);
    setUniform1f("uDelta", delta);
    // Steps are one source texel: a source 200 wide gives 0.005.
    setUniform1f("uTexPixelStepH", 1.0f / static_cast<float>(source->width));
    setUniform1f("uTexPixelStepV", 1.0f / static_cast<float>(source->height));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
