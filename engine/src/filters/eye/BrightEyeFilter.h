// Brightens the eyes of the first face: the eye openings of the face mesh drawn as a mask at
// quarter size, feathered at half size in proportion to the eye's width, then BrightEyeProgram
// lifts the local contrast inside the mask by the intensity. Pixels outside the mask keep their
// colour exactly: the frame is copied and every pass drawn around the eyes alone, so the cost
// follows the face's size, not the frame's.
// Reads:     face landmarks (data key 10001): the first face scoring at least 5.0; without one
//            the frame passes unchanged.
// Publishes: nothing.
// Order 1000; depends on the face mesh filter (2086), which the manager creates with it.
#pragma once

#include <memory>

#include "filters/Filter.h"

class BrightEyeProgram;
class MaskFeatherProgram;
class MaskProgram;

namespace lumo {

class IBrightEyeFilterRef : public IFilterRef {};

namespace filter {

class BrightEyeFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<IBrightEyeFilterRef, BrightEyeFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
    };

    BrightEyeFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~BrightEyeFilter() override;

    FilterType getDependentFilterType() override { return FilterType_FaceMesh; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // Feather radius in half-size texels for an eye whose corners lie `cornerDistance` pixels
    // apart in a frame `frameWidth` wide: 30 x their share of the width, at most 15.
    static float featherRadius(float cornerDistance, float frameWidth);

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<MaskProgram> mMaskProgram;
    std::unique_ptr<MaskFeatherProgram> mFeatherProgram;
    std::unique_ptr<BrightEyeProgram> mBrightEyeProgram;
};

}  // namespace filter
}  // namespace lumo
