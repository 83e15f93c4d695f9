// Turns the planes of a YUV 4:2:0 frame in memory (I420, YV12, NV21, NV12) into an RGBA texture
// on the GPU, with full-range BT.601.
#pragma once

#include <string>

#include "core/ImageBuffer.h"
#include "gl/GLProgram.h"
#include "texture/LumoTexture.h"

class YUVUploadProgram : public GLProgram {
public:
    // format: lumo::ColorFormat 2..5, fixed for the program's life.
    explicit YUVUploadProgram(int format) : format(format) {}
    ~YUVUploadProgram() override;

    void init() override;
    int onDraw(DrawParams* params) override;

    // Loads the planes into the program's plane textures and draws the frame into `target`
    // through `frameBuffer`. The caller has checked the buffer: its format is this program's and
    // every plane holds at least the bytes of its size.
    void upload(const lumo::YUVImageBuffer* in, lumo::LumoTexture* target, int frameBuffer);

    // The fragment source for a format: a fixed head, the format's chroma fetch, a fixed tail.
    static std::string fragmentSource(int format);

    // The program owns the GL textures of these three.
    lumo::LumoTexture yTexture;
    lumo::LumoTexture uTexture;
    lumo::LumoTexture vTexture;
    const int format;
};
