/*
 * Supplies the line-based program to the shared mesh filter. The base class works out the strength
 * and fills the draw parameters; onInit() hands the program its fixed record and eye indexes, and
 * drawMesh() adds the scale, the points and the jaw lines before each draw.
 */
#include "filters/facial/FaceLiftingFilter_Line.h"

#include "ai/face/FaceMeshTopology.h"
#include "core/Log.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/facial/FaceLiftingProgram_Line.h"

namespace lumo {
namespace filter {

namespace {

// Slimming records of the jaw lines, (origin, target) point pairs: the left half, the chin, the
// right half.
const int kSlimmingRecords[] = {21,  226, 162, 226, 127, 226, 234, 226, 93,  226, 132, 142, 58,  142,
                                172, 142, 136, 142, 150, 16,  149, 11,  176, 0,   148, 0,   152, 18,
                                251, 446, 389, 446, 356, 446, 454, 446, 323, 446, 361, 371, 288, 371,
                                397, 371, 365, 371, 379, 16,  378, 11,  400, 0,   377, 0};
// Counts pairs, not ints: the table's 54 entries make 27 records.
constexpr int kSlimmingRecordCount = sizeof(kSlimmingRecords) / sizeof(kSlimmingRecords[0]) / 2;

// Half of the displacement at full intensity and a frontal face.
constexpr float kStrength = 0.5f;

}  // namespace

FaceLiftingFilter_Line::FaceLiftingFilter_Line(const std::shared_ptr<LumoContext>& context, FilterType type)
    : FaceLiftingMeshFilter(context, type, kStrength) {}

FaceLiftingFilter_Line::~FaceLiftingFilter_Line() = default;

void FaceLiftingFilter_Line::onInit(FilterInitParams* /*params*/) {
    LUMO_LOGI(LogTag_CreateFilter, "FaceLiftingFilter::onInit start");
    program = makeProgram<FaceLiftingProgram_Line>();
    // The count passed here is the number of (origin, target) pairs, so the table must keep an
    // even number of entries.
    program->setFaceIndexes(kSlimmingRecords, kSlimmingRecordCount);
    program->setEyesIndexes(getEyeIndexes());
    LUMO_LOGI(LogTag_CreateFilter, "FaceLiftingFilter::onInit end");
}

void FaceLiftingFilter_Line::onDestroy() { program.reset(); }

void FaceLiftingFilter_Line::drawMesh(float scale, const LandmarkCoordinates& coordinates, DrawParams* draw) {
    // The program exists only between onInit() and onDestroy(); outside that time the output keeps
    // what the base class drew.
    if (!program) return;
    program->setFaceLiftScale(scale);
    program->setFacePoints(&coordinates.texCoords[0][0]);
    program->setLineIndices(getJawLineIndexes());
    program->draw(draw);
}

}  // namespace filter
}  // namespace lumo
