// Sample host: loads an image, hands it to the library for a number of frames and writes the
// processed frame back out as a PNG. Like a camera, it starts every frame from a fresh copy of
// the picture (with --canvas in the middle of a larger frame, with --motion moving and turning
// from frame to frame); the PNG holds the last frame's result. By default the frame is a GL texture passed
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
#include "util/TimeUtil.h"
#include "PicturePlacement.h"
#include "SampleOptions.h"

namespace {

// The frame being processed, for the face detection lines (the callback runs inside the call).
int gFrame = 0;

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

// The frames handed to the library: the picture as it is, or in the middle of a mid-grey frame of
// another size (--canvas), moving from frame to frame (--motion).
class FrameSource {
public:
    FrameSource(const Options& options, const unsigned char* picture, int width, int height)
        : width(options.canvasWidth > 0 ? options.canvasWidth : width),
          height(options.canvasHeight > 0 ? options.canvasHeight : height),
          mOptions(options),
          mPicture(picture),
          mPictureWidth(width),
          mPictureHeight(height) {}

    // Frame k's pixels (from 0; RGBA, rows down), valid until the next call. With --motion and
    // --fixed-clock, the library's clock moves on 33 ms a frame, as a camera's frames come.
    const unsigned char* frame(int k) {
        if (mOptions.motion && mOptions.fixedClockMs >= 0) lumo::setFixedTimeMs(mOptions.fixedClockMs + 33.0 * k);
        if (!mOptions.motion && mOptions.canvasWidth <= 0) return mPicture;
        if (!mOptions.motion && !mPixels.empty()) return mPixels.data();
        mPixels.resize(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < mPixels.size(); i += 4) {
            mPixels[i] = mPixels[i + 1] = mPixels[i + 2] = 128;
            mPixels[i + 3] = 255;
        }
        placePicture(mPicture, mPictureWidth, mPictureHeight, placement(k), mPixels.data(), width, height);
        return mPixels.data();
    }

    const int width, height;

private:
    // The picture's centre on the frame's; with --motion 2 pixels a frame to the right for 50
    // frames, back 100 to the left of the middle and again, bobbing and rolling.
    PicturePlacement placement(int k) const {
        PicturePlacement placement;
        placement.pivotX = mPictureWidth / 2.0;
        placement.pivotRow = mPictureHeight / 2.0;
        placement.atX = width / 2.0;
        placement.atRow = height / 2.0;
        if (!mOptions.motion) return placement;
        const int step = k % 200;
        placement.atX += step < 50 ? 2.0 * step : step < 150 ? 200.0 - 2.0 * step : 2.0 * step - 400.0;
        placement.atRow += 20.0 * std::sin(2.0 * M_PI * k / 150.0);
        placement.degrees = 10.0 * std::sin(2.0 * M_PI * k / 100.0);
        return placement;
    }

