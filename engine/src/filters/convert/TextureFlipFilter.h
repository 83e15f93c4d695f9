// Mirrors the frame on the axes named by its creation text: "x", "y" or "xy".
// Reads:     the chain's frame (params.input).
// Publishes: nothing.
// Order 0: made on demand (type 1012), it runs right after the convert filter. With any other
//          text, or none, it flips nothing and reports itself disabled, so the chain skips it.
#pragma once

#include "filters/Filter.h"

namespace lumo {
namespace filter {

class TextureFlipFilter : public Filter {
public:
    TextureFlipFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

    bool isEnable() override { return Filter::isEnable() && (mFlipX || mFlipY); }
    int getOrder() override { return 0; }

    bool getFlipX() const { return mFlipX; }
    bool getFlipY() const { return mFlipY; }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;

private:
    bool mFlipX = false;
    bool mFlipY = false;
};

}  // namespace filter
}  // namespace lumo
