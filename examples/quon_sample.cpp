// Sample host: loads an image, hands it to the library for a number of frames and writes the
// processed frame back out as a PNG. Like a camera, it starts every frame from a fresh copy of
// the picture; the PNG holds the last frame's result. By default the frame is a GL texture passed
// through the C functions; with --buffer it is a frame in memory, RGBA or I420 (converted here on
// the CPU), passed to the handle's instance, which the C functions do not reach. The host's GL
// context comes from the library's context layer, or with --plain-egl from plain EGL calls.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/ILumoEngine.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoDataItem.h"
#include "filters/FilterRef.h"
#include "filters/FilterType.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_film/FrameAnimation.h"
#include "filters/makeup/BeautifulMakeupFilter.h"
#include "filters/face_segment/FaceSegmentResult.h"
#include "eagl/EAGLContext.h"
#include "quon_effects.h"

namespace {

constexpr int kEffectFlagCount = 8;

struct Options {
    std::string input = QUON_SAMPLE_DEFAULT_INPUT;
    std::string output = "out.png";
    int frames = 3;
    int outputEvery = 0;  // 0: only the last frame is written
    std::string common;   // a common sticker directory, loaded after the other resources
    std::string buffer;  // empty: texture mode; "rgba" or "i420": an in-memory frame
    std::vector<std::string> models;
    std::vector<std::string> resources;  // empty: the subdirectories of the bundled resources
    std::string pendant;
    bool faceDetection = false;
    bool debugLandmarks = false;
    bool light = false;
    bool plainEgl = false;
    bool segmentation = false;
    bool foreground = false;
    int smooth = -1;  // -1: off
    std::string background;  // an image to put behind the person
    int clip = -1;           // its BackgroundClipType; -1: centre fill
    int backgroundBlur = -1;
    int mosaicType = -1;  // the SDK's mosaic type; -1: no mosaic
    int mosaic = -1;
    int chromaKey = -1;  // the key colour, 0xBBGGRR; -1: no chroma key
    int effects[kEffectFlagCount] = {-1, -1, -1, -1, -1, -1, -1, -1};  // by kEffectFlags; -1: off
    int whiten = -1;
    int rosy = -1;
    std::string filter;
    int filterIntensity = -1;
    std::vector<std::string> filmFrames;  // a face film's frames, in play order
    lumo::FilterType filmType = lumo::FilterType_FaceFilm;
    int filmBlend = 16;
    std::string faceCutout;  // where to write the first face's cut-out
    std::string makeup;      // a makeup package directory
    int makeupIntensity = -1;
};

template <typename Param, void (*Set)(quon_effects_handle, const Param*)>
void setIntensity(quon_effects_handle handle, int intensity) {
    Param param{intensity};
    Set(handle, &param);
}

// Effects switched on with an intensity, by flag, with their C functions.
struct EffectFlag {
    const char* name;
    void (*enable)(quon_effects_handle, bool);
    void (*set)(quon_effects_handle, int);
};
const EffectFlag kEffectFlags[] = {
    {"--face-lift", quon_effects_enable_face_lifting,
     setIntensity<quon_effects_face_lifting_param, quon_effects_set_face_lifting_param>},
    {"--big-eyes", quon_effects_enable_big_eyes,
     setIntensity<quon_effects_big_eyes_param, quon_effects_set_big_eyes_param>},
    {"--small-mouth", quon_effects_enable_small_mouth,
     setIntensity<quon_effects_small_mouth_param, quon_effects_set_small_mouth_param>},
    {"--long-chin", quon_effects_enable_long_chin,
     setIntensity<quon_effects_long_chin_param, quon_effects_set_long_chin_param>},
    {"--narrow-nose", quon_effects_enable_nose_narrowing,
     setIntensity<quon_effects_nose_narrowing_param, quon_effects_set_nose_narrowing_param>},
    {"--sharpen", quon_effects_enable_sharpen, setIntensity<quon_effects_sharpen_param, quon_effects_set_sharpen_param>},
    {"--eyes", quon_effects_enable_eyes_brightening,
     setIntensity<quon_effects_eyes_brightening_param, quon_effects_set_eyes_brightening_param>},
    {"--teeth", quon_effects_enable_teeth_whitening,
     setIntensity<quon_effects_teeth_whitening_param, quon_effects_set_teeth_whitening_param>},
};
static_assert(sizeof(kEffectFlags) / sizeof(kEffectFlags[0]) == kEffectFlagCount, "one entry per flag");

// The index of the effect flag `arg`, or -1.
int effectFlag(const std::string& arg) {
    for (int i = 0; i < kEffectFlagCount; ++i) {
        if (arg == kEffectFlags[i].name) return i;
    }
    return -1;
}

// Comma-separated whole numbers, each 0..maximum.
bool parseNumbers(const std::string& text, long maximum, std::vector<int>* out) {
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const long n = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || n < 0 || n > maximum) return false;
        out->push_back(static_cast<int>(n));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// --mosaic TYPE,N: the SDK's mosaic types (1 triangles, 2 hexagons, 0 squares) by name.
bool parseMosaic(const std::string& text, Options* options) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string name = text.substr(0, comma);
    const struct {
        const char* name;
        int type;
    } types[] = {{"triangle", 1}, {"square", 0}, {"hexagon", 2}};
    std::vector<int> intensity;
    for (const auto& t : types) {
        if (name != t.name) continue;
        if (!parseNumbers(text.substr(comma + 1), 100, &intensity) || intensity.size() != 1) return false;
        options->mosaicType = t.type;
        options->mosaic = intensity[0];
        return true;
    }
    return false;
}

