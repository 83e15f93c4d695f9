// Base of the two face-lifting filters that draw the extended face mesh over a copy of the frame:
// FaceLiftingFilter_VSH (3011) moves the mesh's vertices, FaceLiftingFilter_Line (3012) warps its
// pixels along the jaw lines. Both slim by head-turn factor x intensity x their own strength.
// Reads:     face landmarks (data key 10001) for the head-turn factor, landmark coordinates
//            (10003) for the mesh.
// Publishes: nothing.
// Depends on the face mesh filter (2086).
#pragma once

#include "ai/face/model/FaceTypes.h"
#include "filters/Filter.h"

struct DrawParams;

namespace lumo {
namespace filter {

class FaceLiftingMeshFilter : public Filter {
public:
    FilterType getDependentFilterType() override { return FilterType_FaceMesh; }

protected:
    FaceLiftingMeshFilter(const std::shared_ptr<LumoContext>& context, FilterType type, float strength)
        : Filter(context, type), mStrength(strength) {}

    // Copies the frame into the output, then draws the mesh over it with drawMesh unless the
    // slimming scale is 0 (nothing would move). Without landmark coordinates the error is
    // reported (engine error 20, as the face-lifting type 3000) and the copy is the result.
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    // Sets the program up for `scale` and draws `draw` (the extended mesh over the input).
    virtual void drawMesh(float scale, const LandmarkCoordinates& coordinates, DrawParams* draw) = 0;

private:
    const float mStrength;
};

}  // namespace filter
}  // namespace lumo
