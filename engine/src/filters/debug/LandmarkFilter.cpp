#include "filters/debug/LandmarkFilter.h"

#include "ai/face/FaceResults.h"
#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/base/ShapeProgram.h"

namespace lumo {
namespace filter {

namespace {
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kMeshDot = 3;
constexpr float kExtraDot = 6;
constexpr float kRegionBorder = 5;
}  // namespace

LandmarkFilter::LandmarkFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

LandmarkFilter::~LandmarkFilter() = default;

void LandmarkFilter::onInit(FilterInitParams* /*params*/) { mShapeProgram = makeProgram<ShapeProgram>(); }

std::shared_ptr<LumoTexture> LandmarkFilter::onRender(RenderParams* params) {
    const float height = static_cast<float>(mHeight);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), params->input->id, mWidth, mHeight, true);

    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    if (!result) return params->output;

    // Face points are pixels with y up from the bottom row: window row = height - y.
    const float inputHeight = static_cast<float>(params->input->height);
    for (int f = 0; f < result->faceCount && f < kMaxFaceCount; ++f) {
        const FaceLandmark& face = result->faces[f];
        if (face.score < kEffectFaceMinScore) continue;
        for (const auto& point : face.points) {
            mShapeProgram->drawPoint(kWhite, point[0] - 1, height - point[1] - 1, kMeshDot, kMeshDot);
        }
        for (const auto& point : face.extraPoints) {
            mShapeProgram->drawPoint(kRed, point[0] - 3, height - point[1] - 3, kExtraDot, kExtraDot);
        }
        // The region's size, set off by the border's width to the left and down: its left and
        // bottom borders lie just outside the region, its right and top ones just inside.
        const FaceRegion& region = face.region;
        const float left = static_cast<float>(region.centerX - region.width / 2) - kRegionBorder;
        const float bottom = static_cast<float>(inputHeight - region.centerY - region.height / 2) - kRegionBorder;
        mShapeProgram->drawRect(kWhite, left, bottom, static_cast<float>(region.width),
                                static_cast<float>(region.height), kRegionBorder);
    }
    return params->output;
}

void LandmarkFilter::onDestroy() { mShapeProgram.reset(); }

}  // namespace filter
}  // namespace lumo
