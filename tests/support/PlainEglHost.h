// A host's own GL context made with plain EGL, with no call into the library's context layer, as
// a Linux application, a GStreamer element or a test harness makes it: an initialised display, a
// context without a config, made current on the calling thread without a surface.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lumotest {

class PlainEglHost {
public:
    struct Options {
        const char* name = "surfaceless ES 3";
        // The device platform's display on the software device: a second display handle onto the
        // driver behind the surfaceless platform (which hands out one handle only).
        bool deviceDisplay = false;
        EGLenum api = EGL_OPENGL_ES_API;
        int majorVersion = 3;  // OpenGL ES only
        // A context with this reset strategy only shares with contexts that repeat it.
        bool loseContextOnReset = false;
    };

    explicit PlainEglHost(const Options& options);
    ~PlainEglHost();
    PlainEglHost(const PlainEglHost&) = delete;
    PlainEglHost& operator=(const PlainEglHost&) = delete;

    bool ok() const { return mContext != EGL_NO_CONTEXT; }
    // What went wrong when not ok.
    const std::string& why() const { return mWhy; }
    EGLDisplay display() const { return mDisplay; }
    EGLContext context() const { return mContext; }

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    std::string mWhy;
};

// The two hosts that share with the library: one per display handle.
inline const PlainEglHost::Options kSurfacelessHost{"surfaceless", false};
inline const PlainEglHost::Options kSecondDisplayHost{"second_display_handle", true};

// Test parameters print, and name their cases, by the host's name.
inline void PrintTo(const PlainEglHost::Options& options, std::ostream* out) { *out << options.name; }
inline std::string hostName(const ::testing::TestParamInfo<PlainEglHost::Options>& info) { return info.param.name; }

}  // namespace lumotest
