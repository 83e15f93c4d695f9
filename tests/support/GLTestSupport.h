// Test helpers for real GL: a host context on the calling thread, textures with known pixels,
// and read-back. Rows are in GL order throughout (row 0 is the first row uploaded).
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "eagl/EAGLContext.h"

namespace lumotest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// An OpenGL ES context made current on the calling thread for the life of the object, as a
// host application's own context would be.
class HostContext {
public:
    explicit HostContext(int api = eagl::kEAGLRenderingAPIOpenGLES3);
    ~HostContext();
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;
    bool ok() const { return mContext != nullptr; }
    eagl::Context* context() const { return mContext; }

private:
    eagl::Context* mContext = nullptr;
};

class Image {
public:
    Image() = default;
    Image(int width, int height) : width(width), height(height), pixels(static_cast<size_t>(width) * height * 4) {}
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba c);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Four quadrants of different colours, with the top and bottom halves differing too, so flips
// and red/blue swaps all show: (x < w/2, y < h/2) red, right of it green, lower left blue,
// lower right white; alpha 255.
Image quadrantPattern(int width, int height);
Rgba quadrantColor(int quadrant);  // 0 top-left .. 3 bottom-right in GL row order

GLuint uploadTexture(const Image& image);
// Fills an existing texture of the image's size with the image, as a camera fills its frame.
void writeTexture(GLuint texture, const Image& image);
Image readTexture(GLuint texture, int width, int height);
void deleteTexture(GLuint texture);

// Largest per-channel difference between two images of one size.
int maxChannelDifference(const Image& a, const Image& b);
// Largest per-channel difference between two colours.
int colourDifference(Rgba a, Rgba b);
// GoogleTest prints a colour as (r,g,b,a).
void PrintTo(const Rgba& c, std::ostream* os);

bool writePng(const std::string& path, const Image& image);
Image loadPng(const std::string& path);

}  // namespace lumotest
