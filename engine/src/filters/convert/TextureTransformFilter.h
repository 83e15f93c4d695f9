// Draws the chain's result into the caller's texture at its size, back in the caller's format.
// Reads:     the chain's result (params.input).
// Publishes: nothing; writes params.output, the caller's texture.
// Order 10000 (always last); made by the engine as an internal filter.
#pragma once

#include <memory>

#include "filters/Filter.h"
#include "glprograms/convert/TextureConvertProgram.h"

namespace lumo {
namespace filter {

class TextureTransformFilter : public Filter {
public:
    TextureTransformFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

    void setEnable(bool) override { Filter::setEnable(true); }
    int getOrder() override { return 10000; }

    void setColorFormat(int format);
    int getColorFormat() const { return mColorFormat; }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override { mConvertProgram.reset(); }

private:
    int mColorFormat = 0;
    std::unique_ptr<TextureConvertProgram> mConvertProgram;
};

}  // namespace filter
}  // namespace lumo