// The frame being processed, for the face detection lines (the callback runs inside the call).
int gFrame = 0;

void usage() {
    std::fprintf(stderr,
                 "usage: quon_sample [--input PATH] [--output PATH] [--frames N] [--buffer rgba|i420]\n"
                 "                   [--models DIR]... [--face-detection] [--debug-landmarks] [--light]\n"
                 "                   [--plain-egl] [--smooth N] [--segmentation] [--foreground]\n"
                 "                   [--background PATH [--clip 0|1|2] | --background-blur N |\n"
                 "                    --mosaic TYPE,N] [--chroma-key R,G,B] [--resources DIR]...\n"
                 "                   [--whiten N] [--rosy N] [--filter PATH] [--filter-intensity N]\n"
                 "                   [--pendant DIR] [--common DIR] [--output-every K]\n"
                 "                   [--face-lift N] [--big-eyes N] [--small-mouth N] [--long-chin N]\n"
                 "                   [--narrow-nose N] [--sharpen N] [--eyes N] [--teeth N]\n"
                 "                   [--face-film PNG[,PNG...] | --uv-face-film PNG[,PNG...]] [--film-blend N]\n"
                 "                   [--face-cutout PNG] [--makeup DIR [--makeup-intensity N]]\n"
                 "  --input   PNG or JPEG to process (default: the bundled sample portrait)\n"
                 "  --output  PNG to write (default: out.png)\n"
                 "  --frames  number of frames to run (default: 3); the output holds the last one\n"
                 "  --output-every  also write every K-th frame, as the output's name with the frame\n"
                 "            number (out_0003.png), to look at an animation\n"
                 "  --buffer  hand the frame over in memory, as RGBA or as I420, instead of as a\n"
                 "            GL texture (default: texture)\n"
                 "  --models  a model directory to load before the instance is made (repeatable)\n"
                 "  --face-detection  switch face detection on and print the faces of every frame\n"
                 "  --debug-landmarks  draw the face landmarks and face box over the frame (needs the\n"
                 "            face models: --models DIR)\n"
                 "  --light   light streaks over the face (needs the face models)\n"
                 "  --plain-egl  make the host's GL context with plain EGL calls instead of the\n"
                 "            library's context layer\n"
                 "  --segmentation  portrait segmentation: the person mask into the output's alpha\n"
                 "            (needs a segmentation model: --models DIR)\n"
                 "  --foreground  tint the segmented person red (needs a segmentation model)\n"
                 "  --smooth  skin smoothing at intensity N, 0-100 (limited to the skin the face models\n"
                 "            find: --models DIR)\n"
                 "  --background  an image (PNG or JPEG) put behind the person; the person is\n"
                 "            segmented (needs a segmentation model) or, with --chroma-key, everything\n"
                 "            but the key colour\n"
                 "  --clip    how the background image is fitted: 0 stretched over the frame,\n"
                 "            1 filling it, cropped centrally (default), 2 inside it, centred, with\n"
                 "            black bars\n"
                 "  --background-blur  the background blurred at intensity N, 0-100, the person sharp\n"
                 "  --mosaic  the background as a mosaic of TYPE (triangle, square or hexagon) cells\n"
                 "            at intensity N, 0-100 (10 to 100 pixels), e.g. --mosaic hexagon,50\n"
                 "  --chroma-key  key out the colour R,G,B (0-255 each; a green screen: 0,255,0):\n"
                 "            the background flags then put their background behind what is left\n"
                 "  --resources  a resource directory to load before the instance is made: a\n"
                 "            whitening, rosy or teeth table, or the common sticker resources such as\n"
                 "            examples/data/resources/common (repeatable; default: the directories in\n"
                 "            examples/data/resources)\n"
                 "  --whiten  whitening at intensity N, 0-100, with the resources' whitening table\n"
                 "  --rosy    rosy tint at intensity N, 0-100, with the resources' rosy table\n"
                 "  --filter  a colour filter: a lookup-table image (8 x 8 squares of 64 x 64) or a\n"
                 "            directory whose config.json names one (e.g. examples/data/filters/warm)\n"
                 "  --filter-intensity  the colour filter's intensity, 0-100 (default: the filter's)\n"
                 "  --pendant  the sticker in directory DIR, e.g. examples/data/stickers/soft_warm, or the\n"
                 "            scripted examples/data/stickers/party\n"
                 "  --common  the common sticker directory (with its config.json and the scripted\n"
                 "            stickers' src/main.lua; default: examples/data/resources/common)\n"
                 "  --face-lift, --big-eyes, --small-mouth, --long-chin, --narrow-nose\n"
                 "            reshape the face at intensity N, 0-100, all in one pass (need the face\n"
                 "            models: --models DIR)\n"
                 "  --face-film  a face film played on the face, its frames drawn over the common\n"
                 "            resources' res/normal_face.png (the bundled common resources, and\n"
                 "            the face models)\n"
                 "  --uv-face-film  a face film whose frames are drawn in the face mesh's texture layout,\n"
                 "            e.g. examples/data/films/paint/frame_0.png (needs the face models)\n"
                 "  --film-blend  the film's blend mode, 0-16 (default: 16, the frame over the face by\n"
                 "            its alpha)\n"
                 "  --face-cutout  write the first face cut out of the last frame, upright in a square on a\n"
                 "            transparent background, to this PNG (needs the face models)\n"
                 "  --makeup  the makeup package in directory DIR, e.g. examples/data/makeup/rose, placed\n"
                 "            by the common resources' res/normal_face.png (needs the face models)\n"
                 "  --makeup-intensity  the makeup's strength, 0-100, of the whole and of every part\n"
                 "            (default: the filter's, 50 each)\n"
                 "  --sharpen  sharpening at intensity N, 0-100\n"
                 "  --eyes    eye brightening at intensity N, 0-100 (needs the face models)\n"
                 "  --teeth   teeth whitening at intensity N, 0-100, with the resources' teeth table,\n"
                 "            while the mouth is open (needs the face models)\n");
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
        // An intensity option: a whole number 0..100.
        auto percent = [&](const char* name, int* out) {
            const char* v = value(name);
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!end || *end != '\0' || end == v || n < 0 || n > 100) {
                std::fprintf(stderr, "quon_sample: %s wants a number from 0 to 100, got '%s'\n", name, v);
                return false;
            }
            *out = static_cast<int>(n);
            return true;
        };
        // A count of frames: a whole number 1..100000.
        auto count = [&](const char* name, int* out) {
            const char* v = value(name);
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!end || *end != '\0' || n < 1 || n > 100000) {
                std::fprintf(stderr, "quon_sample: %s wants a positive number, got '%s'\n", name, v);
                return false;
            }
            *out = static_cast<int>(n);
            return true;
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
            if (!count("--frames", &options->frames)) return false;
        } else if (arg == "--output-every") {
            if (!count("--output-every", &options->outputEvery)) return false;
        } else if (arg == "--common") {
            const char* v = value("--common");
            if (!v) return false;
            options->common = v;
        } else if (arg == "--buffer") {
            const char* v = value("--buffer");
            if (!v) return false;
            options->buffer = v;
            if (options->buffer != "rgba" && options->buffer != "i420") {
                std::fprintf(stderr, "quon_sample: --buffer wants rgba or i420, got '%s'\n", v);
                return false;
            }
        } else if (arg == "--models") {
            const char* v = value("--models");
            if (!v) return false;
            options->models.push_back(v);
        } else if (arg == "--resources") {
            const char* v = value("--resources");
            if (!v) return false;
            options->resources.push_back(v);
        } else if (arg == "--pendant") {
            const char* v = value("--pendant");
            if (!v) return false;
            options->pendant = v;
        } else if (arg == "--face-detection") {
            options->faceDetection = true;
        } else if (arg == "--debug-landmarks") {
            options->debugLandmarks = true;
        } else if (arg == "--light") {
            options->light = true;
        } else if (arg == "--face-film" || arg == "--uv-face-film") {
            const char* v = value(arg.c_str());
            if (!v) return false;
            options->filmType = arg == "--face-film" ? lumo::FilterType_FaceFilm : lumo::FilterType_UVFaceFilm;
            options->filmFrames.clear();
            std::string frames = v;
            for (size_t start = 0, end; start <= frames.size(); start = end + 1) {
                end = std::min(frames.find(',', start), frames.size());
                if (end > start) options->filmFrames.push_back(frames.substr(start, end - start));
            }
        } else if (arg == "--makeup") {
            const char* v = value("--makeup");
            if (!v) return false;
            options->makeup = v;
        } else if (arg == "--makeup-intensity") {
            if (!percent("--makeup-intensity", &options->makeupIntensity)) return false;
        } else if (arg == "--face-cutout") {
            const char* v = value("--face-cutout");
            if (!v) return false;
            options->faceCutout = v;
        } else if (arg == "--film-blend") {
            const char* v = value("--film-blend");
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!end || *end != '\0' || end == v || n < 0 || n > 16) {
                std::fprintf(stderr, "quon_sample: --film-blend wants a number from 0 to 16, got '%s'\n", v);
                return false;
            }
            options->filmBlend = static_cast<int>(n);
        } else if (arg == "--smooth") {
            if (!percent("--smooth", &options->smooth)) return false;
        } else if (int effect = effectFlag(arg); effect >= 0) {
            if (!percent(kEffectFlags[effect].name, &options->effects[effect])) return false;
        } else if (arg == "--whiten") {
            if (!percent("--whiten", &options->whiten)) return false;
        } else if (arg == "--rosy") {
            if (!percent("--rosy", &options->rosy)) return false;
        } else if (arg == "--filter-intensity") {
            if (!percent("--filter-intensity", &options->filterIntensity)) return false;
        } else if (arg == "--filter") {
            const char* v = value("--filter");
            if (!v) return false;
            options->filter = v;
        } else if (arg == "--plain-egl") {
            options->plainEgl = true;
        } else if (arg == "--segmentation") {
            options->segmentation = true;
        } else if (arg == "--foreground") {
            options->foreground = true;
        } else if (arg == "--background") {
            const char* v = value("--background");
            if (!v) return false;
            options->background = v;
        } else if (arg == "--clip") {
            const char* v = value("--clip");
            if (!v) return false;
            const std::string clip = v;
            if (clip != "0" && clip != "1" && clip != "2") {
                std::fprintf(stderr, "quon_sample: --clip wants 0, 1 or 2, got '%s'\n", v);
                return false;
            }
            options->clip = clip[0] - '0';
        } else if (arg == "--background-blur") {
            if (!percent("--background-blur", &options->backgroundBlur)) return false;
        } else if (arg == "--mosaic") {
            const char* v = value("--mosaic");
            if (!v || !parseMosaic(v, options)) {
                if (v) {
                    std::fprintf(stderr,
                                 "quon_sample: --mosaic wants TYPE,N (TYPE triangle, square or hexagon, N 0-100), "
                                 "got '%s'\n",
                                 v);
                }
                return false;
            }
        } else if (arg == "--chroma-key") {
            const char* v = value("--chroma-key");
            std::vector<int> rgb;
            if (!v || !parseNumbers(v, 255, &rgb) || rgb.size() != 3) {
                if (v) std::fprintf(stderr, "quon_sample: --chroma-key wants R,G,B, each 0-255, got '%s'\n", v);
                return false;
            }
            options->chromaKey = rgb[0] | rgb[1] << 8 | rgb[2] << 16;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "quon_sample: unknown option '%s'\n", arg.c_str());
            return false;
        }
    }
    const int backgrounds = !options->background.empty() + (options->backgroundBlur >= 0) + (options->mosaic >= 0);
    if (backgrounds > 1) {
        std::fprintf(stderr, "quon_sample: --background, --background-blur and --mosaic exclude one another\n");
        return false;
    }
    if (options->clip >= 0 && options->background.empty()) {
        std::fprintf(stderr, "quon_sample: --clip needs --background\n");
        return false;
    }
    return true;
}

