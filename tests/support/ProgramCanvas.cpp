/*
 * Gives tests textures to draw from and into, and compares the images read back. Each texture made
 * through upload or target is recorded in the canvas and deleted with it, so handles are valid
 * only while the canvas lives. The image helpers below need no GL context.
 */
#include "support/ProgramCanvas.h"

#include <cstdlib>
#include <cstring>

#include "gl/GLUtils.h"

namespace lumotest {

ProgramCanvas::ProgramCanvas() { glGenFramebuffers(1, &mFrameBuffer); }

ProgramCanvas::~ProgramCanvas() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &mFrameBuffer);
    for (GLuint texture : mTextures) glDeleteTextures(1, &texture);
}

lumo::LumoTexture ProgramCanvas::upload(const Image& image) {
    GLuint id = uploadTexture(image);
    mTextures.push_back(id);
    return lumo::LumoTexture(static_cast<int>(id), image.width, image.height, 0);
}

// The newest target becomes the one drawn into; call bind to return to an earlier one.
lumo::LumoTexture ProgramCanvas::target(int width, int height) {
    lumo::LumoTexture texture = upload(Image(width, height));
    bind(texture);
    return texture;
}

void ProgramCanvas::bind(const lumo::LumoTexture& texture) { bind_fbo(static_cast<GLuint>(texture.id), mFrameBuffer); }

Image ProgramCanvas::read(const lumo::LumoTexture& texture) {
    return readTexture(static_cast<GLuint>(texture.id), texture.width, texture.height);
}

Image noiseImage(int width, int height, uint32_t seed) {
    Image image(width, height);
    // A linear congruential generator that wraps modulo 2^32, so a seed gives the same pixels
    // everywhere. Seed 0 starts at state 1, and its first red byte is 60.
    uint32_t state = seed * 2654435761u + 1u;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        image.pixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(state >> 24);
    }
    return image;
}

Image solidImage(int width, int height, Rgba color) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, color);
    return image;
}

std::string firstDifference(const Image& actual, const Image& expected, int tolerance, const char* channels) {
    if (actual.width != expected.width || actual.height != expected.height) return "sizes differ";
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint8_t* a = &actual.pixels[(static_cast<size_t>(y) * actual.width + x) * 4];
            const uint8_t* e = &expected.pixels[(static_cast<size_t>(y) * expected.width + x) * 4];
            for (const char* c = channels; *c; ++c) {
                // The position in "rgba" is the byte offset in the pixel, so 'b' gives 2;
                // `channels` may hold only those four letters.
                const int index = static_cast<int>(std::strchr("rgba", *c) - "rgba");
                // The bytes widen to int before subtracting, so a negative difference survives.
                // With tolerance 2, 100 against 102 passes and 100 against 103 is reported.
                if (std::abs(a[index] - e[index]) > tolerance) {
                    return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + *c + ": " +
                           std::to_string(a[index]) + " instead of " + std::to_string(e[index]);
                }
            }
        }
    }
    return "";
}

}  // namespace lumotest