    const Options& mOptions;
    const unsigned char* mPicture;
    int mPictureWidth, mPictureHeight;
    std::vector<unsigned char> mPixels;
};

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
std::vector<unsigned char> runBuffer(quon_effects_handle handle, const Options& options, FrameSource& source,
                                     double* totalMs) {
    const int width = source.width, height = source.height;
    const FrameWriter frames(options, width, height);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    std::vector<unsigned char> pixels(source.frame(0), source.frame(0) + bytes);
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    if (!instance) return pixels;
    LibraryTime time;
    if (options.buffer == "rgba") {
        for (int frame = 0; frame < options.frames; ++frame) {
            gFrame = frame + 1;
            const unsigned char* image = source.frame(frame);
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
    I420Frame frame;
    for (int i = 0; i < options.frames; ++i) {
        gFrame = i + 1;
        frame = rgbaToI420(source.frame(i), width, height);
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
    // The filter reads the package path as the start of its files' paths: the directory, with
    // its separator.
    const std::string package = options.makeup.back() == '/' ? options.makeup : options.makeup + "/";
    makeup->setMakeup(lumo::MakeupWrapperType_All, package.c_str());
    if (options.makeupIntensity < 0) return;
    makeup->setEffectIntensity(lumo::MakeupWrapperType_All, options.makeupIntensity);
    makeup->setIntensity(options.makeupIntensity);
}

// Filters that no C function switches on, made through the handle's engine: the landmark debug
// view, the light effect and the foreground tint, which stickers otherwise create, the face
// cut-out, a face film, and makeup with its package. The debug view brings the face mesh with it;
// the light and the cut-out only read its faces, so the face mesh comes first for them (as a
// sticker lists it before them).
void addEngineFilters(quon_effects_handle handle, const Options& options) {
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    std::shared_ptr<lumo::ILumoEngine> engine = instance ? instance->getEngine() : nullptr;
    if (!engine) return;
    const struct {
        bool wanted;
        lumo::FilterType type;
    } filters[] = {{options.debugLandmarks, lumo::FilterType_Landmark},
                   {options.light, lumo::FilterType_FaceMesh},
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
    void (*setTexture)(quon_effects_handle, int, const quon_effects_video_frame_param*, int);
    void (*setForeground)(quon_effects_handle, const quon_effects_rect*);
    void (*enableBlur)(quon_effects_handle, bool);
    void (*setBlur)(quon_effects_handle, const quon_effects_blur_param*);
    void (*enableMosaic)(quon_effects_handle, bool);
    void (*setMosaic)(quon_effects_handle, const quon_effects_mosaic_param*);
};

const BackgroundFunctions kSegmentation = {
    quon_effects_enable_portrait_segmentation,
    quon_effects_enable_portrait_segmentation_background,
    quon_effects_set_portrait_segmentation_background_path,
    quon_effects_set_portrait_segmentation_background_texture,
    quon_effects_set_portrait_segmentation_foreground_position,
    quon_effects_enable_portrait_segmentation_background_blur,
    quon_effects_set_portrait_segmentation_background_blur_param,
    quon_effects_enable_portrait_segmentation_background_mosaic,
    quon_effects_set_portrait_segmentation_background_mosaic_param,
};

const BackgroundFunctions kChromaKey = {
    quon_effects_enable_chroma_key,
    quon_effects_enable_chroma_key_background,
    quon_effects_set_chroma_key_background_path,
    quon_effects_set_chroma_key_background_texture,
    quon_effects_set_chroma_key_foreground_position,
    quon_effects_enable_chroma_key_background_blur,
    quon_effects_set_chroma_key_background_blur_param,
    quon_effects_enable_chroma_key_background_mosaic,
    quon_effects_set_chroma_key_background_mosaic_param,
};

// A picture of the host's own in a GL texture: the --background-texture image.
struct HostPicture {
    GLuint texture = 0;
    int width = 0, height = 0;
};

HostPicture loadPicture(const std::string& path) {
    HostPicture picture;
    int channels = 0;
    unsigned char* rgba = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (!rgba) {
        std::fprintf(stderr, "quon_sample: cannot read image '%s': %s\n", path.c_str(),
                     stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return picture;
    }
    picture.texture = makeTexture(picture.width, picture.height);
    fillTexture(picture.texture, rgba, picture.width, picture.height);
    stbi_image_free(rgba);
    return picture;
}

// Portrait segmentation or, with --chroma-key, the chroma key, with the background flags'
// background behind the person; `picture` is the --background-texture image.
void setBackgroundEffect(quon_effects_handle handle, const Options& options, const HostPicture& picture) {
    const bool keyed = options.chromaKey >= 0;
    const bool background = options.anyBackground();
    // The background and the tint go behind (or onto) the segmented person unless she is keyed.
    if (options.segmentation || ((background || options.foreground) && !keyed)) kSegmentation.enable(handle, true);
    if (!keyed && !background) return;
    const BackgroundFunctions& effect = keyed ? kChromaKey : kSegmentation;
    if (keyed) {
        // The filter's defaults (similarity 67, smoothness 80) but for what the flags set.
        const float similarity = options.chromaSimilarity >= 0 ? options.chromaSimilarity : 67.0f;
        const float smoothness = options.chromaSmoothness >= 0 ? options.chromaSmoothness : 80.0f;
        quon_effects_chroma_key_param key{similarity, smoothness, 100, options.chromaKey, 10};
        quon_effects_set_chroma_key_param(handle, &key);
    }
    effect.enable(handle, true);
    const int mode = options.clip >= 0 ? options.clip : 1;
    if (!options.background.empty() || picture.texture) {
        if (picture.texture) {
            const quon_effects_video_frame_param param{picture.width, picture.height, kSdkRgba};
            effect.setTexture(handle, static_cast<int>(picture.texture), &param, mode);
        } else {
            effect.setPath(handle, options.background.c_str(), mode);
        }
        effect.enableBackground(handle, true);
        if (!options.foregroundRect.empty()) {
            const std::vector<int>& r = options.foregroundRect;
            const quon_effects_rect rect{r[0], r[1], r[2], r[3]};
            effect.setForeground(handle, &rect);
        }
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
    if (!parseOptions(argc, argv, &options)) {
        printUsage(stderr);
        return 2;
    }
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // Clock-driven effects then look the same in every run.
    if (options.fixedClockMs >= 0) lumo::setFixedTimeMs(options.fixedClockMs);

    int pictureWidth = 0, pictureHeight = 0, channels = 0;
    unsigned char* image = stbi_load(options.input.c_str(), &pictureWidth, &pictureHeight, &channels, 4);
    if (!image) {
        std::fprintf(stderr, "quon_sample: cannot read image '%s': %s\n", options.input.c_str(),
                     stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return 1;
    }
    FrameSource source(options, image, pictureWidth, pictureHeight);
    const int width = source.width, height = source.height;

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

    const HostPicture backgroundPicture = options.backgroundTexture.empty() ? HostPicture{}
                                                                            : loadPicture(options.backgroundTexture);
    if (!options.backgroundTexture.empty() && !backgroundPicture.texture) {
        stbi_image_free(image);
        return 1;
    }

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
    if (!options.advancedConfig.empty()) {
        const quon_effects_advanced_config config{options.advancedConfig.c_str()};
        quon_effects_set_advanced_config(&config);
    }
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_register_error_callback(handle, onError);
    if (options.faceDetection) {
        quon_register_face_detection_callback(handle, onFaces);
        quon_effects_enable_face_detection(handle, true);
    }
    // Effects before the environment: kept, and applied when it is made.
    for (int effect = 0; effect < kIntensityEffectCount; ++effect) {
        if (options.intensities[effect] < 0) continue;
        kIntensityEffects[effect].set(handle, options.intensities[effect]);
        kIntensityEffects[effect].enable(handle, true);
    }
    // Set before the environment exists, the sticker is applied as it comes up.
    if (!options.pendant.empty()) quon_effects_set_pendant(handle, options.pendant.c_str());
    if (options.filterIntensity >= 0) {
        quon_effects_filter_param filter{options.filterIntensity};
        quon_effects_set_filter_param(handle, &filter);
    }
    if (!options.filter.empty()) quon_effects_set_filter(handle, options.filter.c_str());
    setBackgroundEffect(handle, options, backgroundPicture);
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
            fillTexture(texture, source.frame(frame), width, height);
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
        pixels = runBuffer(handle, options, source, &totalMs);
        if (!options.faceCutout.empty()) writeFaceCutout(handle, options.faceCutout);
        quon_effects_uninit_env(handle);
        quon_effects_destroy(&handle);
    }
    stbi_image_free(image);
    // The host's background picture stays until the instance is gone.
    if (backgroundPicture.texture) glDeleteTextures(1, &backgroundPicture.texture);

    if (!writePicture(options.output, pixels.data(), width, height)) return 1;
    std::printf("input %s (%d x %d) as %s, %d frames, %.2f ms per frame, wrote %s\n", options.input.c_str(), width,
                height, options.buffer.empty() ? "texture" : options.buffer.c_str(), options.frames,
                totalMs / options.frames, options.output.c_str());
    return 0;
}
