#include "filters/segment_filter/BackgroundBlurFilter.h"

#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/GaussianBlurProgram.h"
#include "glprograms/virtual_background/BackgroundMixProgram.h"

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
    mixProgram = makeProgram<BackgroundMixProgram>();
}

std::shared_ptr<LumoTexture> BackgroundBlurFilter::onRender(RenderParams* params) {
    if (!blurProgram || !params->input || !params->output) return params->input;
    std::shared_ptr<LumoTexture> half = mContext->applyTexture(TextureSizeClass_Half);
    if (!half) return params->input;

    // layers[0] the frame, [1] its blurred copy.
    LumoTexture layers[2];
    layers[0].copyTextureInfo(*params->input);
    layers[1].copyTextureInfo(*half);
    DrawParams draw;
    draw.textures = layers;
    draw.textureCount = 1;
    draw.viewport = LumoRectangle(0, 0, half->width, half->height);
    blurProgram->setTargetTexture(half.get());
    blurProgram->setBlurRadius(mapIntensity(getIntensity(), 3.0f, 20.0f));
    blurProgram->drawToFrameBuffer(&draw, mFrameBuffer);

    // The blurred frame scaled up with the person over it, in one pass into the output.
    bindOutputTexture();
    LumoRectangle whole(0, 0, params->input->width, params->input->height);
    if (isOnlyShowBackground()) {
        FullDrawProgram::drawTextureInRect(mFullDrawProgram.get(), &layers[1], &whole, true);
    } else {
        draw.textures = layers;  // the blur left it at its intermediate texture
        draw.textureCount = 2;
        draw.viewport = whole;
        mixProgram->draw(&draw);
    }
    return params->output;
}

// The programs' GL objects go on the render thread, where destroy runs.
void BackgroundBlurFilter::onDestroy() {
    blurProgram.reset();
    mixProgram.reset();
}

}  // namespace filter
}  // namespace lumo
