/*
 * Turns the creation text into two flip flags at init, then draws each frame through the matrix
 * those flags select.
 */
#include "filters/convert/TextureFlipFilter.h"

#include <cstring>

#include "filters/convert/TextureConvertFilter.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {
namespace filter {

void TextureFlipFilter::onInit(FilterInitParams* params) {
    const char* text = params && params->initData ? params->initData->text : nullptr;
    mFlipX = false;
    mFlipY = false;
    // Without a text both flags stay false, as they do for a text that is no exact match, such as
    // "X" or "yx".
    if (!text) return;
    if (std::strcmp(text, "x") == 0) {
        mFlipX = true;
    } else if (std::strcmp(text, "y") == 0) {
        mFlipY = true;
    } else if (std::strcmp(text, "xy") == 0) {
        mFlipX = true;
        mFlipY = true;
    }
}

std::shared_ptr<LumoTexture> TextureFlipFilter::onRender(RenderParams* params) {
    // Hands the input itself on, so params->output stays undrawn.
    if (!mFlipX && !mFlipY) return params->input;
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.viewport.setFromTexture(mOutputTexture);
    draw.matrix = flipMatrix(mFlipX, mFlipY);
    if (mFullDrawProgram) mFullDrawProgram->draw(&draw);
    LUMO_GL_CHECK("");
    return params->output;
}

}  // namespace filter
}  // namespace lumo
