// Writes the person mask into the frame's alpha, so that the background filters after it can
// blend the frame over their background.
// Reads:     the person mask (data key 10005), whatever frame it was stamped with.
// Publishes: nothing; its output is the input's colour with the mask as alpha. Without a mask the
//            input passes through unchanged.
// Order 1001; depends on the segmentation filter (2010) without creating it, and counts as
// enabled only while that filter exists and is enabled.
#pragma once

#include <memory>

#include "core/EngineError.h"
#include "filters/Filter.h"

class ImageMixinProgram;

namespace lumo {
namespace filter {

class SegmentCompositeFilter : public Filter {
public:
    SegmentCompositeFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~SegmentCompositeFilter() override;

    bool isEnable() override;
    int getOrder() override { return 1001; }
    FilterType getDependentFilterType() override { return FilterType_Segment; }
    bool isAutoCreateDependentFilter() override { return false; }
    int getDependentDataKey() override { return OutputDataKey_SegmentMask; }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<ImageMixinProgram> mixProgram;
};

}  // namespace filter
}  // namespace lumo
