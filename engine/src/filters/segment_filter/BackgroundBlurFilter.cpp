/*
 * Draws a blurred half-size copy of the frame, scales it up into a full-size work texture, blends
 * the sharp person over it and copies the result to the output. The blur program exists between
 * onInit and onDestroy; without it, or without a pooled texture, the input is returned unchanged.
 */
#include "filters/segment_filter/BackgroundBlurFilter.h"

#include <GLES3/gl3.h>

#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/GaussianBlurProgram.h"

namespace lumo {
namespace filter {

BackgroundBlurFilter::BackgroundBlurFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : BackgroundBaseFilter(context, type) {}

BackgroundBlurFilter::~BackgroundBlurFilter() = default;

IFilterRef* BackgroundBlurFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                               const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void BackgroundBlurFilter::onCreate(FilterInitData* /*initData*/) { setIntensity(50); }

void BackgroundBlurFilter::onInit(FilterInitParams* /*params*/) {
    blurProgram = makeProgram<GaussianBlurProgram>();
}

std::shared_ptr<LumoTexture> BackgroundBlurFilter::onRender(RenderParams* params) {
    if (!blurProgram || !params->input || !params->output) return params->input;
    std::shared_ptr<LumoTexture> half = mContext->applyTexture(TextureSizeClass_Half);
    if (!half) return params->input;

    // The draw parameters point at this local copy, so it must outlive the drawToFrameBuffer call.
    LumoTexture frame;
    frame.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &frame;
    draw.textureCount = 1;
    draw.viewport = LumoRectangle(0, 0, half->width, half->height);
    blurProgram->setTargetTexture(half.get());
    // The default intensity of 50 gives a radius of 3 + 50 x 0.17 = 11.5.
    blurProgram->setBlurRadius(mapIntensity(getIntensity(), 3.0f, 20.0f));
    blurProgram->drawToFrameBuffer(&draw, mFrameBuffer);

    // The blurred frame scaled up, the person over it, then the whole into the output.
    std::shared_ptr<LumoTexture> work = mContext->applyTexture(TextureSizeClass_Full);
    // The output has not been touched yet, so giving up here still passes on a whole frame.
    if (!work) return params->input;
    bindRenderTarget(*work);
    LumoRectangle whole(0, 0, params->input->width, params->input->height);
    FullDrawProgram::drawTextureInRect(mFullDrawProgram.get(), half.get(), &whole, true);
    // Call this once per frame: each call advances the count of faceless frames, and a second one
    // would hide the person too early.
    if (!isOnlyShowBackground()) drawPersonOver(params->input.get(), whole);

    bindRenderTarget(*params->output);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    FullDrawProgram::drawTexture(mFullDrawProgram.get(), work.get(), true);
    return params->output;
}

// The program's GL objects go on the render thread, where destroy runs.
void BackgroundBlurFilter::onDestroy() {
    blurProgram.reset();
}

}  // namespace filter
}  // namespace lumo
