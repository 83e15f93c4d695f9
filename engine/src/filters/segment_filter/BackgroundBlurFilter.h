// Blurs the background and keeps the person sharp: the whole frame is blurred at half size and
// scaled back up, and the frame is put over it by its alpha.
// Reads:     the frame's alpha (the person), written by the segmentation composite (order 1001)
//            or the chroma key (order 1000); the face landmarks (10001) for hiding the person
//            when no face is found.
// Publishes: nothing.
// Order 1010. The intensity (default 50) sets the blur radius: 3 + intensity x 0.17 half-size
// pixels.
#pragma once

#include <memory>

#include "filters/segment_filter/BackgroundBaseFilter.h"

class GaussianBlurProgram;

namespace lumo {

class IBackgroundBlurFilterRef : public IFilterRef {};

namespace filter {

class BackgroundBlurFilter : public BackgroundBaseFilter {
public:
    class FilterRefImpl : public FilterRefImplBase<IBackgroundBlurFilterRef, BackgroundBlurFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
    };

    BackgroundBlurFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~BackgroundBlurFilter() override;

    int getOrder() override { return 1010; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

protected:
    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<GaussianBlurProgram> blurProgram;
};

}  // namespace filter
}  // namespace lumo