// Path lists go to the C functions as arrays of C strings.
std::vector<const char*> cStrings(const std::vector<std::string>& paths) {
    std::vector<const char*> list;
    for (const std::string& path : paths) list.push_back(path.c_str());
    return list;
}

void onError(void* /*handle*/, int code, const char* description) {
    std::printf("error code=%d description=%s\n", code, description ? description : "");
}

// Render-size pixels, y counted from the top of the picture.
void onFaces(void* /*handle*/, quon_effects_face_detection_result* faces, int count) {
    if (count <= 0) {
        std::printf("faces frame=%d count=0\n", gFrame);
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::printf("face frame=%d score=%.2f rect=%d,%d,%d,%d\n", gFrame, faces[i].score, faces[i].rect.x,
                    faces[i].rect.y, faces[i].rect.width, faces[i].rect.height);
    }
}

// The host's own OpenGL ES 3 context, current on this thread; the library's render context joins
// its share group.
class HostContext {
public:
    bool make(bool plainEgl) {
        if (!plainEgl) {
            mContext = eagl::createContext(eagl::kEAGLRenderingAPIOpenGLES3, nullptr);
            return mContext && eagl::setCurrentContext(mContext);
        }
        // As a Linux application makes it: a display without a window, a context without a
        // config, made current without a surface.
        mDisplay = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API))
            return false;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        mEgl = eglCreateContext(mDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        return mEgl != EGL_NO_CONTEXT && eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mEgl);
    }
    ~HostContext() {
        if (mContext) {
            eagl::setCurrentContext(nullptr);
            eagl::releaseContext(mContext);
        }
        if (mEgl != EGL_NO_CONTEXT) {
            // The display stays initialised: the library may keep contexts on it until exit.
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(mDisplay, mEgl);
        }
    }

