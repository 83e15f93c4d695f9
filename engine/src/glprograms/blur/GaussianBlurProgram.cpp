#include "glprograms/blur/GaussianBlurProgram.h"

#include <algorithm>

#include "core/Log.h"
#include "gl/GLUtils.h"
#include "glprograms/mask/MaskRegion.h"

GaussianBlurProgram::~GaussianBlurProgram() { deleteTexture(intermediateTexture); }

void GaussianBlurProgram::drawToFrameBuffer(DrawParams* params, GLuint frameBuffer) {
    params->frameBuffer = static_cast<int>(frameBuffer);
    draw(params);
}

void GaussianBlurProgram::setRegion(const lumo::LumoRectangle* box) {
    hasRegion = box != nullptr;
    if (box) region = *box;
}

int GaussianBlurProgram::reach() const {
    // Taps go out to the larger of the sample radius and 4 (the weights kept), and a linear tap
    // between two texels reads the outer one too.
    return std::max(sampleRadiusFor(blurRadius), 4) + 1;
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
    // The first pass mirrors: it writes the region's rows upside down, as wide as the second
    // pass reads.
    const int w = targetTexture->width, h = targetTexture->height;
    const int left = std::max(0, region.x - reach()), right = std::min(w, region.x + region.width + reach());
    const lumo::LumoRectangle firstBox(left, h - region.y - region.height, right - left, region.height);
    {
        ScopedScissor scissor(hasRegion ? &firstBox : nullptr);
        GaussPassProgram::onDraw(params);
    }

    bind_fbo(static_cast<GLuint>(targetTexture->id), frameBuffer);
    intermediateDescription = lumo::LumoTexture(intermediateTexture, intermediateWidth, intermediateHeight, 0);
    params->textures = &intermediateDescription;
    setTexelSize(static_cast<float>(intermediateWidth), 0.0f);
    ScopedScissor scissor(hasRegion ? &region : nullptr);
    GaussPassProgram::onDraw(params);
    return 0;
}
