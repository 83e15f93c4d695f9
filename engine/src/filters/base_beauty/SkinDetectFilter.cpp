/*
 * Passes the mask back and forth between two textures the filter owns: classified into A, boxed
 * into B, blurred back into A. What is published is a fresh descriptor of A on each frame, while
 * the texture behind it is reused. The blur helper draws through the filter's framebuffer, so the
 * output texture is bound again before the frame is copied.
 */
#include "filters/base_beauty/SkinDetectFilter.h"

#include "core/LumoContext.h"
#include "filters/base_beauty/SkinDetectionProgram.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/BoxFilterProgram.h"
#include "glprograms/blur/GaussianBlurProgram.h"

namespace lumo {
namespace filter {

namespace {

// Allocates storage without initial pixels; the caller must delete the texture.
LumoTexture makeTexture(int width, int height) {
    return LumoTexture(static_cast<int>(create2DTexture(nullptr, width, height, GL_RGBA)), width, height, 0);
}

}  // namespace

SkinDetectFilter::SkinDetectFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {}

SkinDetectFilter::~SkinDetectFilter() = default;

void SkinDetectFilter::onInit(FilterInitParams* params) {
    skinProgram = makeProgram<SkinDetectionProgram>();
    blurProgram = makeProgram<GaussianBlurProgram>();
    boxProgram = makeProgram<BoxFilterProgram>();
    boxProgram->setKernel(BoxFilterProgram::kAllOnes);
    boxProgram->setStepOffset(6.0f);
    // The fraction is cut off: a 720 x 1280 frame gives 432 x 768.
    const int width = static_cast<int>(params->width * scale), height = static_cast<int>(params->height * scale);
    textureA = makeTexture(width, height);
    textureB = makeTexture(width, height);
}

std::shared_ptr<LumoTexture> SkinDetectFilter::onRender(RenderParams* params) {
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.viewport = LumoRectangle(0, 0, static_cast<int>(input.width * scale), static_cast<int>(input.height * scale));

    bindRenderTarget(textureA);
    skinProgram->draw(&draw);

    bindRenderTarget(textureB);
    draw.textures = &textureA;
    boxProgram->draw(&draw);

    draw.textures = &textureB;
    // A is free to be the target again, as the box pass has finished reading it.
    blurProgram->setTargetTexture(&textureA);
    blurProgram->drawToFrameBuffer(&draw, mFrameBuffer);

    // Shares A's texture id, so its content lasts only until the next render overwrites it.
    auto mask = std::make_shared<LumoTexture>();
    mask->copyTextureInfo(textureA);
    mask->seq = params->seq;
    mContext->setOutputData(OutputDataKey_SkinMask, mask);

    bindOutputTexture();
    FullDrawProgram::drawTexture(mFullDrawProgram.get(), &input, true);
    return params->output;
}

void SkinDetectFilter::onDestroy() {
    // Withdrawn first, so that no other filter can fetch a mask whose texture is already deleted.
    mContext->removeOutputData(OutputDataKey_SkinMask);
    deleteTexture(textureA.id);
    deleteTexture(textureB.id);
    // Drops the ids just deleted, which GL may hand out again for other textures.
    textureA = LumoTexture();
    textureB = LumoTexture();
    skinProgram.reset();
    blurProgram.reset();
    boxProgram.reset();
}

}  // namespace filter
}  // namespace lumo