private:
    eagl::Context* mContext = nullptr;
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mEgl = EGL_NO_CONTEXT;
};

GLuint makeTexture(int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

// A fresh copy of the picture in the frame's texture, as a camera fills it.
void fillTexture(GLuint texture, const unsigned char* rgba, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glFinish();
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


// SDK colour formats of the frame parameters.
constexpr int kSdkRgba = 2;
constexpr int kSdkI420 = 3;

uint8_t toByte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// An I420 frame: Y, then U and V at half width and half height (truncated: an odd last column or
// row shares the chroma of its neighbour).
struct I420Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v;
    int chromaWidth() const { return width / 2; }
    int chromaHeight() const { return height / 2; }
};

// Full-range BT.601, the library's own conversion; chroma from the mean of each 2 x 2 block.
I420Frame rgbaToI420(const unsigned char* rgba, int width, int height) {
    I420Frame frame;
    frame.width = width;
    frame.height = height;
    frame.y.resize(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = rgba + static_cast<size_t>(i) * 4;
        frame.y[i] = toByte(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
    }
    int cw = frame.chromaWidth(), ch = frame.chromaHeight();
    frame.u.resize(static_cast<size_t>(cw) * ch);
    frame.v.resize(static_cast<size_t>(cw) * ch);
    for (int cy = 0; cy < ch; ++cy) {
        for (int cx = 0; cx < cw; ++cx) {
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const unsigned char* p = rgba + (static_cast<size_t>(cy * 2 + dy) * width + cx * 2 + dx) * 4;
                    r += p[0] / 4.0;
                    g += p[1] / 4.0;
                    b += p[2] / 4.0;
                }
            }
            frame.u[cy * cw + cx] = toByte(-0.169 * r - 0.331 * g + 0.499 * b + 127.5);
            frame.v[cy * cw + cx] = toByte(0.499 * r - 0.418 * g - 0.0813 * b + 127.5);
        }
    }
    return frame;
}

