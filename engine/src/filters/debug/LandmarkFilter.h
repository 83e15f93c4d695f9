// Diagnostic overlay of the published face landmarks: every mesh point as a white 3 x 3 dot,
// the 22 extra outline points as red 6 x 6 dots and a white box of the face region's size, set
// 5 px (its border's width) left and down, for each face that scores at least 5.0, drawn over a
// copy of the frame.
// Reads:     face landmarks (data key 10001), this frame; without them the frame is copied.
// Publishes: nothing.
// Order 1000; depends on the face mesh filter (2086), which the manager creates with it.
#pragma once

#include <memory>

#include "filters/Filter.h"

class ShapeProgram;

namespace lumo {
namespace filter {

class LandmarkFilter : public Filter {
public:
    LandmarkFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~LandmarkFilter() override;

    FilterType getDependentFilterType() override { return FilterType_FaceMesh; }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<ShapeProgram> mShapeProgram;
};

}  // namespace filter
}  // namespace lumo
