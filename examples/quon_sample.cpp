// Sample host: loads an image, hands it to the library as a GL texture through the C functions
// for a number of frames, and writes the processed frame back out as a PNG.
#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "eagl/EAGLContext.h"
#include "quon_effects.h"

namespace {

struct Options {
    std::string input = QUON_SAMPLE_DEFAULT_INPUT;
    std::string output = "out.png";
    int frames = 3;
};

void usage() {
    std::fprintf(stderr,
                 "usage: quon_sample [--input PATH] [--output PATH] [--frames N]\n"
                 "  --input   PNG or JPEG to process (default: the bundled sample portrait)\n"
                 "  --output  PNG to write (default: out.png)\n"
                 "  --frames  number of frames to run (default: 3)\n");
}

bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quon_sample: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--input") {
            const char* v = value("--input");
            if (!v) return false;
            options->input = v;
        } else if (arg == "--output") {
            const char* v = value("--output");
            if (!v) return false;
            options->output = v;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!end || *end != '\0' || n < 1 || n > 100000) {
                std::fprintf(stderr, "quon_sample: --frames wants a positive number, got '%s'\n", v);
                return false;
            }
            options->frames = static_cast<int>(n);
        } else if (arg == "--help" || arg == "-h") {
            usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "quon_sample: unknown option '%s'\n", arg.c_str());
            return false;
        }
    }
    return true;
}

void onError(void* /*handle*/, int code, const char* description) {
    std::printf("error code=%d description=%s\n", code, description ? description : "");
}

GLuint uploadTexture(const unsigned char* rgba, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glFinish();
    return texture;
}

std::vector<unsigned char> readTexture(GLuint texture, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        usage();
        return 2;
    }
    setenv("EGL_PLATFORM", "surfaceless", 0);

    int width = 0, height = 0, channels = 0;
    unsigned char* image = stbi_load(options.input.c_str(), &width, &height, &channels, 4);
    if (!image) {
        std::fprintf(stderr, "quon_sample: cannot read image '%s': %s\n", options.input.c_str(),
                     stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return 1;
    }

    // The host's own GL context: the library's render context joins its share group.
    eagl::Context* context = eagl::createContext(eagl::kEAGLRenderingAPIOpenGLES3, nullptr);
    if (!context || !eagl::setCurrentContext(context)) {
        std::fprintf(stderr, "quon_sample: cannot make an OpenGL ES 3 context\n");
        stbi_image_free(image);
        return 1;
    }
    // Image rows run top to bottom; uploaded as they are, row 0 is the top of the picture in GL
    // row order too, and the read-back below keeps that order.
    GLuint texture = uploadTexture(image, width, height);
    stbi_image_free(image);

    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_register_error_callback(handle, onError);
    quon_effects_init_env(handle, width, height);

    quon_effects_video_frame_param param{width, height, 2};
    auto start = std::chrono::steady_clock::now();
    int resultTexture = static_cast<int>(texture);
    for (int frame = 0; frame < options.frames; ++frame) {
        resultTexture = quon_effects_process_texture(handle, static_cast<int>(texture), param);
    }
    double totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    quon_effects_uninit_env(handle);
    quon_effects_destroy(&handle);

    std::vector<unsigned char> pixels = readTexture(static_cast<GLuint>(resultTexture), width, height);
    glDeleteTextures(1, &texture);
    eagl::setCurrentContext(nullptr);
    eagl::releaseContext(context);

    if (!stbi_write_png(options.output.c_str(), width, height, 4, pixels.data(), width * 4)) {
        std::fprintf(stderr, "quon_sample: cannot write '%s'\n", options.output.c_str());
        return 1;
    }
    std::printf("input %s (%d x %d), %d frames, %.2f ms per frame, wrote %s\n", options.input.c_str(), width, height,
                options.frames, totalMs / options.frames, options.output.c_str());
    return 0;
}
