/*
 * Draws the input texture over the standard quad through a fragment shader that exchanges red and
 * blue.
 */
#include "glprograms/convert/TextureConvertProgram.h"

#include "gl/GLUtils.h"
#include "texture/LumoTexture.h"

namespace {
// The swizzle is its own inverse, so one shader serves both directions; alpha stays in place.
const char* const kSwapRedBlueFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 vTexCoord;\n"
    "uniform sampler2D uTexture;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(uTexture, vTexCoord).bgra;\n"
    "}\n";
}  // namespace

void TextureConvertProgram::init() { programHandle = createProgram(kDefaultVertexShader, kSwapRedBlueFragment); }

int TextureConvertProgram::onDraw(DrawParams* params) {
    glUseProgram(static_cast<GLuint>(programHandle));
    bindCoordinate("aPosition", 2, 4, kStandardQuadPositions);
    bindCoordinate("aTexCoordinate", 2, 4, kStandardQuadTexCoords);
    // A caller's matrix replaces the mirror matrix rather than being combined with it, so it must
    // supply any flip itself.
    setUniformMatrix4fv("uPMVMatrix", params->matrix ? params->matrix : kMirrorMatrix);
    if (params->textures) bindTexture("uTexture", static_cast<GLuint>(params->textures[0].id), textureTarget, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return 0;
}
