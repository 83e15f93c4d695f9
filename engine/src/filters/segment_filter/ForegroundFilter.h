// Marks the segmented person: copies the frame and lays a half-transparent red over the pixels
// whose alpha says they belong to her (alpha from about 0.4 up; full red from 0.5).
// Reads:     the frame's alpha, written by the segmentation composite (order 1001). No data item.
// Publishes: nothing.
// Order 1010. Made by type code (a sticker's configuration); the alpha is kept.
#pragma once

#include <memory>

#include "filters/Filter.h"

class ForegroundProgram;

namespace lumo {
namespace filter {

class ForegroundFilter : public Filter {
public:
    ForegroundFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~ForegroundFilter() override;

    int getOrder() override { return 1010; }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<ForegroundProgram> tintProgram;
};

}  // namespace filter
}  // namespace lumo
