/*
 * Draws one texture across a viewport. The static helpers fill a DrawParams on the stack and pass
 * it to GLProgram::draw, which sets the viewport and comes back to onDraw for the geometry and
 * texture. Output lands in the frame buffer the caller has bound.
 */
#include "glprograms/base/FullDrawProgram.h"

#include "gl/GLUtils.h"

namespace {
const char* const kFullDrawFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 vTexCoord;\n"
    "uniform sampler2D uTexture;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(uTexture, vTexCoord);\n"
    "}\n";
}  // namespace

void FullDrawProgram::init() { programHandle = createProgram(kDefaultVertexShader, kFullDrawFragment); }

// Missing fields fall back separately: the standard quad, its coordinates and the mirror matrix,
// so empty geometry gives a straight copy.
int FullDrawProgram::onDraw(DrawParams* params) {
    LUMO_GL_CHECK("");
    glUseProgram(static_cast<GLuint>(programHandle));
    if (params->vertices) {
        bindCoordinate("aPosition", params->vertexSize, params->vertexCount, params->vertices);
    } else {
        bindCoordinate("aPosition", 2, 4, kStandardQuadPositions);
    }
    if (params->texCoords) {
        // Shares vertexCount with the positions, so coordinates given without vertices still need
        // that count set.
        bindCoordinate("aTexCoordinate", params->texCoordSize, params->vertexCount, params->texCoords);
    } else {
        bindCoordinate("aTexCoordinate", 2, 4, kStandardQuadTexCoords);
    }
    setUniformMatrix4fv("uPMVMatrix", params->matrix ? params->matrix : kMirrorMatrix);
    if (params->textures) bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    // The count is fixed, so caller geometry must supply four vertices in strip order.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("");
    return 0;
}

// Wraps the bare id because DrawParams carries textures by pointer; the wrapper lives until draw
// returns.
void FullDrawProgram::drawTextureId(GLProgram* program, int textureId, int width, int height, bool flipY) {
    lumo::LumoTexture texture(textureId, width, height, 0);
    DrawParams params;
    params.textures = &texture;
    params.viewport = lumo::LumoRectangle(0, 0, width, height);
    params.matrix = flipY ? kMirrorMatrix : kIdentityMatrix;
    program->draw(&params);
}

void FullDrawProgram::drawTexture(GLProgram* program, lumo::LumoTexture* texture, bool flipY) {
    DrawParams params;
    params.textures = texture;
    params.viewport = lumo::LumoRectangle(0, 0, texture->width, texture->height);
    params.matrix = flipY ? kMirrorMatrix : kIdentityMatrix;
    program->draw(&params);
}

// Scales the whole texture into `viewport`, given in target pixels. Neither pointer may be null.
void FullDrawProgram::drawTextureInRect(GLProgram* program, lumo::LumoTexture* texture, lumo::LumoRectangle* viewport,
                                        bool flipY) {
    DrawParams params;
    params.textures = texture;
    params.viewport = *viewport;
    params.matrix = flipY ? kMirrorMatrix : kIdentityMatrix;
    program->draw(&params);
}

void FullDrawProgram::drawTextureWithMatrix(GLProgram* program, int textureId, int width, int height,
                                            const float* matrix) {
    lumo::LumoTexture texture(textureId, width, height, 0);
    DrawParams params;
    params.textures = &texture;
    params.viewport = lumo::LumoRectangle(0, 0, width, height);
    // A null matrix is replaced by the mirror matrix when the program is a FullDrawProgram.
    params.matrix = matrix;
    program->draw(&params);
}
