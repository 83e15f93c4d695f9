/*
 * Draws an indexed, textured mesh over the target with alpha blending, giving the shader the
 * viewport size and a running time. Blending and culling are switched on for this draw and off
 * again after it.
 */
#include "glprograms/light/MogicLightProgram.h"

#include <cmath>

#include "core/Log.h"
#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"
#include "util/TimeUtil.h"

void MogicLightProgram::init() {
    programHandle =
        createProgram(getShader("shaders/mogic_light/light.vertex"), getShader("shaders/mogic_light/light.frag"));
}

int MogicLightProgram::onDraw(DrawParams* params) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With a buffer bound, GL reads attribute and index pointers as offsets into it, so bindings
    // left by an earlier draw are cleared first.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glUseProgram(static_cast<GLuint>(programHandle));

    if (params->textures) bindTexture2D("u_sampler", static_cast<GLuint>(params->textures[0].id), 0);
    bindCoordinate("a_Vertex", params->vertexSize, params->vertexCount, params->vertices);
    bindCoordinate("a_TexCoord", params->texCoordSize, params->vertexCount, params->texCoords);
    bindCoordinate("a_alpha", 1, params->vertexCount, params->alphas);

    setUniform2f("resolution", static_cast<float>(params->viewport.width), static_cast<float>(params->viewport.height));
    // Seconds of wall-clock time, wrapped so that the shader's float keeps sub-frame resolution.
    const float time = static_cast<float>(std::fmod(lumo::currentTimeMs() / 1000.0, 1000.0));
    setUniform1f("time", time);
    LUMO_LOGI(lumo::LogTag_Filter, "MogicLightProgram time %5.2f", time);

    uploadIndices(params->indexCount, params->indices);
    if (params->indexCount > 0 && params->indices) {
        glDrawElements(GL_TRIANGLES, params->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
