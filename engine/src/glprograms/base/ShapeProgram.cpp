/*
 * Draws one quad per call and leaves its placing to the viewport. drawPoint() and drawRect() store
 * type, position and colour in the members, then drawQuad() sets the rectangle as viewport and
 * starts the draw, in which onDraw() turns the members into uniforms. The members must therefore
 * be set before the draw starts.
 */
#include "glprograms/base/ShapeProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"

namespace {
const float kQuad[8] = {-1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f, 1.f};
// Both triangles share the edge 1-2 and run clockwise.
const uint32_t kQuadTriangles[6] = {0, 1, 2, 1, 3, 2};
const float kTransparent[4] = {0, 0, 0, 0};
}  // namespace

void ShapeProgram::init() {
    programHandle = createProgram(getShader("shaders/shape/shape.vertex"), getShader("shaders/shape/shape.frag"));
}

void ShapeProgram::drawPoint(const float* rgba, float x, float y, float width, float height) {
    type = Type_Fill;
    point[0] = x;
    point[1] = y;
    color = rgba;
    drawQuad(x, y, width, height);
}

void ShapeProgram::drawRect(const float* rgba, float x, float y, float width, float height, float border) {
    type = Type_Outline;
    point[0] = x;
    point[1] = y;
    color = rgba;
    this->border = border;
    drawQuad(x, y, width, height);
}

void ShapeProgram::drawQuad(float x, float y, float width, float height) {
    DrawParams params;
    params.vertexCount = 4;
    params.vertices = kQuad;
    params.vertexSize = 2;
    params.useIndices = true;
    params.indices = kQuadTriangles;
    params.indexCount = 6;
    // The casts drop fractions, so x = 10.7 starts at pixel 10, while v_point keeps 10.7.
    params.viewport = lumo::LumoRectangle(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                          static_cast<int>(height));
    draw(&params);
    color = nullptr;  // borrowed for this draw only
}

int ShapeProgram::onDraw(DrawParams* params) {
    glEnable(GL_BLEND);
    // The source is weighted by the alpha already in the target: where that is 0 the shape adds no
    // colour, though its own alpha still dims what is there.
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bindCoordinate("a_Vertex", params->vertexSize, params->vertexCount, params->vertices);
    setUniform1i("type", type);
    setUniform2f("v_point", point[0], point[1]);
    if (type == Type_Outline) {
        setUniform1f("w", static_cast<float>(params->viewport.width));
        setUniform1f("h", static_cast<float>(params->viewport.height));
        setUniform1f("border", border);
    } else if (type == Type_Circle) {
        setUniform1f("r", radius);
    }
    // Zero colour and alpha leave the target unchanged under this blend.
    const float* rgba = color ? color : kTransparent;
    setUniform4f("color", rgba[0], rgba[1], rgba[2], rgba[3]);
    uploadIndices(params->indexCount, params->indices);
    if (params->indexCount > 0 && params->indices) {
        glDrawElements(GL_TRIANGLES, params->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_BLEND);
    return 0;
}
