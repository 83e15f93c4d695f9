/*
 * Draws a one-directional mean with a program chosen by radius and direction. drawAverage() stores
 * the texture, direction and radius first, because the draw it then starts reads them in
 * variantKey() to pick the program and in onDraw() to bind the source. A full box mean takes two
 * calls, one for each direction.
 */
#include "glprograms/blur/AverageProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/blur/PlainQuad.h"
#include "glprograms/shaders/ShaderTable.h"

#include <string>

// The lowest bit holds the direction and the rest the radius: radius 3 vertical gives 7, which
// linkVariant() splits into 7 / 2 = 3 and 7 % 2 = 1.
int AverageProgram::variantKey() const { return radius * 2 + (direction == kVertical ? 1 : 0); }

int AverageProgram::linkVariant(int key) const {
    const std::string fragment =
        withConstant(withConstant(getShader("shaders/average/average.frag"), "uRadius", key / 2), "hOrV", key % 2);
    return createProgram(getShader("shaders/average/average.vertex"), fragment.c_str());
}

void AverageProgram::drawAverage(lumo::LumoTexture* texture, int direction, int radius) {
    source = texture;
    this->direction = direction;
    this->radius = radius;
    DrawParams params;
    params.viewport = lumo::LumoRectangle(0, 0, texture->width, texture->height);
    draw(&params);
}

int AverageProgram::onDraw(DrawParams*) {
    // Reached with no source when draw() is called without drawAverage().
    if (!source) return -1;
    // Both triangles of the plain quad are clockwise. Culling is put back as it was found: left
    // on, it would drop the counter-clockwise standard quad of every later program.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    bindCoordinate("aPosition", 2, 4, kPlainQuadPositions);
    bindCoordinate("aTexCoordinate", 2, 4, kPlainQuadTexCoords);
    bindTexture2D("uTexture", static_cast<GLuint>(source->id), 0);
    setUniform1i("uRadius", radius);
    setUniform1f("uTexPixelStepH", 1.0f / static_cast<float>(source->width));
    setUniform1f("uTexPixelStepV", 1.0f / static_cast<float>(source->height));
    setUniform1i("hOrV", direction == kVertical ? 1 : 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
