/*
 * Checks a frame in memory against the texture it is paired with, then moves the pixels one way or
 * the other. The frame's format picks the path: a direct four-byte transfer, or a YUV program that
 * is kept for the frames that follow. The helpers log the reason when they refuse, since the
 * caller sees just a 1. init has to come before a YUV upload and before any download, because both
 * work through the context's frame buffer.
 */
#include "core/ImageBufferConverter.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <limits>

#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/convert/YUVDownloadProgram.h"
#include "glprograms/convert/YUVUploadProgram.h"

namespace lumo {

namespace {

// The frame must have area, and its RGBA size must fit the int byte counts used downstream.
bool hasUsableSize(const ImageBuffer* buffer, const char* direction) {
    // Widened to 64 bits before multiplying: 30000 x 30000 x 4 = 3,600,000,000 is computed right
    // and refused against the limit of 2,147,483,647 instead of overflowing an int.
    int64_t bytes = static_cast<int64_t>(buffer->width) * buffer->height * 4;
    if (buffer->width > 0 && buffer->height > 0 && bytes <= std::numeric_limits<int32_t>::max()) return true;
    LUMO_LOGE(LogTag_Render, "ImageBufferConverter::%s unusable frame size %d x %d", direction, buffer->width,
              buffer->height);
    return false;
}

bool holdsFourByteFrame(const ImageBuffer* buffer, const char* direction) {
    // The casts to unsigned rely on hasUsableSize having refused zero and negative sides. A 640 x
    // 480 frame needs 1,228,800 bytes. A YUVImageBuffer with a four-byte format states size
    // 0xFFFFFFFF, so it is the test for null data that stops it.
    uint64_t needed = static_cast<uint64_t>(buffer->width) * static_cast<uint64_t>(buffer->height) * 4u;
    if (buffer->data && buffer->size >= needed) return true;
    LUMO_LOGE(LogTag_Render, "ImageBufferConverter::%s buffer of %u bytes is short of %d x %d x 4", direction,
              buffer->size, buffer->width, buffer->height);
    return false;
}

// The caller states each plane's capacity in planeSizes; a 4:2:0 frame also needs a whole
// chroma block, so at least 2 x 2 pixels.
const YUVImageBuffer* asUsableYUV(const ImageBuffer* buffer, const char* direction) {
    // The cast tests the real class: planes and planeSizes exist only there, and the format field
    // alone does not prove them.
    const auto* yuv = dynamic_cast<const YUVImageBuffer*>(buffer);
    if (!yuv) {
        LUMO_LOGE(LogTag_Render, "ImageBufferConverter::%s format %d needs a YUV buffer", direction, buffer->format);
        return nullptr;
    }
    if (yuv->width < 2 || yuv->height < 2 || !yuv->planes || !yuv->planeSizes) {
        LUMO_LOGE(LogTag_Render, "ImageBufferConverter::%s YUV frame %d x %d without planes", direction, yuv->width,
                  yuv->height);
        return nullptr;
    }
    int64_t sizes[3] = {0, 0, 0};
    // The returned count bounds the loop, so planes and planeSizes are read no further than the
    // format's own planes. Tightly packed, a 640 x 480 frame takes 307,200 bytes of Y and 153,600
    // of chroma.
    int count = yuvPlaneSizes(yuv->format, yuv->width, yuv->height, sizes);
    for (int i = 0; i < count; ++i) {
        if (!yuv->planes[i]) {
            LUMO_LOGE(LogTag_Render, "ImageBufferConverter::%s plane %d is missing", direction, i);
            return nullptr;
        }
        if (yuv->planeSizes[i] < sizes[i]) {
            LUMO_LOGE(LogTag_Render, "ImageBufferConverter::%s plane %d holds %d bytes, %d x %d needs %d", direction,
                      i, yuv->planeSizes[i], yuv->width, yuv->height, static_cast<int>(sizes[i]));
            return nullptr;
        }
    }
    return yuv;
}

bool sameSize(const LumoTexture* texture, const ImageBuffer* buffer, const char* direction) {
    if (texture->width == buffer->width && texture->height == buffer->height) return true;
    LUMO_LOGE(LogTag_Render, "ImageBufferConverter::%s texture %d x %d for a frame of %d x %d", direction,
              texture->width, texture->height, buffer->width, buffer->height);
    return false;
}

}  // namespace

ImageBufferConverter::ImageBufferConverter() = default;
ImageBufferConverter::~ImageBufferConverter() = default;

void ImageBufferConverter::init(const std::shared_ptr<LumoContext>& context) { mContext = context; }

// Dropping the programs deletes GL objects, so this has to run while the GL context is still
// current. After another init the programs are made again on demand.
void ImageBufferConverter::release() {
    mUploadProgram.reset();
    mDownloadProgram.reset();
    mContext.reset();
}

int ImageBufferConverter::upload(const ImageBuffer* in, LumoTexture* target) {
    // The id is a signed int, so this test also keeps a -1 from being cast to a huge GL name
    // further down.
    if (!in || !target || target->id <= 0 || !hasUsableSize(in, "upload")) return 1;
    if (isFourByteFormat(in->format)) {
        // The texture takes the buffer's storage size: any other size would change a pooled
        // texture behind its descriptor's back.
        if (!holdsFourByteFrame(in, "upload") || !sameSize(target, in, "upload")) return 1;
        target->colorFormat = in->format;
        // A BGRA frame stays BGRA in the texture; the convert filter swaps it.
        updateTexture(in->data, static_cast<GLuint>(target->id), in->width, in->height, GL_RGBA);
        return 0;
    }
    if (!isYUVFormat(in->format)) {
        LUMO_LOGE(LogTag_Render, "ImageBufferConverter::upload unknown format %d", in->format);
        return 1;
    }
    const YUVImageBuffer* yuv = asUsableYUV(in, "upload");
    if (!yuv || !mContext) return 1;
    // A program is tied to the format it was made for: I420 frames followed by NV12 frames cost
    // one rebuild at the switch and none after it. The old program is dropped before the new one
    // is made, so the two never exist side by side.
    if (!mUploadProgram || mUploadProgram->format != in->format) {
        mUploadProgram.reset();
        mUploadProgram = std::make_shared<YUVUploadProgram>(in->format);
        mUploadProgram->init();
    }
    // After the conversion the texture holds RGBA whatever the frame's layout was.
    // LumoEngine::setInputTexture passes this field on to the conversion filters, so it has to
    // describe the texture and not the frame.
    target->colorFormat = ColorFormat_RGBA;
    mUploadProgram->upload(yuv, target, mContext->getFbo());
    return 0;
}

int ImageBufferConverter::download(const LumoTexture* source, ImageBuffer* out) {
    // Unlike upload, each format needs the context here, since the four-byte read goes through the
    // frame buffer too.
    if (!source || !out || source->id <= 0 || !hasUsableSize(out, "download") || !mContext) return 1;
    if (!sameSize(source, out, "download")) return 1;
    if (isFourByteFormat(out->format)) {
        if (!holdsFourByteFrame(out, "download")) return 1;
        bool read = mContext->dumpToBuffer(static_cast<unsigned>(mContext->getFbo()), static_cast<unsigned>(source->id),
                                           out->width, out->height, out->data);
        return read ? 0 : 1;
    }
    if (!isYUVFormat(out->format)) {
        LUMO_LOGE(LogTag_Render, "ImageBufferConverter::download unknown format %d", out->format);
        return 1;
    }
    // asUsableYUV works on const frames for the sake of upload; out itself is not const, so the
    // cast is allowed and lets draw write the planes and their sizes.
    auto* yuv = const_cast<YUVImageBuffer*>(asUsableYUV(out, "download"));
    if (!yuv) return 1;
    if (!mDownloadProgram || mDownloadProgram->format != out->format) {
        mDownloadProgram.reset();
        mDownloadProgram = std::make_shared<YUVDownloadProgram>(mContext, out->format);
        mDownloadProgram->init();
    }
    return mDownloadProgram->draw(source, yuv, mContext->getFbo());
}

}  // namespace lumo
