/*
 * Gives GL tests a context without a window, and moves RGBA images between memory, textures and
 * PNG files. A HostContext has to be current before the texture functions are used. Uploading and
 * reading back both treat image row 0 as the texture's first row, so a round trip keeps the
 * orientation.
 */
#include "support/GLTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_image.h>

namespace lumotest {

HostContext::HostContext(int api) {
    // The last argument keeps an EGL_PLATFORM already set in the environment.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    mContext = eagl::createContext(api, nullptr);
    if (mContext) eagl::setCurrentContext(mContext);
}

HostContext::~HostContext() {
    if (!mContext) return;
    // The context is made non-current before it is released.
    eagl::setCurrentContext(nullptr);
    eagl::releaseContext(mContext);
}

Rgba Image::at(int x, int y) const {
    // Four bytes a pixel, rows without padding: (1, 2) in an image 4 wide starts at (2 * 4 + 1) *
    // 4 = 36. Coordinates are not checked.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Rgba c) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Rgba quadrantColor(int quadrant) {
    static const Rgba colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    return colors[quadrant];
}

Image quadrantPattern(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Quadrants 0 and 1 fill the first rows, 2 and 3 the rest. Odd sizes give the extra
            // line to the later half: width 5 splits into columns 0-1 and 2-4.
            int quadrant = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
            image.set(x, y, quadrantColor(quadrant));
        }
    }
    return image;
}

GLuint uploadTexture(const Image& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not sample its pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // An alignment of 8 left by other code would make GL expect padding after rows of odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
    return texture;
}

void writeTexture(GLuint texture, const Image& image) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Replaces pixels in the existing storage. The image must fit the texture, otherwise GL raises
    // an error and changes nothing.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
}

Image readTexture(GLuint texture, int width, int height) {
    Image image(width, height);
    GLint previous = 0;
    // The caller's framebuffer is remembered, as the read needs a temporary one around the
    // texture.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    return image;
}

void deleteTexture(GLuint texture) { glDeleteTextures(1, &texture); }

int colourDifference(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// GoogleTest finds this by its name and shows the channels in failure messages; without the casts,
// bytes would print as characters.
void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

int maxChannelDifference(const Image& a, const Image& b) {
    // 256 is more than two bytes can differ, so images of different sizes fail every tolerance up
    // to 255.
    if (a.width != b.width || a.height != b.height) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int d = std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
        if (d > worst) worst = d;
    }
    return worst;
}

bool writePng(const std::string& path, const Image& image) {
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) != 0;
}

Image loadPng(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels makes stb expand any file to RGBA, so the data matches the size of
    // `image.pixels` copied below.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    Image image;
    // An unreadable file gives a default-constructed image, which callers can tell from a loaded
    // one.
    if (!data) return image;
    image = Image(width, height);
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    stbi_image_free(data);
    return image;
}

}  // namespace lumotest
