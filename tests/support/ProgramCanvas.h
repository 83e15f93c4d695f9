// Drawing single GL programs in tests: source textures with known pixels, render targets bound to
// one frame buffer, read-back, and everything deleted with the canvas. Needs a current context.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "support/GLTestSupport.h"
#include "texture/LumoTexture.h"

namespace lumotest {

class ProgramCanvas {
public:
    ProgramCanvas();
    ~ProgramCanvas();
    ProgramCanvas(const ProgramCanvas&) = delete;
    ProgramCanvas& operator=(const ProgramCanvas&) = delete;

    lumo::LumoTexture upload(const Image& image);
    // A new texture of the size, cleared to transparent black and bound as the frame buffer's target.
    lumo::LumoTexture target(int width, int height);
    void bind(const lumo::LumoTexture& texture);
    Image read(const lumo::LumoTexture& texture);
    GLuint frameBuffer() const { return mFrameBuffer; }

private:
    GLuint mFrameBuffer = 0;
    std::vector<GLuint> mTextures;
};

// Deterministic pixels over the full range of every channel, alpha 255.
Image noiseImage(int width, int height, uint32_t seed);
Image solidImage(int width, int height, Rgba color);

// The first pixel where a channel of `channels` ("rgba" or a part of it) differs by more than
// `tolerance`, as a message; empty when none does.
std::string firstDifference(const Image& actual, const Image& expected, int tolerance, const char* channels = "rgba");

}  // namespace lumotest
