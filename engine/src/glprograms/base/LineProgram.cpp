/*
 * Draws a triangle mesh as a wireframe. setTriangleIndices turns triangles into line ends once,
 * and each onDraw uploads that list again with the current points, ignoring its DrawParams.
 */
#include "glprograms/base/LineProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"

void LineProgram::init() {
    programHandle = createProgram(getShader("shaders/line/line.vertex"), getShader("shaders/line/line.frag"));
}

void LineProgram::setTriangleIndices(const int* indices, int count) {
    if (!indices || count <= 0) return;
    // Leftover indices are dropped: 7 indices make 2 triangles, so 12 line indices.
    const int triangles = count / 3;
    lineIndices.clear();
    lineIndices.reserve(static_cast<size_t>(triangles) * 6);
    for (int t = 0; t < triangles; ++t) {
        const uint32_t a = static_cast<uint32_t>(indices[3 * t]);
        const uint32_t b = static_cast<uint32_t>(indices[3 * t + 1]);
        const uint32_t c = static_cast<uint32_t>(indices[3 * t + 2]);
        // Three edges as pairs: triangle 0, 1, 2 becomes 0-1, 1-2, 0-2. An edge shared by two
        // triangles is drawn twice.
        lineIndices.insert(lineIndices.end(), {a, b, b, c, a, c});
    }
    lineIndexCount = static_cast<int>(lineIndices.size());
}

int LineProgram::onDraw(DrawParams* /*params*/) {
    glDisable(GL_BLEND);
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    bindCoordinate("vPosition", 2, pointCount, points);
    glLineWidth(1.0f);
    uploadIndices(lineIndexCount, lineIndices.data());
    // The null pointer is an offset into the buffer uploadIndices has just bound.
    if (lineIndexCount > 0) glDrawElements(GL_LINES, lineIndexCount, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_BLEND);
    LUMO_GL_CHECK("");
    return 0;
}
