/*
 * Stretches its input over the whole of the caller's texture, with the convert program when a
 * colour format other than 0 is set and with the plain full-frame program otherwise.
 */
#include "filters/convert/TextureTransformFilter.h"

#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/convert/TextureConvertFilter.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {
namespace filter {

void TextureTransformFilter::setColorFormat(int format) {
    // A rejected format leaves the earlier one in force.
    if (acceptColorFormat(mContext, format)) mColorFormat = format;
}

void TextureTransformFilter::onInit(FilterInitParams* /*params*/) {
    LUMO_GL_CHECK("");
    // Built whatever the current format is, because setColorFormat may pick a nonzero one later
    // and onRender uses the program without a null check.
    mConvertProgram = std::make_unique<TextureConvertProgram>();
    mConvertProgram->textureTarget = GL_TEXTURE_2D;
    mConvertProgram->init();
    LUMO_GL_CHECK("");
}

std::shared_ptr<LumoTexture> TextureTransformFilter::onRender(RenderParams* params) {
    LUMO_GL_CHECK("");
    bindRenderTarget(*params->output);
    DrawParams draw;
    draw.textures = params->input.get();
    draw.viewport.setFromTexture(*params->output);
    if (mColorFormat != 0) {
        LUMO_LOGI(LogTag_Render, "TextureTransformFilter::onRender draw texture to format:%d, %d", mColorFormat, 1);
        mConvertProgram->draw(&draw);
    } else {
        LUMO_LOGI(LogTag_Render, "TextureTransformFilter::onRender draw, scale texture to origin");
        mFullDrawProgram->draw(&draw);
    }
    return params->output;
}

}  // namespace filter
}  // namespace lumo
