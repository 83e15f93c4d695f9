#include "glprograms/base/TextureMeshProgram.h"

#include "ai/face/FaceMeshTopology.h"
#include "gl/GLUtils.h"

// Also the shader table's lip pass vertex shader, which draws over the face mesh the same way. An
// array, so that the table refers to it by address and is filled before any dynamic
// initialisation.
extern const char kTextureMeshVertex[];
const char kTextureMeshVertex[] = R"(#version 100
attribute vec4 a_Vertex;
attribute vec2 a_TexCoord;
attribute float a_alpha;
uniform mat4 u_vex_matrix;
varying vec2 v_texCoord;
varying float v_alpha;
void main() {
    gl_Position = u_vex_matrix * a_Vertex;
    v_texCoord = a_TexCoord;
    v_alpha = a_alpha;
}
)";

namespace {

// Only alpha is scaled: the mesh is drawn over the target with straight (not premultiplied)
// alpha blending.
const char* const kMeshFragment = R"(#version 100
precision mediump float;
uniform sampler2D u_sampler;
uniform float alpha;
varying vec2 v_texCoord;
varying float v_alpha;
void main() {
    vec4 color = texture2D(u_sampler, v_texCoord);
    gl_FragColor = vec4(color.rgb, color.a * alpha * v_alpha);
}
)";

const float kWholeTarget[8] = {-1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f, 1.f};
const float kRowsInPlace[8] = {0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 1.f, 1.f};
const float kRowsReversed[8] = {0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f, 0.f};

}  // namespace

void TextureMeshProgram::init() { programHandle = createProgram(kTextureMeshVertex, kMeshFragment); }

int TextureMeshProgram::onDraw(DrawParams* params) {
    if (blendEnabled) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (params->textures) bindTexture2D("u_sampler", static_cast<GLuint>(params->textures[0].id), 0);
    LUMO_GL_CHECK("");
    bindCoordinate("a_Vertex", params->vertexSize, params->vertexCount, params->vertices);
    bindCoordinate("a_TexCoord", params->texCoordSize, params->vertexCount, params->texCoords);
    if (params->alphas) {
        bindCoordinate("a_alpha", 1, params->vertexCount, params->alphas);
    } else {
        // A draw with per-vertex alphas leaves the array enabled in the vertex array object;
        // turn it off so the constant 1.0 applies.
        int location = getLocation("a_alpha", 0);
        if (location >= 0) {
            glDisableVertexAttribArray(static_cast<GLuint>(location));
            glVertexAttrib1f(static_cast<GLuint>(location), 1.0f);
        }
    }
    LUMO_GL_CHECK("");
    setUniform1f("alpha", params->alpha);
    setUniformMatrix4fv("u_vex_matrix", params->matrix ? params->matrix : kIdentityMatrix);
    if (params->useIndices) {
        uploadIndices(params->indexCount, params->indices);
        glDrawElements(GL_TRIANGLES, params->indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, params->vertexCount);
    }
    LUMO_GL_CHECK("");
    return 0;
}

void TextureMeshProgram::draw(const lumo::LumoTexture& texture, bool flipY, float alpha) {
    lumo::LumoTexture descriptor;
    descriptor.copyTextureInfo(texture);
    DrawParams params;
    params.vertexCount = 4;
    params.vertices = kWholeTarget;
    params.vertexSize = 2;
    params.texCoords = flipY ? kRowsReversed : kRowsInPlace;
    params.texCoordSize = 2;
    params.textures = &descriptor;
    params.viewport = lumo::LumoRectangle(0, 0, texture.width, texture.height);
    params.matrix = kIdentityMatrix;
    params.alpha = alpha;
    draw(&params);
    LUMO_GL_CHECK("");
}

void TextureMeshProgram::getExtendedMeshTriangleList(int* count, const int** indices) {
    if (count) *count = lumo::getExtendedMeshIndexCount();
    if (indices) *indices = lumo::getExtendedMeshTriangles();
}
