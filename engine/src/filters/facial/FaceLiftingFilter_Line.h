// Slims the jaw of the first face along four jaw lines: their free ends move inwards by the
// face-slimming displacement and the picture follows by field morphing. An alternative to the
// slimming part of the face-shape warp, created only by its type code (3012).
// Reads:     face landmarks (data key 10001) and landmark coordinates (10003).
// Publishes: nothing.
// Order 1002; depends on the face mesh filter (2086).
#pragma once

#include <memory>

#include "filters/facial/FaceLiftingMeshFilter.h"

class FaceLiftingProgram_Line;

namespace lumo {
namespace filter {

class FaceLiftingFilter_Line : public FaceLiftingMeshFilter {
public:
    FaceLiftingFilter_Line(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~FaceLiftingFilter_Line() override;

    int getOrder() override { return 1002; }

protected:
    void onInit(FilterInitParams* params) override;
    void onDestroy() override;
    void drawMesh(float scale, const LandmarkCoordinates& coordinates, DrawParams* draw) override;

private:
    std::unique_ptr<FaceLiftingProgram_Line> program;
};

}  // namespace filter
}  // namespace lumo
