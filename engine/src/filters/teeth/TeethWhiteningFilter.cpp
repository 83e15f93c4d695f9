/*
 * Whitens the teeth of one face by running the base class's colour lookup through a soft mask of
 * the mouth opening. Each frame takes the published landmarks, draws the opening as a mask,
 * feathers and blurs it, copies the input to the output and applies the lookup over the mouth
 * alone. With no face, a closed mouth or no pooled texture to work in, the frame is only copied.
 * The order of the passes is fixed, since each reads what the one before it wrote.
 */
#include "filters/teeth/TeethWhiteningFilter.h"

#include <GLES3/gl3.h>

#include <cmath>

#include "ai/face/FaceResults.h"
#include "core/LumoContext.h"
#include "filters/lookup/LookupProgram.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/GaussianBlurProgram.h"
#include "glprograms/mask/MaskFeatherProgram.h"
#include "glprograms/mask/MaskProgram.h"
#include "glprograms/mask/MaskRegion.h"

namespace lumo {
namespace filter {

namespace {

// The inner lip contour, from the left mouth corner along the upper lip and back along the lower.
constexpr int kMouthPoints[12] = {78, 81, 82, 13, 312, 310, 308, 318, 317, 14, 87, 88};
// Ten triangles over positions in kMouthPoints that fill the opening.
constexpr uint32_t kMouthTriangles[30] = {0, 11, 1, 1, 11, 10, 1, 10, 2, 2, 10, 3, 3, 10, 9,
                                          3, 9,  8, 3, 8,  4, 4, 8,  5, 5, 8,  7, 5, 7,  6};
// The least share of the outer lip gap that the inner gap must reach for the mouth to count as
// open.
constexpr float kMinOpenRatio = 0.54f;
constexpr float kFeatherRadius = 20.0f;
constexpr int kTeethTableWidth = 64;
constexpr int kTeethTableSquaresPerLine = 4;

}  // namespace

TeethWhiteningFilter::TeethWhiteningFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : LookupFilter(context, type) {}

TeethWhiteningFilter::~TeethWhiteningFilter() = default;

// Compares two vertical gaps of the same face, so its size in the frame does not matter, and the
// absolute value makes the direction of y irrelevant. An inner gap of 12 pixels in an outer one of
// 20 gives 0.6, which is open; 10 in 20 gives 0.5, which is closed. A zero outer gap counts as
// closed and avoids the division.
bool TeethWhiteningFilter::isMouthOpen(const FaceLandmark& face) {
    const float outer = face.points[12][1] - face.points[15][1];
    if (outer == 0.0f) return false;
    return std::fabs((face.points[13][1] - face.points[14][1]) / outer) >= kMinOpenRatio;
}

void TeethWhiteningFilter::onInit(FilterInitParams* params) {
    LookupFilter::onInit(params);
    mMaskProgram = makeProgram<MaskProgram>();
    mMaskProgram->setColor(1.0f);
    mFeatherProgram = makeProgram<MaskFeatherProgram>();
    mBlurProgram = makeProgram<GaussianBlurProgram>();
}

// Draws into whatever target is bound. On the early exits of onRender that is the one bound on
// entry; after the mask passes, bindOutputTexture has to come first.
std::shared_ptr<LumoTexture> TeethWhiteningFilter::copyInput(RenderParams* params) {
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), params->input->id, mOutputTexture.width,
                                   mOutputTexture.height, true);
    return params->output;
}

