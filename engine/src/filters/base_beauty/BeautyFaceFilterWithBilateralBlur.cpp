/*
 * Smooths skin in a chain of passes: a bilateral blur of the input, a high-pass of input and blur,
 * a Gaussian blur of that, and a final adjustment that combines input, bilateral blur and blurred
 * high-pass into the output. The intermediate results live in the working textures, which onInit
 * creates at the reduced scale and onDestroy deletes.
 */
#include "filters/base_beauty/BeautyFaceFilterWithBilateralBlur.h"

#include <GLES3/gl3.h>

#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/BilateralBlurProgram.h"
#include "glprograms/blur/FaceAdjustProgram.h"
#include "glprograms/blur/GaussianBlurProgram.h"
#include "glprograms/blur/HighPassProgram.h"

namespace lumo {
namespace filter {

BeautyFaceFilterWithBilateralBlur::BeautyFaceFilterWithBilateralBlur(const std::shared_ptr<LumoContext>& context,
                                                                     FilterType type)
    : Filter(context, type) {}

BeautyFaceFilterWithBilateralBlur::~BeautyFaceFilterWithBilateralBlur() = default;

IFilterRef* BeautyFaceFilterWithBilateralBlur::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                                            const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

// Runs at creation, so an intensity set before create is overwritten with 50.
void BeautyFaceFilterWithBilateralBlur::onCreate(FilterInitData* /*initData*/) { setIntensity(50); }

void BeautyFaceFilterWithBilateralBlur::onInit(FilterInitParams* params) {
    highPassProgram = makeProgram<HighPassProgram>();
    blurProgram = makeProgram<GaussianBlurProgram>();
    adjustProgram = makeProgram<FaceAdjustProgram>();
    bilateralProgram = makeProgram<BilateralBlurProgram>();
    // The cast drops the fraction: at a scale of 0.5, a width of 1081 would give 540.
    const int width = static_cast<int>(params->width * scale), height = static_cast<int>(params->height * scale);
    for (LumoTexture& texture : working) {
        texture = LumoTexture(static_cast<int>(create2DTexture(nullptr, width, height, GL_RGBA)), width, height, 0);
    }
}

// Needs both an input and an output. The passes share one texture array: each fills the next slot
// and raises textureCount to reveal it to the next program.
std::shared_ptr<LumoTexture> BeautyFaceFilterWithBilateralBlur::onRender(RenderParams* params) {
    LumoTexture textures[3];
    textures[0].copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = textures;
    draw.textureCount = 1;
    draw.viewport = LumoRectangle(0, 0, static_cast<int>(textures[0].width * scale),
                                  static_cast<int>(textures[0].height * scale));
    glDisable(GL_BLEND);

    bindRenderTarget(working[0]);
    bilateralProgram->setStepScale(3.0f);
    bilateralProgram->draw(&draw);

    textures[1] = working[0];
    draw.textureCount = 2;
    bindRenderTarget(working[1]);
    highPassProgram->draw(&draw);

    // A copy, so the Gaussian pass can read working[1] alone while draw keeps its list for the
    // last pass; the reduced viewport is carried over.
    DrawParams blur = draw;
    blur.textures = &working[1];
    blur.textureCount = 1;
    blurProgram->setTargetTexture(&working[2]);
    blurProgram->drawToFrameBuffer(&blur, mFrameBuffer);

    textures[2] = working[2];
    draw.textureCount = 3;
    // Back to full output size; the earlier passes drew at the reduced one.
    draw.viewport = LumoRectangle(0, 0, mOutputTexture.width, mOutputTexture.height);
    adjustProgram->setIntensity(static_cast<float>(getIntensity()) / 100.0f);
    // The earlier passes left the framebuffer on working textures, so the output attached by
    // render has to be bound again.
    bindOutputTexture();
    adjustProgram->draw(&draw);
    return params->output;
}

// Frees the GL objects here rather than in the destructor, which runs on whichever thread drops
// the last reference. Clearing each entry also drops its deleted texture id.
void BeautyFaceFilterWithBilateralBlur::onDestroy() {
    for (LumoTexture& texture : working) {
        deleteTexture(texture.id);
        texture = LumoTexture();
    }
    highPassProgram.reset();
    blurProgram.reset();
    adjustProgram.reset();
    bilateralProgram.reset();
}

}  // namespace filter
}  // namespace lumo
