// Sharpens the frame with a 3x3 Laplacian, rgb = 5 c - (up + down + left + right). The intensity
// sets how far the four neighbour taps lie from the centre, 0 texels at 0 (the frame unchanged,
// alpha 1) to one texel at 100 (the classic four-neighbour sharpen); default 50.
// Reads:     the chain's frame (params.input).
// Publishes: nothing.
// Order 1000; no dependency.
#pragma once

#include <memory>

#include "filters/Filter.h"

class BoxFilterProgram;

namespace lumo {

class ISharpenFilterRef : public IFilterRef {};

namespace filter {

class SharpenFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<ISharpenFilterRef, SharpenFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
    };

    SharpenFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~SharpenFilter() override;

    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // Row by row, top to bottom; it sums to 1, so the convolution keeps flat areas as they are.
    static const float kKernel[9];

protected:
    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<BoxFilterProgram> mProgram;
};

}  // namespace filter
}  // namespace lumo
