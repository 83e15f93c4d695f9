/*
 * Draws the caller's vertices in one flat grey, as an indexed mesh or as a single quad.
 */
#include "glprograms/mask/MaskProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"

void MaskProgram::init() { programHandle = createProgram(getShader("shaders/facial/object_mask.frag")); }

int MaskProgram::onDraw(DrawParams* params) {
    if (!params->vertices) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindCoordinate("aPosition", params->vertexSize, params->vertexCount, params->vertices);
    setUniform1f("uColor", colour);
    setUniformMatrix4fv("uPMVMatrix", kMirrorMatrix);
    if (params->useIndices) {
        if (params->indexCount <= 0 || !params->indices) return -1;
        uploadIndices(params->indexCount, params->indices);
        // The null pointer means offset 0 in the bound element buffer, so the indices have to be
        // uploaded first.
        glDrawElements(GL_TRIANGLES, params->indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
        // Without indices exactly four vertices are read, whatever vertexCount says.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    LUMO_GL_CHECK("onDraw");
    return 0;
}
