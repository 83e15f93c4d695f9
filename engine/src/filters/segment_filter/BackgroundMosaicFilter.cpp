/*
 * Draws the background as mosaic cells in two passes: the input is smoothed into a pooled texture,
 * then a mosaic program draws that texture as cells into the output, and the person goes on top.
 * The shape is a choice of program, swapped by setMosaicType, while the cell size is set from the
 * intensity in each frame. The smoothing program is made in onInit and the mosaic program when
 * first needed; onDestroy frees both.
 */
#include "filters/segment_filter/BackgroundMosaicFilter.h"

#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/BoxFilterProgram.h"
#include "glprograms/mosaic/MosaicProgram.h"

namespace lumo {
namespace filter {

namespace {

// A 3x3 weighted average with taps 12 texels apart, so a cell's sample point stands for its
// surroundings rather than for one texel.
const float kSmoothingKernel[9] = {4, 6, 4, 6, 9, 6, 4, 6, 4};
constexpr float kSmoothingStep = 12.0f;

// The null for an unknown type is how setMosaicType learns that there is nothing to swap in.
std::unique_ptr<MosaicProgram> programFor(int type) {
    switch (type) {
        case MosaicType_Triangle: return makeProgram<TriangleMosaicProgram>();
        case MosaicType_Square: return makeProgram<MosaicProgram>();
        case MosaicType_Circle: return makeProgram<CircleMosaicProgram>();
        case MosaicType_Hexagon: return makeProgram<HexagonMosaicProgram>();
        default: return nullptr;
    }
}

}  // namespace

void BackgroundMosaicFilter::FilterRefImpl::setMosaicType(MosaicType type) {
    post([type](BackgroundMosaicFilter& filter) { filter.setMosaicType(type); });
}

BackgroundMosaicFilter::BackgroundMosaicFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : BackgroundBaseFilter(context, type) {}

BackgroundMosaicFilter::~BackgroundMosaicFilter() = default;

IFilterRef* BackgroundMosaicFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                                 const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void BackgroundMosaicFilter::onCreate(FilterInitData* /*initData*/) { setIntensity(50); }

void BackgroundMosaicFilter::onInit(FilterInitParams* /*params*/) {
    smoothingProgram = makeProgram<BoxFilterProgram>();
    // Neither step nor kernel depends on the intensity, so setting them once is enough.
    smoothingProgram->setStepOffset(kSmoothingStep);
    smoothingProgram->setKernel(kSmoothingKernel);
}

void BackgroundMosaicFilter::setMosaicType(int type) {
    // Repeating a type does not rebuild its program. Choosing the default square first therefore
    // makes nothing here and leaves that to onRender.
    if (type == mosaicType) return;
    // The old program goes only once a new one exists, so an unknown type leaves the current shape
    // drawing.
    if (std::unique_ptr<MosaicProgram> program = programFor(type)) mosaicProgram = std::move(program);
    mosaicType = type;
}

float BackgroundMosaicFilter::getMosaicSize() const { return mosaicProgram ? mosaicProgram->getMosaicSize() : 0.0f; }

std::shared_ptr<LumoTexture> BackgroundMosaicFilter::onRender(RenderParams* params) {
    if (!smoothingProgram || !params->input || !params->output) return params->input;
    // Covers the default square, and an unknown type set before any program was made.
    if (!mosaicProgram) mosaicProgram = makeProgram<MosaicProgram>();
    std::shared_ptr<LumoTexture> smoothed = mContext->applyTexture(TextureSizeClass_Full);
    if (!smoothed) return params->input;

    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.textureCount = 1;
    draw.viewport = LumoRectangle(0, 0, params->output->width, params->output->height);
    bindRenderTarget(*smoothed);
    smoothingProgram->draw(&draw);

    // An intensity of 50 gives 10 + 50 x 0.9 = 55, which for a hexagon becomes 55 / 1.5 = 36.7.
    float size = mapIntensity(getIntensity(), 10.0f, 100.0f);
    if (mosaicType == MosaicType_Hexagon) size /= 1.5f;
    mosaicProgram->setMosaicSize(size);
    // Composed in the output itself (a chain's output is never its input): the cells, the
    // person over them.
    draw.textures = smoothed.get();
    bindOutputTexture();
    mosaicProgram->draw(&draw);
    // Drawn from the original input and not from the smoothed copy, so the person stays sharp.
    if (!isOnlyShowBackground()) drawPersonOver(params->input.get(), draw.viewport);
    return params->output;
}

// The programs' GL objects go on the render thread, where destroy runs.
void BackgroundMosaicFilter::onDestroy() {
    smoothingProgram.reset();
    mosaicProgram.reset();
}

}  // namespace filter
}  // namespace lumo
