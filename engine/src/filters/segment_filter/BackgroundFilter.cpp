/*
 * Each background, whether from a path, a pixel buffer or a borrowed texture, becomes a texture
 * the filter owns. All three routes end in setBackground, which frees the old one and fits the new
 * one once, at set time. onRender then draws that finished texture, puts the person over it and
 * copies the result to the output. The clip type and the inner size are read while fitting, so
 * both must be in place before a background is set. A foreground rectangle, if set, decides where
 * the person lands, is published in the context and also shifts the frame's landmark coordinates.
 */
#include "filters/segment_filter/BackgroundFilter.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <string>

#include "ai/face/model/FaceTypes.h"
#include "core/ColorFormat.h"
#include "core/EngineError.h"
#include "core/ImageBuffer.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "gl/SamplerObject.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {
namespace filter {

// The ref methods do not touch the filter directly: each posts a call to the filter's method of
// the same name, which belongs on the render thread because it may make or delete GL objects.
void BackgroundFilter::FilterRefImpl::setBackgroundTexture(LumoTexture* texture) {
    post([texture](BackgroundFilter& filter) { filter.setBackgroundTexture(texture); });
}

void BackgroundFilter::FilterRefImpl::setBackgroundImage(ImageBuffer* image) {
    post([image](BackgroundFilter& filter) { filter.setBackgroundImage(image); });
}

void BackgroundFilter::FilterRefImpl::setBackgroundPath(const char* path) {
    post([path](BackgroundFilter& filter) { filter.setBackgroundPath(path); });
}

void BackgroundFilter::FilterRefImpl::setBackgroundClipType(BackgroundClipType type) {
    post([type](BackgroundFilter& filter) { filter.setBackgroundClipType(type); });
}

void BackgroundFilter::FilterRefImpl::setForegroundPosition(LumoRectangle* rect) {
    post([rect](BackgroundFilter& filter) { filter.setForegroundPosition(rect); });
}

BackgroundFilter::BackgroundFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : BackgroundBaseFilter(context, type) {}

BackgroundFilter::~BackgroundFilter() { foregroundRect.reset(); }

IFilterRef* BackgroundFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                           const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void BackgroundFilter::setEnable(bool enable) {
    Filter::setEnable(enable);
    // A rectangle left behind would tell its readers that the person is still being moved.
    if (!enable && mContext) mContext->removeOutputData(OutputDataKey_ForegroundRect);
}

void BackgroundFilter::onInit(FilterInitParams* params) {
    // With no text the filter starts without a background, and onRender hands its input back until
    // one is set.
    if (params->initData && params->initData->text) setBackgroundPath(params->initData->text);
}

void BackgroundFilter::setBackgroundPath(const char* path) {
    LUMO_LOGI(LogTag_Filter, "BackgroundFilter::setBackgroundPath imagePath=%s", path ? path : "");
    IFileIO* fileIO = mContext->getFileIO();
    // A null or empty path, a file that does not exist and an absent file reader all end in the
    // same error, before the current background is touched, so the old picture stays.
    if (!path || !*path || !fileIO || !fileIO->isFileExist(path)) {
        LUMO_LOGE(LogTag_Filter, "BackgroundFilter::setBackgroundPath imagePath is empty.");
        mContext->reportError(EngineError_BackgroundPathEmpty, FilterType_Background);
        return;
    }
    // The local object only carries the id: ownership of the GL texture goes to setBackground,
    // which keeps it or deletes it.
    LumoTexture texture{std::string(path)};
    if (texture.id <= 0) {
        LUMO_LOGE(LogTag_Filter, "BackgroundFilter::setBackgroundPath create texture from imagePath fail.");
        mContext->reportError(EngineError_BackgroundTextureFailed, FilterType_Background);
        return;
    }
    setBackground(&texture);
}

void BackgroundFilter::setBackgroundTexture(LumoTexture* texture) {
    LUMO_LOGI(LogTag_Filter, "BackgroundFilter::setBackgroundTexture texID=%d", texture ? texture->id : 0);
    // The program is checked too, because the copy is made by drawing. A refusal here leaves the
    // present background in place and reports no error.
    if (!texture || texture->id <= 0 || texture->width <= 0 || texture->height <= 0 || !mFullDrawProgram) return;
    // A name the host has deleted meanwhile (a texture kept for a later environment) would copy
    // as black.
    if (!glIsTexture(static_cast<GLuint>(texture->id))) {
        LUMO_LOGE(LogTag_Filter, "BackgroundFilter::setBackgroundTexture refused: texID=%d is no texture",
                  texture->id);
        return;
    }
    // The caller's texture is borrowed: the background is a copy of it.
    LumoTexture copy(texture->width, texture->height);
    // Attaching the copy to the context's framebuffer makes the draw below write into it.
    bind_fbo(static_cast<GLuint>(copy.id), static_cast<GLuint>(mContext->getFbo()));
    SamplerObject sampler(GL_LINEAR);  // the host's texture parameters neither matter nor change
    sampler.bind(0);
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), texture->id, texture->width, texture->height, true);
    // A sampler left on unit 0 would override the parameters of textures drawn through that unit
    // later.
    SamplerObject::unbind(0);
    LUMO_GL_CHECK("BackgroundFilter::setBackgroundTexture copy");
    setBackground(&copy);
}

