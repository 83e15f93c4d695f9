// Fixed skin mask of the frame at 0.6 of its size: a decision-tree classifier in Cb/Cr, spread by
// a wide 3x3 box (taps 6 texels apart) and a Gaussian blur of radius 1.
// Reads:     nothing but the frame.
// Publishes: the skin mask (data key 10000), a texture owned by the filter, stamped with the frame.
// Order 1000; no dependency. The frame is copied through unchanged.
#pragma once

#include <memory>

#include "filters/Filter.h"

class BoxFilterProgram;
class GaussianBlurProgram;
class SkinDetectionProgram;

namespace lumo {
namespace filter {

class SkinDetectFilter : public Filter {
public:
    SkinDetectFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~SkinDetectFilter() override;

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<SkinDetectionProgram> skinProgram;
    std::unique_ptr<GaussianBlurProgram> blurProgram;
    std::unique_ptr<BoxFilterProgram> boxProgram;
    LumoTexture textureA;
    LumoTexture textureB;
    float scale = 0.6f;
};

}  // namespace filter
}  // namespace lumo