std::shared_ptr<LumoTexture> TeethWhiteningFilter::onRender(RenderParams* params) {
    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    const FaceLandmark* face = firstEffectFace(result.get());
    if (!face || !isMouthOpen(*face)) return copyInput(params);

    std::shared_ptr<LumoTexture> mask = mContext->applyTexture(TextureSizeClass_Full);
    std::shared_ptr<LumoTexture> feathered = mContext->applyTexture(TextureSizeClass_Full);
    if (!mask || !feathered) return copyInput(params);

    const float width = static_cast<float>(params->input->width);
    const float height = static_cast<float>(params->input->height);
    float vertices[12][2];
    for (int i = 0; i < 12; ++i) {
        // Landmarks are in pixels and the mask is drawn in clip space: in a frame 720 wide, x =
        // 540 becomes 540 / 720 x 2 - 1 = 0.5.
        vertices[i][0] = face->points[kMouthPoints[i]][0] / width * 2.0f - 1.0f;
        vertices[i][1] = face->points[kMouthPoints[i]][1] / height * 2.0f - 1.0f;
    }
    // Only the mouth changes: the frame is copied and every pass drawn around the opening alone,
    // each over what the passes after it read (the blur reaches a few texels out, the feather
    // its radius in).
    const int w = mask->width, h = mask->height;
    const MaskRegion mouth = MaskRegion::aroundClipPoints(&vertices[0][0], 12).mirroredY();
    // The boxes are worked out backwards from the last pass. If the blur reached 4 texels, the
    // whitened box would lie 5 outside the mouth, and the feathered box another 4 outside that,
    // because the blur reads that far.
    const LumoRectangle whitened = mouth.texels(w, h, mBlurProgram->reach() + 1.0f);
    const LumoRectangle featherBox = grownBox(whitened, static_cast<float>(mBlurProgram->reach()), w, h);
    const LumoRectangle opening = mouth.texels(w, h, 1.0f);
    // The feather looks up to its radius around a texel, so the mask must be valid 20 + 1 texels
    // beyond the opening's box.
    const LumoRectangle maskBox = grownBox(opening, kFeatherRadius + 1.0f, w, h);
    // Blending left on would mix the mask passes with whatever the pooled textures held before.
    glDisable(GL_BLEND);

    // The mouth opening, white on black.
    bindRenderTarget(*mask);
    DrawParams maskDraw;
    maskDraw.vertexCount = 12;
    maskDraw.vertices = &vertices[0][0];
    maskDraw.vertexSize = 2;
    maskDraw.useIndices = true;
    maskDraw.indices = kMouthTriangles;
    maskDraw.indexCount = 30;
    maskDraw.viewport = LumoRectangle(0, 0, mOutputTexture.width, mOutputTexture.height);
    {
        // The scissor limits the clear as well as the draw. Outside the box the pooled texture
        // keeps old contents, which is why the box must cover all that the feather reads.
        ScopedScissor scissor(maskBox);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        mMaskProgram->draw(&maskDraw);
    }

    // A soft inner edge, then blurred in place so no step is left at the lips.
    bindRenderTarget(*feathered);
    DrawParams featherDraw;
    featherDraw.textures = mask.get();
    featherDraw.viewport = maskDraw.viewport;
    mFeatherProgram->setColors(1.0f, 0.0f);
    mFeatherProgram->setRadius(kFeatherRadius);
    featherInside(*mFeatherProgram, &featherDraw, opening, featherBox);
    LumoTexture featheredSource;
    featheredSource.copyTextureInfo(*feathered);
    DrawParams blurDraw;
    blurDraw.textures = &featheredSource;
    blurDraw.viewport = maskDraw.viewport;
    mBlurProgram->setTargetTexture(feathered.get());
    mBlurProgram->setRegion(&whitened);
    mBlurProgram->drawToFrameBuffer(&blurDraw, mFrameBuffer);
    // The program outlives this call, while the region is a local variable and the target a pooled
    // texture, so neither pointer may stay set.
    mBlurProgram->setRegion(nullptr);
    mBlurProgram->setTargetTexture(nullptr);

    bindOutputTexture();
    // The copy must come before the lookup, which is confined to the mouth: it supplies the rest
    // of the picture.
    copyInput(params);
    getProgram()->setLookupTextureLayout(kTeethTableWidth, kTeethTableSquaresPerLine);
    getProgram()->setSkinTexture(feathered.get());
    std::shared_ptr<LumoTexture> out;
    {
        // Keeps the lookup from touching the copied frame beyond the reach of the blurred mask.
        ScopedScissor scissor(whitened);
        out = LookupFilter::onRender(params);
    }
    getProgram()->setSkinTexture(nullptr);  // the pooled mask goes back after this frame
    return out;
}

void TeethWhiteningFilter::onDestroy() {
    LookupFilter::onDestroy();
    mMaskProgram.reset();
    mFeatherProgram.reset();
    mBlurProgram.reset();
}

}  // namespace filter
}  // namespace lumo