void BackgroundFilter::setBackgroundImage(ImageBuffer* image) {
    // Worked out in 64 bits, since a product such as 30000 x 20000 x 4 = 2,400,000,000 does not
    // fit a 32-bit int. A 1920x1080 picture needs 8,294,400 bytes; a shorter buffer is refused,
    // because the upload would read past its end, while a longer one passes.
    const int64_t needed = image ? static_cast<int64_t>(image->width) * image->height * 4 : 0;
    if (!image || image->format != ColorFormat_RGBA || !image->data || image->width <= 0 || image->height <= 0 ||
        static_cast<int64_t>(image->size) < needed) {
        LUMO_LOGE(LogTag_Filter, "BackgroundFilter::setBackgroundImage refused: format=%d, %dx%d, size=%u (RGBA only)",
                  image ? image->format : -1, image ? image->width : 0, image ? image->height : 0,
                  image ? image->size : 0u);
        mContext->reportError(EngineError_BackgroundTextureFailed, FilterType_Background);
        return;
    }
    LumoTexture texture(image->data, image->width, image->height, GL_RGBA);
    setBackground(&texture);
}

// Past the first check the texture is this method's to dispose of: Stretch keeps it, the two
// centre types draw it into a new inner-size texture and delete it, and an unknown type or a
// missing program just deletes it.
void BackgroundFilter::setBackground(LumoTexture* texture) {
    if (!texture || texture->id <= 0) return;
    // The old texture goes first, as backgroundTexture is overwritten below and its id would
    // otherwise be lost.
    releaseBackground();
    const int W = mWidth, H = mHeight;
    if (clipType == BackgroundClipType_Stretch) {
        // No drawing is needed: the texture keeps its own size, and onRender stretches it by
        // drawing it over the whole frame.
        backgroundTexture = texture->id;
        return;
    }
    if ((clipType != BackgroundClipType_CenterFill && clipType != BackgroundClipType_CenterZoom) || !mFullDrawProgram) {
        // No fit for this clip type: no background until the next one. The texture is ours.
        ::deleteTexture(texture->id);
        return;
    }
    backgroundTexture = static_cast<int>(create2DTexture(nullptr, W, H, GL_RGBA));
    bind_fbo(static_cast<GLuint>(backgroundTexture), static_cast<GLuint>(mContext->getFbo()));
    // Both ratios are height over width, so r > t means the picture is narrower in proportion than
    // the frame.
    const float r = static_cast<float>(texture->height) / static_cast<float>(texture->width);
    const float t = static_cast<float>(H) / static_cast<float>(W);
    if (clipType == BackgroundClipType_CenterFill) {
        float texCoords[8];
        // The crop is done in texture coordinates: what does not match the frame's aspect is left
        // out and the rest covers the full viewport, so this branch needs no clear.
        centerCropTexCoords(texCoords, texture->width, texture->height, W, H);
        DrawParams draw;
        draw.vertexCount = 4;
        draw.texCoords = texCoords;
        draw.textures = texture;
        draw.textureCount = 1;
        draw.matrix = kMirrorMatrix;
        draw.viewport = LumoRectangle(0, 0, W, H);
        mFullDrawProgram->draw(&draw);
        ::deleteTexture(texture->id);
        LUMO_GL_CHECK("BackgroundReplaceFilter::setBackground_BackgroundClipType_CenterFill");
        return;
    }
    LumoRectangle viewport;
    // The tighter side sets the scale and the other is centred. In a 720x1280 frame t is 1.78: a
    // 500x1000 picture has r = 2 and is drawn 1280 / 2 = 640 wide from x = 40, while a 1000x500
    // picture has r = 0.5 and is drawn 0.5 x 720 = 360 high from y = 460.
    if (r > t) {
        const int drawn = static_cast<int>(static_cast<float>(H) / r);
        viewport = LumoRectangle((W - drawn) / 2, 0, drawn, H);
    } else {
        const int drawn = static_cast<int>(r * static_cast<float>(W));
        viewport = LumoRectangle(0, (H - drawn) / 2, W, drawn);
    }
    glViewport(0, 0, W, H);
    // The new texture was created without data, so its contents are undefined until cleared, and
    // the picture may cover only part of it.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    FullDrawProgram::drawTextureInRect(mFullDrawProgram.get(), texture, &viewport, true);
    ::deleteTexture(texture->id);
    LUMO_GL_CHECK("BackgroundReplaceFilter::setBackground_BackgroundClipType_CenterZoom");
}

// Setting the id back to 0 makes a second call harmless and tells onRender that there is nothing
// to draw.
void BackgroundFilter::releaseBackground() {
    if (backgroundTexture != 0) ::deleteTexture(backgroundTexture);
    backgroundTexture = 0;
}

