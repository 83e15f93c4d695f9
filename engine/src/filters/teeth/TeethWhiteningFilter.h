// Whitens the teeth of the first face while its mouth is open: the inner-lip polygon drawn as a
// mask, its edge feathered over 20 texels and blurred, then the teeth lookup table (64 x 64 of
// 4 x 4 squares: a 16-level cube) applied through that mask at the intensity. The table comes
// through the lookup filter's handle (the SDK sends the resource directories' teeth table). The
// frame is copied and every pass drawn around the mouth alone, so the cost follows the face.
// Reads:     face landmarks (data key 10001): the first face scoring at least 5.0. Without one, or
//            with the mouth closed, the frame is copied unchanged.
// Publishes: nothing.
// Order 1000; depends on the face mesh filter (2086), which the manager creates with it.
#pragma once

#include <memory>

#include "filters/lookup/LookupFilter.h"

class GaussianBlurProgram;
class MaskFeatherProgram;
class MaskProgram;

namespace lumo {

struct FaceLandmark;

namespace filter {

class TeethWhiteningFilter : public LookupFilter {
public:
    TeethWhiteningFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~TeethWhiteningFilter() override;

    int getOrder() override { return 1000; }
    FilterType getDependentFilterType() override { return FilterType_FaceMesh; }

    // Open when the inner lips stand at least 0.54 of the outer lip height apart (face points
    // 13, 14 against 12, 15); a face without lip height counts as closed.
    static bool isMouthOpen(const FaceLandmark& face);

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::shared_ptr<LumoTexture> copyInput(RenderParams* params);

    std::unique_ptr<MaskProgram> mMaskProgram;
    std::unique_ptr<MaskFeatherProgram> mFeatherProgram;
    std::unique_ptr<GaussianBlurProgram> mBlurProgram;
};

}  // namespace filter
}  // namespace lumo
