/*
 * Runs the guided smoothing in smooth(), adds a high-pass draw when that did not already produce
 * one, and mixes everything at full size into the output texture. The mix takes its pictures by
 * position: input, smoothed, high pass, then the optional skin mask. Intermediate pictures come
 * from the context's pool on each frame, and only the programs are kept between frames.
 */
#include "filters/base_beauty/GuidedFilter.h"

#include <GLES3/gl3.h>

#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/AverageProgram.h"
#include "glprograms/blur/FaceAdjustProgram.h"
#include "glprograms/blur/GuidedResultProgram.h"
#include "glprograms/blur/GuidedYBlurProgram.h"
#include "glprograms/blur/HighPassProgram.h"

namespace lumo {
namespace filter {

namespace {
// Statistics over 5 x 5 quarter-size texels, a and b averaged over 7 of them.
constexpr GuidedParams kStatistics{2, 0.012f};
// A radius r spans 2r + 1 texels, so 3 gives 7.
constexpr GuidedParams kResult{3, 0.012f};
}  // namespace

GuidedFilter::GuidedFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

GuidedFilter::~GuidedFilter() = default;

IFilterRef* GuidedFilter::newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void GuidedFilter::onInit(FilterInitParams* /*params*/) {
    yyProgram = makeProgram<GuidedYBlurProgram>();
    resultProgram = makeProgram<GuidedResultProgram>();
    averageProgram = makeProgram<AverageProgram>();
    highPassProgram = makeProgram<HighPassProgram>();
    adjustProgram = makeProgram<FaceAdjustProgram>();
}

bool GuidedFilter::smooth(LumoTexture* input, LumoTexture* smoothed, LumoTexture* highPass) {
    // These two textures are swap buffers, not the coefficients of the same names: each pass reads
    // one and writes the other, and the final statistics end up in the first.
    std::shared_ptr<LumoTexture> a = mContext->applyTexture(TextureSizeClass_Quarter);
    std::shared_ptr<LumoTexture> b = mContext->applyTexture(TextureSizeClass_Quarter);
    if (!a || !b) return false;
    // The input's own filtering does the downscale: setting filters on whatever texture happens to
    // be bound would change how others (the host's, pooled ones) are sampled afterwards.
    bindRenderTarget(*a);
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), input->id, a->width, a->height, true);
    bindRenderTarget(*b);
    yyProgram->drawYAverage(a.get(), kStatistics);
    bindRenderTarget(*a);
    // Completes the averaging with the radius used in the pass before; the two radii must agree
    // for the box to be square.
    averageProgram->drawAverage(b.get(), AverageProgram::kVertical, kStatistics.radius);
    bindRenderTarget(*smoothed);
    // The high pass of the input against the result comes out of the same pass where the GL
    // draws into two targets at once: the pass would read the input again otherwise.
    const bool both = highPass->width == smoothed->width && highPass->height == smoothed->height &&
                      resultProgram->drawsHighPass(kResult.radius);
    // Targets of different sizes would be drawn only where they overlap, hence the size test
    // above.
    if (both) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, static_cast<GLuint>(highPass->id), 0);
        const GLenum targets[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, targets);
    }
    resultProgram->drawResult(a.get(), input, kResult, smoothed->width, smoothed->height, both);
    // Attachments and draw buffers belong to the framebuffer and outlive this pass. Left in place,
    // later passes through it could write into the high pass, or sample it while it is still
    // attached.
    if (both) {
        const GLenum target = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &target);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    }
    return both;
}

std::shared_ptr<LumoTexture> GuidedFilter::onRender(RenderParams* params) {
    std::shared_ptr<LumoTexture> smoothed = mContext->applyTexture(TextureSizeClass_Half);
    std::shared_ptr<LumoTexture> highPass = mContext->applyTexture(TextureSizeClass_Half);
    // Without its targets the filter hands the frame on unsmoothed.
    if (!smoothed || !highPass) return params->input;
    // Each pass must replace its target; blending would mix in what a pooled texture held before.
    glDisable(GL_BLEND);
    // Null when nothing is published under the key or the entry is not a texture.
    auto skin = std::dynamic_pointer_cast<LumoTexture>(mContext->getOutputData(OutputDataKey_SkinMask));

    LumoTexture textures[4];
    textures[0].copyTextureInfo(*params->input);
    textures[1].copyTextureInfo(*smoothed);
    DrawParams draw;
    draw.textures = textures;
    // The separate pass needs only the first two slots, input and smoothed, and draws at the size
    // of the half-size targets.
    if (!smooth(&textures[0], smoothed.get(), highPass.get())) {
        draw.textureCount = 2;
        draw.viewport = LumoRectangle(0, 0, smoothed->width, smoothed->height);
        bindRenderTarget(*highPass);
        highPassProgram->draw(&draw);
    }

    textures[2].copyTextureInfo(*highPass);
    if (skin) textures[3].copyTextureInfo(*skin);
    // The count tells the mix whether a mask is there, so it must not include an empty fourth
    // slot.
    draw.textureCount = skin ? 4 : 3;
    // Set again because the separate high pass may have left the half-size viewport.
    draw.viewport = LumoRectangle(0, 0, mOutputTexture.width, mOutputTexture.height);
    // An intensity of 60 becomes 0.6.
    adjustProgram->setIntensity(static_cast<float>(getIntensity()) / 100.0f);
    bindOutputTexture();
    adjustProgram->draw(&draw);
    return params->output;
}

void GuidedFilter::onDestroy() {
    yyProgram.reset();
    resultProgram.reset();
    averageProgram.reset();
    highPassProgram.reset();
    adjustProgram.reset();
}

}  // namespace filter
}  // namespace lumo