std::vector<unsigned char> i420ToRgba(const I420Frame& frame) {
    std::vector<unsigned char> rgba(static_cast<size_t>(frame.width) * frame.height * 4);
    int cw = frame.chromaWidth(), ch = frame.chromaHeight();
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            int c = std::min(y / 2, ch - 1) * cw + std::min(x / 2, cw - 1);
            double luma = frame.y[static_cast<size_t>(y) * frame.width + x];
            double u = frame.u[c] - 127.5, v = frame.v[c] - 127.5;
            unsigned char* p = &rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
            p[0] = toByte(luma + 1.402 * v);
            p[1] = toByte(luma - 0.344 * u - 0.714 * v);
            p[2] = toByte(luma + 1.772 * u);
            p[3] = 255;
        }
    }
    return rgba;
}

// Time spent in the library's calls, not in filling the frames.
class LibraryTime {
public:
    template <typename Call>
    void run(Call&& call) {
        auto start = std::chrono::steady_clock::now();
        call();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    double ms = 0;
};

bool writePicture(const std::string& path, const unsigned char* rgba, int width, int height) {
    if (stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) return true;
    std::fprintf(stderr, "quon_sample: cannot write '%s'\n", path.c_str());
    return false;
}

// With --output-every K: writes every K-th frame's result beside the output, "out.png" giving
// "out_0003.png" for frame 3.
class FrameWriter {
public:
    FrameWriter(const Options& options, int width, int height) : mOptions(options), mWidth(width), mHeight(height) {}
    bool wants(int frame) const { return mOptions.outputEvery > 0 && frame % mOptions.outputEvery == 0; }
    void write(int frame, const unsigned char* rgba) const {
        std::filesystem::path output(mOptions.output);
        char number[16];
        std::snprintf(number, sizeof(number), "_%04d", frame);
        output.replace_filename(output.stem().string() + number + output.extension().string());
        writePicture(output.string(), rgba, mWidth, mHeight);
    }

private:
    const Options& mOptions;
    int mWidth, mHeight;
};

// Runs the frames on the image in memory, each from a fresh copy of the picture; the library
// writes each result back into the same memory. Returns the last result as RGBA and the time
// spent in the library.
std::vector<unsigned char> runBuffer(quon_effects_handle handle, const Options& options, const unsigned char* image,
                                     int width, int height, double* totalMs) {
    const FrameWriter frames(options, width, height);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    std::vector<unsigned char> pixels(image, image + bytes);
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    if (!instance) return pixels;
    LibraryTime time;
    if (options.buffer == "rgba") {
        for (int frame = 0; frame < options.frames; ++frame) {
            gFrame = frame + 1;
            pixels.assign(image, image + bytes);
            time.run([&] {
                instance->processBuffer(pixels.data(), static_cast<unsigned>(pixels.size()), width, height, kSdkRgba);
            });
            if (frames.wants(gFrame)) frames.write(gFrame, pixels.data());
        }
        *totalMs = time.ms;
        return pixels;
    }
    if (width < 2 || height < 2) {
        std::fprintf(stderr, "quon_sample: an I420 frame needs at least 2 x 2 pixels\n");
        return pixels;
    }
    const I420Frame input = rgbaToI420(image, width, height);
    I420Frame frame;
    for (int i = 0; i < options.frames; ++i) {
        gFrame = i + 1;
        frame = input;
        uint8_t* planes[3] = {frame.y.data(), frame.u.data(), frame.v.data()};
        // The counts go in as the planes' capacities and come back as the bytes written.
        int planeSizes[3] = {static_cast<int>(frame.y.size()), static_cast<int>(frame.u.size()),
                             static_cast<int>(frame.v.size())};
        time.run([&] { instance->processYUV(planes, planeSizes, width, height, kSdkI420); });
        if (frames.wants(gFrame)) frames.write(gFrame, i420ToRgba(frame).data());
    }
    *totalMs = time.ms;
    return i420ToRgba(frame);
}

// The bundled resource directories, examples/data/resources/*, in name order.
std::vector<std::string> bundledResources() {
    std::vector<std::string> directories;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(QUON_SAMPLE_DEFAULT_RESOURCES, error)) {
        if (entry.is_directory()) directories.push_back(entry.path().string());
    }
    std::sort(directories.begin(), directories.end());
    return directories;
}

