#include "filters/light/MogicLightFilter.h"

#include <algorithm>
#include <cmath>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/base/TextureMeshProgram.h"
#include "glprograms/light/MogicLightProgram.h"

namespace lumo {
namespace filter {

namespace {
// The face without the eye and mouth openings: the streaks never cover them.
constexpr int kFaceWithoutOpenings = 1;
}  // namespace

MogicLightFilter::MogicLightFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {}

MogicLightFilter::~MogicLightFilter() = default;

void MogicLightFilter::onInit(FilterInitParams* /*params*/) {
    mLightProgram = makeProgram<MogicLightProgram>();
    mCopyProgram = makeProgram<TextureMeshProgram>();
    for (int i = 0; i < kFaceMeshPointCount; ++i) mVertexAlphas[i] = isFaceOvalPoint(i) ? 0.0f : 1.0f;
    int count = 0;
    const int* triangles = getFaceMeshTriangles(&count, kFaceWithoutOpenings);
    mTriangles.assign(triangles, triangles + count);
}

std::shared_ptr<LumoTexture> MogicLightFilter::onRender(RenderParams* params) {
    mCopyProgram->setBlendEnable(false);
    mCopyProgram->draw(*params->input, false);

    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    if (!result || result->faceCount <= 0) return params->output;

    const float width = static_cast<float>(mOutputTexture.width);
    const float height = static_cast<float>(mOutputTexture.height);
    const FaceLandmark& face = result->faces[0];
    // Depth is scaled into the clip volume by the largest |z| of the face, so no triangle of the
    // mesh is clipped away whatever depth range the model gives.
    float depthScale = 0.0f;
    for (const auto& point : face.points) depthScale = std::max(depthScale, std::fabs(point[2]));
    if (depthScale == 0.0f) depthScale = 1.0f;
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        const float* point = face.points[i];
        mVertices[i][0] = 2.0f * point[0] / width - 1.0f;
        mVertices[i][1] = -(2.0f * point[1] / height - 1.0f);
        mVertices[i][2] = point[2] / depthScale;
        mTexCoords[i][0] = point[0] / width;
        mTexCoords[i][1] = 1.0f - point[1] / height;
    }

    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.vertexCount = kFaceMeshPointCount;
    draw.vertices = &mVertices[0][0];
    draw.vertexSize = 3;
    draw.texCoords = &mTexCoords[0][0];
    draw.texCoordSize = 2;
    draw.alphas = mVertexAlphas;
    draw.textures = &input;
    draw.useIndices = true;
    draw.indices = mTriangles.data();
    draw.indexCount = static_cast<int>(mTriangles.size());
    draw.viewport = LumoRectangle(0, 0, mOutputTexture.width, mOutputTexture.height);
    mLightProgram->draw(&draw);
    return params->output;
}

void MogicLightFilter::onDestroy() {
    // GL objects go here, on the render thread, not whenever the last reference drops.
    mLightProgram.reset();
    mCopyProgram.reset();
}

}  // namespace filter
}  // namespace lumo
