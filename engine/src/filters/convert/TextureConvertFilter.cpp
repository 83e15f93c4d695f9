/*
 * Draws the input into the output texture, flipped as asked, with the convert program for colour
 * format 1 and the full-draw program otherwise. It then returns the texture drawn on the previous
 * call and keeps the new one for the next, so the picture leaves one frame late.
 */
#include "filters/convert/TextureConvertFilter.h"

#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "util/TimeUtil.h"

namespace lumo {
namespace filter {

namespace {
// Negates both x and y; the matrix after it negates x alone.
const float kFlipX[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kFlipXY[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

// With flipX set, y is negated too unless flipY is also set; flipY alone selects the identity.
const float* flipMatrix(bool flipX, bool flipY) {
    if (!flipX && !flipY) return nullptr;
    if (!flipX) return kIdentityMatrix;
    return flipY ? kFlipXY : kFlipX;
}

bool acceptColorFormat(const std::shared_ptr<LumoContext>& context, int format) {
    // The cast turns negatives into large values (-1 becomes 4294967295), so one comparison
    // accepts just 0 and 1.
    if (static_cast<unsigned>(format) <= 1u) return true;
    LUMO_LOGE(LogTag_Filter, "setColorFormat: unknow color format: %d", format);
    if (context) context->reportError(EngineError_UnsupportedColorFormat, FilterType_TextureConvert);
    return false;
}

IFilterRef* TextureConvertFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                               const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void TextureConvertFilter::setColorFormat(int format) {
    if (acceptColorFormat(mContext, format)) mColorFormat = format;
}

void TextureConvertFilter::onInit(FilterInitParams* /*params*/) {
    LUMO_GL_CHECK("");
    mConvertProgram = std::make_unique<TextureConvertProgram>();
    mConvertProgram->textureTarget = GL_TEXTURE_2D;
    mConvertProgram->init();
    mSampler = std::make_unique<SamplerObject>(GL_LINEAR);
    LUMO_GL_CHECK("");
}

std::shared_ptr<LumoTexture> TextureConvertFilter::onRender(RenderParams* params) {
    LUMO_GL_CHECK("");
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.viewport.setFromTexture(mOutputTexture);
    draw.matrix = flipMatrix(mFlipX, mFlipY);
    bindRenderTarget(*params->output);
    // Both programs read their one texture on unit 0.
    if (mSampler) mSampler->bind(0);
    if (mColorFormat == 1) {
        mConvertProgram->draw(&draw);
    } else {
        mFullDrawProgram->draw(&draw);
    }
    // A bound sampler overrides the texture's own filtering on that unit, so it must not stay for
    // later draws.
    if (mSampler) SamplerObject::unbind(0);
    LUMO_GL_CHECK("");

    // Has to be read before mKept is replaced: with A, B and C drawn in turn, the calls return A,
    // A, B.
    std::shared_ptr<LumoTexture> result = mKept ? mKept : params->output;
    mKept = params->output;
    // Numbered for the following frame, whose call returns it: drawn at seq 7, it carries 8.
    mKept->seq = params->seq + 1;
    mKept->timestamp = currentTimeMs();
    params->origin = mKept;
    return result;
}

void TextureConvertFilter::onDestroy() {
    mKept.reset();
    mSampler.reset();
    mConvertProgram.reset();
}

}  // namespace filter
}  // namespace lumo
