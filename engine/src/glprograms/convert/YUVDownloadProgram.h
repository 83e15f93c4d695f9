// Turns an RGBA texture into the planes of a YUV 4:2:0 frame in memory (I420, YV12, NV21, NV12):
// the GPU converts and packs the planes into the rows of a target texture, of which only the
// rows holding plane data are read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ImageBuffer.h"
#include "gl/GLProgram.h"
#include "texture/LumoTexture.h"

namespace lumo {
class LumoContext;
}

class YUVDownloadProgram : public GLProgram {
public:
    // format: lumo::ColorFormat 2..5, fixed for the program's life.
    YUVDownloadProgram(const std::shared_ptr<lumo::LumoContext>& context, int format)
        : format(format), context(context) {}
    ~YUVDownloadProgram() override;

    void init() override;
    int onDraw(DrawParams* params) override;
    using GLProgram::draw;

    // Converts `source` and fills the planes of `out` and their byte counts. The caller has
    // checked the buffer: it has the source's size and this program's format, and every plane
    // holds at least the bytes of its size. Returns 0, or 1 when the read-back failed.
    int draw(const lumo::LumoTexture* source, lumo::YUVImageBuffer* out, int frameBuffer);

    // The table's conversion source with the region layout and main function of a format.
    static std::string fragmentSource(int format);

    // Bytes of packed plane data for a frame, and the target rows that hold them.
    static int64_t streamBytes(int format, int width, int height);
    static int rowsToRead(int format, int width, int height);

    lumo::LumoTexture target;  // RGBA, of the frame's size; the program owns its GL texture
    const int format;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> readBuffer;
    std::shared_ptr<lumo::LumoContext> context;
};