// A face film (which stickers otherwise create and play from their scripts), started at once and
// endless; returns once its frames are decoded and its reference face analysed, so that the
// first frame shows it.
void addFaceFilm(lumo::ILumoEngine& engine, const Options& options) {
    auto* lumoEngine = dynamic_cast<lumo::LumoEngine*>(&engine);
    lumo::IFilterRef* ref = nullptr;
    engine.createFilter(lumo::FilterType_FaceMesh, &ref, nullptr);
    delete ref;
    engine.createFilter(options.filmType, &ref, nullptr);
    delete ref;
    auto film = lumoEngine ? std::dynamic_pointer_cast<lumo::filter::FaceFilmFilter>(
                                 lumoEngine->getFilterManager()->findByType(options.filmType))
                           : nullptr;
    if (!film) return;
    std::shared_ptr<lumo::LumoContext> context = lumoEngine->getContext();
    context->runOnThread([&] {
        film->setTarget(options.filmFrames, 10);
        film->setBlendType(options.filmBlend);
        film->start(0, -1);
    });
    std::promise<void> decoded;
    film->getAnimation()->runOnThreadAsync([&decoded] { decoded.set_value(); });
    decoded.get_future().wait();
    context->runOnThread([] {});  // the reference face is analysed there after decoding
}

// The first face's cut-out square (published by the face cut-out filter) as a PNG.
void writeFaceCutout(quon_effects_handle handle, const std::string& path) {
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    auto* engine = dynamic_cast<lumo::LumoEngine*>(instance ? instance->getEngine().get() : nullptr);
    std::shared_ptr<lumo::LumoContext> context = engine ? engine->getContext() : nullptr;
    auto result = context ? std::dynamic_pointer_cast<lumo::FaceSegmentResult>(
                                context->getOutputData(lumo::OutputDataKey_FaceSegment))
                          : nullptr;
    if (!result || !result->textures[0].available) {
        std::fprintf(stderr, "quon_sample: no face cut-out to write to '%s'\n", path.c_str());
        return;
    }
    const lumo::FaceSegmentTexture square = result->textures[0];
    std::vector<unsigned char> pixels;
    // The texture lives in the engine's share group; read it where the engine draws.
    context->runOnThread([&] { pixels = readTexture(static_cast<GLuint>(square.texID), square.width, square.height); });
    if (!stbi_write_png(path.c_str(), square.width, square.height, 4, pixels.data(), square.width * 4)) {
        std::fprintf(stderr, "quon_sample: cannot write '%s'\n", path.c_str());
    }
}

