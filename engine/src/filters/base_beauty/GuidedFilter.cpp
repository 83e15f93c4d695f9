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

void GuidedFilter::smooth(LumoTexture* input, LumoTexture* smoothed) {
    std::shared_ptr<LumoTexture> a = mContext->applyTexture(TextureSizeClass_Quarter);
    std::shared_ptr<LumoTexture> b = mContext->applyTexture(TextureSizeClass_Quarter);
    if (!a || !b) return;
    // The input's own filtering does the downscale: setting filters on whatever texture happens to
    // be bound would change how others (the host's, pooled ones) are sampled afterwards.
    bindRenderTarget(*a);
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), input->id, a->width, a->height, true);
    bindRenderTarget(*b);
    yyProgram->drawYAverage(a.get(), kStatistics);
    bindRenderTarget(*a);
    averageProgram->drawAverage(b.get(), AverageProgram::kVertical, kStatistics.radius);
    bindRenderTarget(*smoothed);
    resultProgram->drawResult(a.get(), input, kResult, smoothed->width, smoothed->height);
}

std::shared_ptr<LumoTexture> GuidedFilter::onRender(RenderParams* params) {
    std::shared_ptr<LumoTexture> smoothed = mContext->applyTexture(TextureSizeClass_Half);
    std::shared_ptr<LumoTexture> highPass = mContext->applyTexture(TextureSizeClass_Half);
    if (!smoothed || !highPass) return params->input;
    glDisable(GL_BLEND);
    auto skin = std::dynamic_pointer_cast<LumoTexture>(mContext->getOutputData(OutputDataKey_SkinMask));

    LumoTexture textures[4];
    textures[0].copyTextureInfo(*params->input);
    smooth(&textures[0], smoothed.get());

    textures[1].copyTextureInfo(*smoothed);
    DrawParams draw;
    draw.textures = textures;
    draw.textureCount = 2;
    draw.viewport = LumoRectangle(0, 0, smoothed->width, smoothed->height);
    bindRenderTarget(*highPass);
    highPassProgram->draw(&draw);

    textures[2].copyTextureInfo(*highPass);
    if (skin) textures[3].copyTextureInfo(*skin);
    draw.textureCount = skin ? 4 : 3;
    draw.viewport = LumoRectangle(0, 0, mOutputTexture.width, mOutputTexture.height);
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
