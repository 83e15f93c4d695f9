/*
 * Issues the indexed draw for both lifting programs, which upload their own uniforms first and
 * then pass themselves in. The culling state is set here and returned to GL's defaults afterwards,
 * so neither caller has to handle it.
 */
#include "glprograms/facial/FaceLiftingMesh.h"

#include "gl/GLUtils.h"
#include "texture/LumoTexture.h"

void drawFaceLiftingMesh(GLProgram& program, DrawParams* params) {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    // Winding is judged after the vertex shader, on the transformed positions.
    glCullFace(GL_FRONT);
    program.bindCoordinate("aPosition", params->vertexSize, params->vertexCount, params->vertices);
    program.bindCoordinate("aTexCoordinate", params->texCoordSize, params->vertexCount, params->texCoords);
    program.setUniformMatrix4fv("uPMVMatrix", kMirrorMatrix);
    if (params->textures) program.bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    LUMO_GL_CHECK("drawFaceLiftingMesh uploads");
    program.uploadIndices(params->indexCount, params->indices);
    glDrawElements(GL_TRIANGLES, params->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    LUMO_GL_CHECK("drawFaceLiftingMesh");
}
