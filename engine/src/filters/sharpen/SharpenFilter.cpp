/*
 * Runs one convolution per frame with a fixed kernel, set in onInit, while the tap distance
 * follows the intensity and is set before each draw.
 */
#include "filters/sharpen/SharpenFilter.h"

#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/BoxFilterProgram.h"

namespace lumo {
namespace filter {

const float SharpenFilter::kKernel[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};

SharpenFilter::SharpenFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

SharpenFilter::~SharpenFilter() = default;

IFilterRef* SharpenFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                        const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void SharpenFilter::onCreate(FilterInitData* /*initData*/) { setIntensity(50); }

void SharpenFilter::onInit(FilterInitParams* /*params*/) {
    mProgram = makeProgram<BoxFilterProgram>();
    mProgram->setKernel(kKernel);
}

std::shared_ptr<LumoTexture> SharpenFilter::onRender(RenderParams* params) {
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.viewport.setFromTexture(input);
    // At an intensity of 50 the taps lie half a texel out. At 0 they all fall on the centre, and 5
    // c - 4 c leaves c.
    mProgram->setStepOffset(mapIntensity(getIntensity(), 0.0f, 100.0f) / 100.0f);
    mProgram->draw(&draw);
    return params->output;
}

void SharpenFilter::onDestroy() { mProgram.reset(); }

}  // namespace filter
}  // namespace lumo
