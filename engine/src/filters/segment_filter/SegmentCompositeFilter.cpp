/*
 * Joins two textures in one draw, the frame and the person mask published in the context, giving a
 * frame that carries the mask in its alpha. Apart from its program the filter keeps nothing
 * between frames and fetches the mask afresh each time. Without a usable mask nothing is drawn.
 */
#include "filters/segment_filter/SegmentCompositeFilter.h"

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/virtual_background/ImageMixinProgram.h"

namespace lumo {
namespace filter {

SegmentCompositeFilter::SegmentCompositeFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {}

SegmentCompositeFilter::~SegmentCompositeFilter() = default;

// The segmentation filter is looked up on each call and not remembered, so removing or disabling
// it turns this one off without any notice.
bool SegmentCompositeFilter::isEnable() {
    if (!Filter::isEnable() || !mContext) return false;
    std::shared_ptr<FilterManager> manager = mContext->getFilterManager();
    std::shared_ptr<Filter> segment = manager ? manager->findByType(FilterType_Segment) : nullptr;
    return segment && segment->isEnable();
}

void SegmentCompositeFilter::onInit(FilterInitParams* /*params*/) {
    mixProgram = makeProgram<ImageMixinProgram>();
}

std::shared_ptr<LumoTexture> SegmentCompositeFilter::onRender(RenderParams* params) {
    // An item of another type under this key casts to null and is treated like an absent mask.
    auto mask = std::dynamic_pointer_cast<LumoTexture>(mContext->getOutputData(OutputDataKey_SegmentMask));
    if (!mask || mask->id <= 0 || !params->input) return params->input;
    LumoTexture textures[2];
    textures[0].copyTextureInfo(*params->input);
    textures[1].copyTextureInfo(*mask);
    DrawParams draw;
    draw.textures = textures;
    draw.textureCount = 2;
    draw.viewport = LumoRectangle(0, 0, params->input->width, params->input->height);
    mixProgram->draw(&draw);
    return params->output;
}

// The program's GL objects go on the render thread, where destroy runs.
void SegmentCompositeFilter::onDestroy() { mixProgram.reset(); }

}  // namespace filter
}  // namespace lumo
