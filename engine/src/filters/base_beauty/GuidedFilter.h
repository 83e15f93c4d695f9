// Skin smoothing with a guided filter on luminance: box statistics of Y at quarter size, the
// smoothed picture at half size (and its high pass in the same pass where the GL draws into two
// targets at once), then the smoothing mix limited to the skin mask.
// Reads:     the skin mask (data key 10000) of this frame; without one the mix runs unmasked.
// Publishes: nothing.
// Order 1000; depends on the adaptive skin detection filter (3020), created with it and drawn
// before it.
#pragma once

#include <memory>

#include "filters/Filter.h"

class AverageProgram;
class FaceAdjustProgram;
class GuidedResultProgram;
class GuidedYBlurProgram;
class HighPassProgram;

namespace lumo {

class IGuidedFilterRef : public IFilterRef {};

namespace filter {

class GuidedFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<IGuidedFilterRef, GuidedFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
    };

    GuidedFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~GuidedFilter() override;
    FilterType getDependentFilterType() override { return FilterType_ColorCollectSkinDetect; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    // The guided smoothing of `input` into `smoothed`; true when its last pass drew the high pass
    // into `highPass` as well.
    bool smooth(LumoTexture* input, LumoTexture* smoothed, LumoTexture* highPass);

    std::unique_ptr<GuidedYBlurProgram> yyProgram;
    std::unique_ptr<GuidedResultProgram> resultProgram;
    std::unique_ptr<AverageProgram> averageProgram;
    std::unique_ptr<HighPassProgram> highPassProgram;
    std::unique_ptr<FaceAdjustProgram> adjustProgram;
};

}  // namespace filter
}  // namespace lumo
