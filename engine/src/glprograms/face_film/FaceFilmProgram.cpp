/*
 * Combines the film with the camera picture inside the fragment shader, reading both as textures,
 * so the result doesn't depend on what the target already holds. variantKey reduces the blend type
 * to a key, and linkVariant turns a key into a program with the mode as a compile-time constant.
 * The two setters only store pointers, which onDraw binds along with the mesh.
 */
#include "glprograms/face_film/FaceFilmProgram.h"

#include <string>

#include "QuonBlendLibrary.h"
#include "gl/GLUtils.h"
#include "texture/LumoTexture.h"

namespace {

const char* const kFilmVertex = R"(#version 100
attribute vec4 a_Vertex;
attribute vec2 a_src_texCoord;
attribute vec2 a_dst_texCoord;
attribute float a_alpha;
uniform mat4 u_vex_matrix;
varying vec2 v_src_texCoord;
varying vec2 v_dst_texCoord;
varying float v_alpha;
void main() {
    gl_Position = u_vex_matrix * a_Vertex;
    v_src_texCoord = a_src_texCoord;
    v_dst_texCoord = a_dst_texCoord;
    v_alpha = a_alpha;
}
)";

// Follows the blend library, which opens with the precision statement.
const char* const kFilmFragmentMain = R"(
uniform sampler2D u_src_sampler;
uniform sampler2D u_dst_sampler;
uniform float u_alpha;
varying vec2 v_src_texCoord;
varying vec2 v_dst_texCoord;
varying float v_alpha;
void main() {
    vec4 blendColor = texture2D(u_src_sampler, v_src_texCoord);
    vec4 baseColor = texture2D(u_dst_sampler, v_dst_texCoord);
    gl_FragColor = quon_blend(baseColor, blendColor, QUON_BLEND_MODE);
}
)";

// The mode that stands for every mode the library does not know.
constexpr int kUnknownMode = 17;

}  // namespace

// Modes 0 to 16 are their own key. Anything else folds into 17, so 5 stays 5, while -1 and 40
// share one program instead of linking one each.
int FaceFilmProgram::variantKey() const {
    return blendType >= 0 && blendType < kUnknownMode ? blendType : kUnknownMode;
}

// GLSL wants #version first, so it leads the string. The library sits ahead of the main part
// because that part calls quon_blend and needs the precision statement for its floats. Key 3
// yields "#define QUON_BLEND_MODE 3".
int FaceFilmProgram::linkVariant(int key) const {
    const std::string fragment = "#version 100\n#define QUON_BLEND_MODE " + std::to_string(key) + "\n" +
                                 kQuonBlendLibrary + kFilmFragmentMain;
    return createProgram(kFilmVertex, fragment.c_str());
}

// texCoords holds two floats for each vertex of the coming draw, in the same order as its
// vertices.
void FaceFilmProgram::setSrcTexture(lumo::LumoTexture* texture, const float* texCoords) {
    srcTexture = texture;
    srcTexCoords = texCoords;
}

void FaceFilmProgram::setDstTexture(lumo::LumoTexture* texture, const float* texCoords) {
    dstTexture = texture;
    dstTexCoords = texCoords;
}

int FaceFilmProgram::onDraw(DrawParams* params) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    LUMO_GL_CHECK("onDraw");
    if (srcTexture) bindTexture2D("u_src_sampler", static_cast<GLuint>(srcTexture->id), 0);
    if (dstTexture) bindTexture2D("u_dst_sampler", static_cast<GLuint>(dstTexture->id), 1);
    LUMO_GL_CHECK("onDraw");
    bindCoordinate("a_Vertex", params->vertexSize, params->vertexCount, params->vertices);
    bindCoordinate("a_src_texCoord", 2, params->vertexCount, srcTexCoords);
    bindCoordinate("a_dst_texCoord", 2, params->vertexCount, dstTexCoords);
    if (params->alphas) bindCoordinate("a_alpha", 1, params->vertexCount, params->alphas);
    LUMO_GL_CHECK("onDraw");
    setUniform1f("u_alpha", params->alpha);
    setUniformMatrix4fv("u_vex_matrix", params->matrix ? params->matrix : kIdentityMatrix);
    LUMO_GL_CHECK("onDraw");
    // An index list draws separate triangles. Without one the vertices themselves form a strip, so
    // their order matters: four vertices give two triangles.
    if (params->useIndices && params->indices) {
        uploadIndices(params->indexCount, params->indices);
        glDrawElements(GL_TRIANGLES, params->indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, params->vertexCount);
    }
    LUMO_GL_CHECK("onDraw");
    // These end up off whatever they were before, so a caller that wants one on must enable it
    // again.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Back to GL's defaults: programs drawn later cull by the default winding, and bind their
    // textures on unit 0.
    glFrontFace(GL_CCW);
    glActiveTexture(GL_TEXTURE0);
    return 0;
}
