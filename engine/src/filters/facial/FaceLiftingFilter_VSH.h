// Slims the first face by moving the vertices of the extended face mesh towards the slimming
// targets and drawing the frame over the moved mesh. An alternative to the slimming part of the
// face-shape warp, created only by its type code (3011).
// Reads:     face landmarks (data key 10001) and landmark coordinates (10003).
// Publishes: nothing.
// Order 1000; depends on the face mesh filter (2086).
#pragma once

#include <memory>
#include <vector>

#include "filters/facial/FaceLiftingMeshFilter.h"

class FaceLiftingProgram_VSH;

namespace lumo {
namespace filter {

class FaceLiftingFilter_VSH : public FaceLiftingMeshFilter {
public:
    FaceLiftingFilter_VSH(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~FaceLiftingFilter_VSH() override;

protected:
    void onInit(FilterInitParams* params) override;
    void onDestroy() override;
    void drawMesh(float scale, const LandmarkCoordinates& coordinates, DrawParams* draw) override;

private:
    std::unique_ptr<FaceLiftingProgram_VSH> program;
    std::vector<int> slimmingRecords;  // (origin, target) pairs
};

}  // namespace filter
}  // namespace lumo