void BackgroundFilter::setForegroundPosition(LumoRectangle* rect) {
    if (!rect) return;
    LUMO_LOGI(LogTag_Filter, "BackgroundFilter::setForegroundPosition x=%d,y=%d,w=%d,h=%d", rect->x, rect->y,
              rect->width, rect->height);
    // A rectangle without area could show no person, so the one set before stays in force.
    if (rect->width <= 0 || rect->height <= 0) {
        LUMO_LOGE(LogTag_Filter, "BackgroundFilter::setForegroundPosition refused: no area");
        return;
    }
    LumoSize render;
    mContext->getRenderSize(&render);
    // Without a render size yet, the rectangle is taken as inner-size pixels.
    const float rw = static_cast<float>(render.width > 0 ? render.width : mWidth);
    const float rh = static_cast<float>(render.height > 0 ? render.height : mHeight);
    const float w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
    // Maps a length from the render size to the inner size, rounded to the nearest pixel: with a
    // render width of 1080 and an inner width of 720, x = 100 gives 66.7 and becomes 67, where a
    // plain cast would give 66.
    auto scaled = [](int v, float from, float to) {
        return static_cast<int>(std::lround(static_cast<float>(v) / from * to));
    };
    // A new object replaces the old rectangle instead of changing it, so a holder of the earlier
    // pointer still sees the numbers it was given.
    foregroundRect = std::make_shared<LumoRectangle>(scaled(rect->x, rw, w), scaled(rect->y, rh, h),
                                                     scaled(rect->width, rw, w), scaled(rect->height, rh, h));
    LUMO_LOGI(LogTag_Filter, "BackgroundFilter::setForegroundPosition real rect x=%d,y=%d,w=%d,h=%d", foregroundRect->x,
              foregroundRect->y, foregroundRect->width, foregroundRect->height);
}

std::shared_ptr<LumoTexture> BackgroundFilter::onRender(RenderParams* params) {
    // Nothing to put behind her yet: the frame stays as it is.
    if (backgroundTexture <= 0 || !params->input || !params->output) return params->input;
    // Background and person are put together here first, and the output then gets the finished
    // picture in one draw.
    std::shared_ptr<LumoTexture> work = mContext->applyTexture(TextureSizeClass_Full);
    if (!work) return params->input;
    bindRenderTarget(*work);
    LumoRectangle whole(0, 0, params->input->width, params->input->height);
    // Described with the inner size whatever its real size: that is true for the two centre types,
    // and a stretched texture is treated as if it had it.
    LumoTexture background(backgroundTexture, mWidth, mHeight, 0);
    FullDrawProgram::drawTextureInRect(mFullDrawProgram.get(), &background, &whole, true);

    // Stays false when only the background is shown, as no person is drawn whose landmarks would
    // need moving.
    bool placed = false;
    if (!isOnlyShowBackground()) {
        LumoRectangle viewport = whole;
        if (foregroundRect) {
            viewport = *foregroundRect;
            // Set again in each frame that draws the person in the rectangle, so the item returns
            // after setEnable has withdrawn it.
            mContext->setOutputData(OutputDataKey_ForegroundRect, foregroundRect);
            placed = true;
        } else {
            mContext->removeOutputData(OutputDataKey_ForegroundRect);
        }
        drawPersonOver(params->input.get(), viewport);
    }

    bindRenderTarget(*params->output);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    FullDrawProgram::drawTexture(mFullDrawProgram.get(), work.get(), true);
    // The flag also guarantees that foregroundRect is not null inside the call, which dereferences
    // it unchecked.
    if (placed) moveLandmarkCoordinates(params->seq);
    return params->output;
}

void BackgroundFilter::moveLandmarkCoordinates(int64_t seq) {
    auto coordinates =
        std::dynamic_pointer_cast<LandmarkCoordinates>(mContext->getOutputData(OutputDataKey_LandmarkCoordinates));
    // Moved once per frame, and only coordinates published for this frame: moving an item that
    // was not published again would move it further on every frame.
    if (!coordinates || coordinates->seq != seq || movedCoordinatesSeq == seq) return;
    movedCoordinatesSeq = seq;
    const LumoRectangle& rect = *foregroundRect;
    const float w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
    for (int i = 0; i < kLandmarkCoordinateCount; ++i) {
        float* uv = coordinates->texCoords[i];
        // Turns a fraction of the full frame into the same point inside the rectangle, again as a
        // fraction of the frame. With an inner width of 720 and a rectangle 360 wide at x = 180, u
        // = 0.25 becomes (0.25 x 360 + 180) / 720 = 0.375. The published array is edited in place,
        // so whoever reads it afterwards gets the moved values.
        uv[0] = (uv[0] * static_cast<float>(rect.width) + static_cast<float>(rect.x)) / w;
        uv[1] = (uv[1] * static_cast<float>(rect.height) + static_cast<float>(rect.y)) / h;
    }
}

// The texture is deleted here and not in the destructor, because destroy runs on the render
// thread, where GL calls are valid.
void BackgroundFilter::onDestroy() {
    releaseBackground();
    mContext->removeOutputData(OutputDataKey_ForegroundRect);
}

}  // namespace filter
}  // namespace lumo