// The makeup filter with a package, through its handle (no C function sets a package).
void addMakeup(lumo::ILumoEngine& engine, const Options& options) {
    lumo::IFilterRef* ref = nullptr;
    engine.createFilter(lumo::FilterType_BeautifulMakeup, &ref, nullptr);
    std::unique_ptr<lumo::IFilterRef> handle(ref);
    auto* makeup = dynamic_cast<lumo::IBeautifulMakeupFilterRef*>(ref);
    if (!makeup) return;
    makeup->setMakeup(lumo::MakeupWrapperType_All, options.makeup.c_str());
    if (options.makeupIntensity < 0) return;
    makeup->setEffectIntensity(lumo::MakeupWrapperType_All, options.makeupIntensity);
    makeup->setIntensity(options.makeupIntensity);
}

// Filters that no C function switches on, made through the handle's engine: the landmark debug
// view, the light effect and the foreground tint, which stickers otherwise create (the first two
// bring the face mesh with them), the face cut-out, a face film, and makeup with its package.
void addEngineFilters(quon_effects_handle handle, const Options& options) {
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    std::shared_ptr<lumo::ILumoEngine> engine = instance ? instance->getEngine() : nullptr;
    if (!engine) return;
    const struct {
        bool wanted;
        lumo::FilterType type;
    } filters[] = {{options.debugLandmarks, lumo::FilterType_Landmark},
                   {options.light, lumo::FilterType_MogicLight},
                   {options.foreground, lumo::FilterType_Foreground},
                   {!options.faceCutout.empty(), lumo::FilterType_FaceMesh},
                   {!options.faceCutout.empty(), lumo::FilterType_FaceSegment}};
    for (const auto& filter : filters) {
        if (!filter.wanted) continue;
        lumo::IFilterRef* ref = nullptr;
        engine->createFilter(filter.type, &ref, nullptr);
        delete ref;  // the filter stays in the chain; the handle is not needed here
    }
    if (!options.filmFrames.empty()) addFaceFilm(*engine, options);
    if (!options.makeup.empty()) addMakeup(*engine, options);
}

// The C functions of one separating effect: portrait segmentation or chroma key.
struct BackgroundFunctions {
    void (*enable)(quon_effects_handle, bool);
    void (*enableBackground)(quon_effects_handle, bool);
    void (*setPath)(quon_effects_handle, const char*, int);
    void (*enableBlur)(quon_effects_handle, bool);
    void (*setBlur)(quon_effects_handle, const quon_effects_blur_param*);
    void (*enableMosaic)(quon_effects_handle, bool);
    void (*setMosaic)(quon_effects_handle, const quon_effects_mosaic_param*);
};

const BackgroundFunctions kSegmentation = {
    quon_effects_enable_portrait_segmentation,
    quon_effects_enable_portrait_segmentation_background,
    quon_effects_set_portrait_segmentation_background_path,
    quon_effects_enable_portrait_segmentation_background_blur,
    quon_effects_set_portrait_segmentation_background_blur_param,
    quon_effects_enable_portrait_segmentation_background_mosaic,
    quon_effects_set_portrait_segmentation_background_mosaic_param,
};

const BackgroundFunctions kChromaKey = {
    quon_effects_enable_chroma_key,
    quon_effects_enable_chroma_key_background,
    quon_effects_set_chroma_key_background_path,
    quon_effects_enable_chroma_key_background_blur,
    quon_effects_set_chroma_key_background_blur_param,
    quon_effects_enable_chroma_key_background_mosaic,
    quon_effects_set_chroma_key_background_mosaic_param,
};

