#include "glprograms/blur/GaussianBlurProgram.h"

#include "core/Log.h"
#include "gl/GLUtils.h"

GaussianBlurProgram::~GaussianBlurProgram() { deleteTexture(intermediateTexture); }

void GaussianBlurProgram::drawToFrameBuffer(DrawParams* params, GLuint frameBuffer) {
    params->frameBuffer = static_cast<int>(frameBuffer);
    draw(params);
}

int GaussianBlurProgram::onDraw(DrawParams* params) {
    if (!targetTexture || !params->textures) {
        LUMO_LOGE(lumo::LogTag_Filter, "GaussianBlurProgram::onDraw without %s", targetTexture ? "source" : "target");
        return -1;
    }
    if (intermediateTexture >= 0 &&
        (intermediateWidth != targetTexture->width || intermediateHeight != targetTexture->height)) {
        deleteTexture(intermediateTexture);
        intermediateTexture = -1;
    }
    if (intermediateTexture < 0) {
        intermediateTexture = static_cast<int>(create2DTexture(nullptr, targetTexture->width, targetTexture->height, GL_RGBA));
        intermediateWidth = targetTexture->width;
        intermediateHeight = targetTexture->height;
    }
    const GLuint frameBuffer = static_cast<GLuint>(params->frameBuffer);

    bind_fbo(static_cast<GLuint>(intermediateTexture), frameBuffer);
    // Both passes step by the target's texels, so a target smaller than the source is blurred
    // alike both ways (the vertical pass reads the source at the target's row spacing).
    setTexelSize(0.0f, static_cast<float>(targetTexture->height));
    GaussPassProgram::onDraw(params);

    bind_fbo(static_cast<GLuint>(targetTexture->id), frameBuffer);
    intermediateDescription = lumo::LumoTexture(intermediateTexture, intermediateWidth, intermediateHeight, 0);
    params->textures = &intermediateDescription;
    setTexelSize(static_cast<float>(intermediateWidth), 0.0f);
    GaussPassProgram::onDraw(params);
    return 0;
}
