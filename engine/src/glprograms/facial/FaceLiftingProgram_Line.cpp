/*
 * Rebuilds the line pairs on the CPU for each draw and uploads them for the mesh to use.
 * createDestLine copies each line's ends from the face points, passes the ends that aren't fixed
 * through moveBySlimming and measures the moved lines. onDraw then sends both sets and calls
 * drawFaceLiftingMesh. The viewport size has to be stored before distance is used, because it
 * corrects for the frame's shape.
 */
#include "glprograms/facial/FaceLiftingProgram_Line.h"

#include <algorithm>
#include <cmath>

#include "ai/face/FaceMeshTopology.h"
#include "core/Log.h"
#include "glprograms/facial/FaceLiftingMesh.h"
#include "glprograms/shaders/ShaderTable.h"
#include "gl/GLUtils.h"

using namespace lumo;

namespace {

constexpr int kFacePointCount = 468 + 22;
// Records 0-12 slim the left half and 13-25 the right half; the table's last record takes no part.
constexpr int kUsedRecords = 26;
constexpr int kLeftRecords = 13;

}  // namespace

void FaceLiftingProgram_Line::init() {
    programHandle = createProgram(getShader("shaders/facial/face_lifting_line.vsh"),
                                  getShader("shaders/facial/face_lifting_line.fsh"));
    if (programHandle <= 0) {
        LUMO_LOGE(LogTag_CreateFilter, "FaceLiftingProgram: init failed, shader complie failed, mProgramHandle:%d",
                  programHandle);
        return;
    }
    LUMO_LOGI(LogTag_CreateFilter, "FaceLiftingProgram: init succeed, mProgramHandle:%d", programHandle);
}

// count is in records of two ints each. A null list counts as empty, so nothing moves; the upper
// limit is applied in moveBySlimming.
void FaceLiftingProgram_Line::setFaceIndexes(const int* records, int count) {
    faceIndexes = records;
    faceIndexCount = records ? std::max(count, 0) : 0;
}

// An index outside 0 to 489 gives (0, 0) instead of a read past the array. facePoints itself must
// not be null, which createDestLine checks first.
const float* FaceLiftingProgram_Line::point(int index) const {
    static const float kNone[2] = {0.0f, 0.0f};
    return index >= 0 && index < kFacePointCount ? facePoints + 2 * index : kNone;
}

float FaceLiftingProgram_Line::distance(const float* p, const float* q) const {
    const float dx = q[0] - p[0], dy = q[1] - p[1];
    if (width <= 0 || height <= 0) return std::hypot(dx, dy);
    // On a 720 x 1280 frame a vertical 0.1 counts as 0.1 * 1280 / 720 = 0.178, so the slimming
    // radius is round in pixels.
    return height > width ? std::hypot(dx, dy * height / width) : std::hypot(dx * width / height, dy);
}

// The slimming displacement at `point`, record by record: within half the eye distance of a
// record's origin the point moves towards its target, by less the farther it is.
void FaceLiftingProgram_Line::moveBySlimming(float* moved) const {
    const float eyeDistance = distance(point(eyesIndexes[0]), point(eyesIndexes[1]));
    const float left = distance(point(93), point(4));
    const float right = distance(point(323), point(4));
    // Both values are divisors in the loop below, so coinciding points end the work here and leave
    // the point unmoved.
    if (eyeDistance <= 0 || left + right <= 0) return;
    const int records = std::min(faceIndexCount, kUsedRecords);
    for (int i = 0; i < records; ++i) {
        const int from = faceIndexes[2 * i], to = faceIndexes[2 * i + 1];
        if (from == 0 && to == 0) continue;
        // The side whose point lies farther from point 4 gets more: distances of 0.3 and 0.1 at
        // scale 0.3 give left records 0.225 and right records 0.075.
        const float weight = (i < kLeftRecords ? left : right) / (left + right) * faceLiftScale;
        const float* origin = point(from);
        const float* target = point(to);
        const float t = distance(moved, origin) / (eyeDistance * 0.5f);
        if (t >= 1.0f) continue;
        const float falloff = (1.0f - t) * (1.0f - t);
        // Each step changes the point the next record measures from, so the order of the records
        // matters. At half the radius t is 0.5 and the falloff 0.25; with weight 0.225 the point
        // shifts by 5.6% of the origin-to-target vector.
        moved[0] += falloff * weight * (target[0] - origin[0]);
        moved[1] += falloff * weight * (target[1] - origin[1]);
    }
}

void FaceLiftingProgram_Line::createDestLine(float viewportWidth, float viewportHeight) {
    width = viewportWidth;
    height = viewportHeight;
    if (!eyesIndexes) {
        LUMO_LOGI(LogTag_Render, "FaceLiftingProgram_Line::createDestLine, eye index is null");
        return;
    }
    if (!facePoints || !lineIndices) return;
    for (int line = 0; line < kLineCount; ++line) {
        for (int end = 0; end < 2; ++end) {
            const int index = lineIndices[2 * line + end];
            float* source = &srcLines[line][2 * end];
            float* dest = &destLines[line][2 * end];
            source[0] = dest[0] = point(index)[0];
            source[1] = dest[1] = point(index)[1];
            bool fixed = false;
            // An end on this list keeps its source position, so the line stays anchored there.
            for (int k = 0; k < getFaceLiftPointCount(); ++k) fixed = fixed || getFaceLiftPointIndexes()[k] == index;
            if (!fixed) moveBySlimming(dest);
        }
        destLineLength[line] =
            std::hypot(destLines[line][2] - destLines[line][0], destLines[line][3] - destLines[line][1]);
    }
}

int FaceLiftingProgram_Line::onDraw(DrawParams* params) {
    createDestLine(static_cast<float>(params->viewport.width), static_cast<float>(params->viewport.height));
    // Each line is four floats in a row, start then end, so four lines go up as eight vec2.
    setUniform2fv("srcLine", 2 * kLineCount, &srcLines[0][0]);
    setUniform2fv("destLine", 2 * kLineCount, &destLines[0][0]);
    setUniform1fv("destLineLength", kLineCount, destLineLength);
    drawFaceLiftingMesh(*this, params);
    return 0;
}