// Portrait segmentation or, with --chroma-key, the chroma key, with the background flags'
// background behind the person.
void setBackgroundEffect(quon_effects_handle handle, const Options& options) {
    const bool keyed = options.chromaKey >= 0;
    const bool background = !options.background.empty() || options.backgroundBlur >= 0 || options.mosaic >= 0;
    // The background and the tint go behind (or onto) the segmented person unless she is keyed.
    if (options.segmentation || ((background || options.foreground) && !keyed)) kSegmentation.enable(handle, true);
    if (!keyed && !background) return;
    const BackgroundFunctions& effect = keyed ? kChromaKey : kSegmentation;
    if (keyed) {
        // The filter's defaults but for the key colour.
        quon_effects_chroma_key_param key{67.0f, 80.0f, 100, options.chromaKey, 10};
        quon_effects_set_chroma_key_param(handle, &key);
    }
    effect.enable(handle, true);
    if (!options.background.empty()) {
        // The SDK's background modes run the other way round from the clip types.
        const int clipToMode[] = {2, 1, 0};
        effect.setPath(handle, options.background.c_str(), clipToMode[options.clip >= 0 ? options.clip : 1]);
        effect.enableBackground(handle, true);
    } else if (options.backgroundBlur >= 0) {
        quon_effects_blur_param blur{options.backgroundBlur};
        effect.setBlur(handle, &blur);
        effect.enableBlur(handle, true);
    } else if (options.mosaic >= 0) {
        quon_effects_mosaic_param mosaic{options.mosaic, options.mosaicType};
        effect.setMosaic(handle, &mosaic);
        effect.enableMosaic(handle, true);
    }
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

    HostContext host;
    if (!host.make(options.plainEgl)) {
        std::fprintf(stderr, "quon_sample: cannot make an OpenGL ES 3 context%s (0x%x)\n",
                     options.plainEgl ? " with plain EGL" : "", eglGetError());
        stbi_image_free(image);
        return 1;
    }
    // Image rows run top to bottom; uploaded as they are, row 0 is the top of the picture in GL
    // row order too, and the read-back below keeps that order. Buffers keep it as well.
    GLuint texture = options.buffer.empty() ? makeTexture(width, height) : 0;

    if (!options.models.empty()) {
        std::vector<const char*> paths = cStrings(options.models);
        quon_effects_set_models(paths.data(), static_cast<int>(paths.size()));
    }
    std::vector<std::string> resources = options.resources.empty() ? bundledResources() : options.resources;
    if (!options.common.empty()) resources.push_back(options.common);  // read last, so it is the common path
    if (!resources.empty()) {
        std::vector<const char*> paths = cStrings(resources);
        quon_effects_set_resources(paths.data(), static_cast<int>(paths.size()));
    }
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_register_error_callback(handle, onError);
    if (options.faceDetection) {
        quon_register_face_detection_callback(handle, onFaces);
        quon_effects_enable_face_detection(handle, true);
    }
    // Effects before the environment: kept, and applied when it is made.
    if (options.smooth >= 0) {
        quon_effects_smooth_param smooth{options.smooth};
        quon_effects_set_smooth_param(handle, &smooth);
        quon_effects_enable_smooth(handle, true);
    }
    // Set before the environment exists, the sticker is applied as it comes up.
    if (!options.pendant.empty()) quon_effects_set_pendant(handle, options.pendant.c_str());
    for (int effect = 0; effect < kEffectFlagCount; ++effect) {
        if (options.effects[effect] < 0) continue;
        kEffectFlags[effect].set(handle, options.effects[effect]);
        kEffectFlags[effect].enable(handle, true);
    }
    if (options.whiten >= 0) {
        quon_effects_whiten_param whiten{options.whiten};
        quon_effects_set_whiten_param(handle, &whiten);
        quon_effects_enable_whiten(handle, true);
    }
    if (options.rosy >= 0) {
        quon_effects_rosy_param rosy{options.rosy};
        quon_effects_set_rosy_param(handle, &rosy);
        quon_effects_enable_rosy(handle, true);
    }
    if (options.filterIntensity >= 0) {
        quon_effects_filter_param filter{options.filterIntensity};
        quon_effects_set_filter_param(handle, &filter);
    }
    if (!options.filter.empty()) quon_effects_set_filter(handle, options.filter.c_str());
    setBackgroundEffect(handle, options);
    quon_effects_init_env(handle, width, height);
    addEngineFilters(handle, options);

    double totalMs = 0;
    std::vector<unsigned char> pixels;
    if (texture) {
        quon_effects_video_frame_param param{width, height, kSdkRgba};
        LibraryTime time;
        int resultTexture = static_cast<int>(texture);
        const FrameWriter frames(options, width, height);
        for (int frame = 0; frame < options.frames; ++frame) {
            gFrame = frame + 1;
            fillTexture(texture, image, width, height);
            time.run([&] { resultTexture = quon_effects_process_texture(handle, static_cast<int>(texture), param); });
            if (frames.wants(gFrame))
                frames.write(gFrame, readTexture(static_cast<GLuint>(resultTexture), width, height).data());
        }
        totalMs = time.ms;
        if (!options.faceCutout.empty()) writeFaceCutout(handle, options.faceCutout);
        quon_effects_uninit_env(handle);
        quon_effects_destroy(&handle);
        pixels = readTexture(static_cast<GLuint>(resultTexture), width, height);
        glDeleteTextures(1, &texture);
    } else {
        pixels = runBuffer(handle, options, image, width, height, &totalMs);
        if (!options.faceCutout.empty()) writeFaceCutout(handle, options.faceCutout);
        quon_effects_uninit_env(handle);
        quon_effects_destroy(&handle);
    }
    stbi_image_free(image);

    if (!writePicture(options.output, pixels.data(), width, height)) return 1;
    std::printf("input %s (%d x %d) as %s, %d frames, %.2f ms per frame, wrote %s\n", options.input.c_str(), width,
                height, options.buffer.empty() ? "texture" : options.buffer.c_str(), options.frames,
                totalMs / options.frames, options.output.c_str());
    return 0;
}
