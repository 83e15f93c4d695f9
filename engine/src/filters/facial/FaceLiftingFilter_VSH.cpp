/*
 * Supplies the vertex-moving program to the shared mesh filter. onInit() takes its slimming pairs
 * from the face-shape warp's table, and drawMesh() sets the scale and the current points before
 * each draw.
 */
#include "filters/facial/FaceLiftingFilter_VSH.h"

#include "ai/face/FaceMeshTopology.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/facial/FaceLiftingProgram_VSH.h"

namespace lumo {
namespace filter {

namespace {
// At intensity 100 and a turn factor of 1 the base class passes exactly this value as the scale.
constexpr float kStrength = 0.15f;
}  // namespace

FaceLiftingFilter_VSH::FaceLiftingFilter_VSH(const std::shared_ptr<LumoContext>& context, FilterType type)
    : FaceLiftingMeshFilter(context, type, kStrength) {}

FaceLiftingFilter_VSH::~FaceLiftingFilter_VSH() = default;

void FaceLiftingFilter_VSH::onInit(FilterInitParams* /*params*/) {
    program = makeProgram<FaceLiftingProgram_VSH>();
    // The face-shape warp's records without their axis scales.
    const float* records = getFaceShapeWarpPoints();
    // Emptied first, so that a repeated onInit() does not append the pairs twice.
    slimmingRecords.clear();
    for (int i = 0; i < getFaceShapeWarpPointCount(); ++i) {
        // Each record is three floats with the indexes in the first two: i = 2 reads entries 6 and
        // 7 and leaves out 8.
        slimmingRecords.push_back(static_cast<int>(records[3 * i]));
        slimmingRecords.push_back(static_cast<int>(records[3 * i + 1]));
    }
    program->setFaceIndexes(slimmingRecords.data(), getFaceShapeWarpPointCount());
    program->setEyesIndexes(getEyeIndexes());
}

void FaceLiftingFilter_VSH::onDestroy() { program.reset(); }

void FaceLiftingFilter_VSH::drawMesh(float scale, const LandmarkCoordinates& coordinates, DrawParams* draw) {
    if (!program) return;
    program->setFaceLiftScale(scale);
    program->setFacePoints(&coordinates.texCoords[0][0]);
    program->draw(draw);
}

}  // namespace filter
}  // namespace lumo
