#include "filters/eye/BrightEyeFilter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/eye/BrightEyeProgram.h"
#include "glprograms/mask/MaskFeatherProgram.h"
#include "glprograms/mask/MaskProgram.h"
#include "glprograms/mask/MaskRegion.h"

namespace lumo {
namespace filter {

namespace {
// The two corners of one eye.
constexpr int kEyeOuterCorner = 33;
constexpr int kEyeInnerCorner = 133;
constexpr float kMaxFeatherRadius = 15.0f;
}  // namespace

BrightEyeFilter::BrightEyeFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {}

BrightEyeFilter::~BrightEyeFilter() = default;

IFilterRef* BrightEyeFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                          const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

float BrightEyeFilter::featherRadius(float cornerDistance, float frameWidth) {
    if (frameWidth <= 0.0f) return 0.0f;  // no ramp: the feather keeps the mask as it is
    return std::min(kMaxFeatherRadius, std::fabs(cornerDistance) / frameWidth * 30.0f);
}

void BrightEyeFilter::onInit(FilterInitParams* /*params*/) {
    mMaskProgram = makeProgram<MaskProgram>();
    mMaskProgram->setColor(1.0f);
    mFeatherProgram = makeProgram<MaskFeatherProgram>();
    mBrightEyeProgram = makeProgram<BrightEyeProgram>();
}

std::shared_ptr<LumoTexture> BrightEyeFilter::onRender(RenderParams* params) {
    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    const FaceLandmark* face = firstEffectFace(result.get());
    if (!face) return params->input;

    std::shared_ptr<LumoTexture> feathered = mContext->applyTexture(TextureSizeClass_Half);
    std::shared_ptr<LumoTexture> mask = mContext->applyTexture(TextureSizeClass_Quarter);
    if (!feathered || !mask) return params->input;

    const float width = static_cast<float>(mOutputTexture.width);
    const float height = static_cast<float>(mOutputTexture.height);
    float vertices[kFaceMeshPointCount][2];
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        vertices[i][0] = face->points[i][0] / width * 2.0f - 1.0f;
        vertices[i][1] = face->points[i][1] / height * 2.0f - 1.0f;
    }
    int eyeIndexCount = 0;
    const int* eyeTriangles = getEyeTriangles(&eyeIndexCount);
    const uint32_t* eyeIndices = reinterpret_cast<const uint32_t*>(eyeTriangles);
    // Only the eyes change: the frame is copied and every pass drawn around them alone. The
    // quarter-size mask reaches a quarter texel past the openings once sampled at half size, the
    // feathered mask a half texel more at full size; the feather ramps inwards.
    const MaskRegion eyes = MaskRegion::aroundClipPoints(&vertices[0][0], eyeIndices, eyeIndexCount).mirroredY();
    const LumoRectangle brightened =
        MaskRegion::ofTexels(eyes.texels(mask->width, mask->height, 2.0f), mask->width, mask->height)
            .texels(mOutputTexture.width, mOutputTexture.height, 2.0f * mOutputTexture.width / feathered->width);
    const LumoRectangle featherBox = MaskRegion::ofTexels(brightened, mOutputTexture.width, mOutputTexture.height)
                                         .texels(feathered->width, feathered->height, 2.0f);
    const LumoRectangle openings =
        eyes.texels(feathered->width, feathered->height, 1.0f + static_cast<float>(feathered->width) / mask->width);
    glDisable(GL_BLEND);

    // The eye openings, white on black, at quarter size (the clear is small; the feather reads
    // up to its radius around every texel it draws).
    bindRenderTarget(*mask);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawParams maskDraw;
    maskDraw.vertexCount = kFaceMeshPointCount;
    maskDraw.vertices = &vertices[0][0];
    maskDraw.vertexSize = 2;
    maskDraw.useIndices = true;
    maskDraw.indices = eyeIndices;
    maskDraw.indexCount = eyeIndexCount;
    maskDraw.viewport.setFromTexture(*mask);
    mMaskProgram->draw(&maskDraw);

    // Feathered at half size; the ramp grows with the eye.
    bindRenderTarget(*feathered);
    DrawParams featherDraw;
    featherDraw.textures = mask.get();
    featherDraw.viewport.setFromTexture(*feathered);
    mFeatherProgram->setColors(1.0f, 0.0f);
    mFeatherProgram->setRadius(featherRadius(face->points[kEyeOuterCorner][0] - face->points[kEyeInnerCorner][0],
                                             static_cast<float>(params->input->width)));
    featherInside(*mFeatherProgram, &featherDraw, openings, featherBox);
    mask.reset();

    bindOutputTexture();
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), input.id, mOutputTexture.width, mOutputTexture.height, true);
    DrawParams brightenDraw;
    brightenDraw.textures = &input;
    brightenDraw.viewport.setFromTexture(mOutputTexture);
    mBrightEyeProgram->setSize(mOutputTexture.width, mOutputTexture.height);
    mBrightEyeProgram->setIntensity(static_cast<float>(getIntensity()) / 100.0f);
    mBrightEyeProgram->setMaskTexture(static_cast<GLuint>(feathered->id));
    ScopedScissor scissor(brightened);
    mBrightEyeProgram->draw(&brightenDraw);
    return params->output;
}

void BrightEyeFilter::onDestroy() {
    mMaskProgram.reset();
    mFeatherProgram.reset();
    mBrightEyeProgram.reset();
}

}  // namespace filter
}  // namespace lumo
