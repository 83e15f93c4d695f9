// Cheaper skin smoothing for the high-performance setting: a bilateral blur at half size, the
// blurred high pass of what it removed, then the smoothing mix; no skin mask.
// Reads:     nothing but the frame.
// Publishes: nothing.
// Order 1000; no dependency.
#pragma once

#include <memory>

#include "filters/Filter.h"

class BilateralBlurProgram;
class FaceAdjustProgram;
class GaussianBlurProgram;
class HighPassProgram;

namespace lumo {

class IBeautyFaceFilterWithBilateralBlurRef : public IFilterRef {};

namespace filter {

class BeautyFaceFilterWithBilateralBlur : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<IBeautyFaceFilterWithBilateralBlurRef, BeautyFaceFilterWithBilateralBlur> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
    };

    BeautyFaceFilterWithBilateralBlur(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~BeautyFaceFilterWithBilateralBlur() override;
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

protected:
    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    float scale = 0.5f;
    LumoTexture working[3];  // bilateral blur, high pass, blurred high pass
    std::unique_ptr<HighPassProgram> highPassProgram;
    std::unique_ptr<GaussianBlurProgram> blurProgram;
    std::unique_ptr<FaceAdjustProgram> adjustProgram;
    std::unique_ptr<BilateralBlurProgram> bilateralProgram;
};

}  // namespace filter
}  // namespace lumo
