// Moves frames held in memory into a texture and back. RGBA and BGRA go straight to and from the
// texture; the YUV 4:2:0 layouts are converted on the GPU by the upload and download programs,
// each made on first use and rebuilt when the format changes.
#pragma once

#include <memory>

#include "core/ColorFormat.h"
#include "core/ImageBuffer.h"
#include "texture/LumoTexture.h"

class YUVUploadProgram;
class YUVDownloadProgram;

namespace lumo {

class LumoContext;

// Render thread only.
class ImageBufferConverter {
public:
    ImageBufferConverter();
    ~ImageBufferConverter();

    void init(const std::shared_ptr<LumoContext>& context);
    // Drops the context and both programs (their GL objects go with them).
    void release();

    // Loads `in` into `target`, a texture of the buffer's size. Returns 0, or 1 when the buffer
    // cannot be read: a format other than 0..5, a YUV format in a buffer that is not a
    // YUVImageBuffer, no size, or less memory than the frame needs (size bytes for RGBA and BGRA,
    // each plane's entry of planeSizes for YUV). Nothing is touched then.
    int upload(const ImageBuffer* in, LumoTexture* target);
    // Writes `source`, a texture of the buffer's size, into `out`; a YUV download sets planeSizes
    // to the bytes written to each plane. Returns 0, or 1 for the refusals of upload and for a
    // source of another size; no byte is written then.
    int download(const LumoTexture* source, ImageBuffer* out);

    YUVUploadProgram* getUploadProgram() const { return mUploadProgram.get(); }
    YUVDownloadProgram* getDownloadProgram() const { return mDownloadProgram.get(); }

private:
    std::shared_ptr<LumoContext> mContext;
    std::shared_ptr<YUVUploadProgram> mUploadProgram;
    std::shared_ptr<YUVDownloadProgram> mDownloadProgram;
};

}  // namespace lumo
