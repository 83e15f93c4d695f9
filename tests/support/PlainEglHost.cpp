/*
 * Builds an EGL context step by step: display, API, attributes, context, then making it current
 * without a surface. A step that fails leaves its reason in mWhy and mContext unset, which is how
 * callers tell that the host is unusable. The destructor undoes the context alone.
 */
#include "support/PlainEglHost.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lumotest {

namespace {

// eglGetError reports the thread's latest EGL call and resets the error, so this has to run
// straight after the failing call.
std::string eglFailure(const char* call) {
    char text[64];
    std::snprintf(text, sizeof text, "%s failed (0x%x)", call, eglGetError());
    return text;
}

EGLDisplay deviceDisplay() {
    // An extension entry point has to be looked up at run time; when it is absent the result is no
    // display.
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (!queryDevices || !queryDevices(8, devices, &count) || count < 1) return EGL_NO_DISPLAY;
    // The last device is Mesa's software device when there are several.
    return eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[count - 1], nullptr);
}

}  // namespace

PlainEglHost::PlainEglHost(const Options& options) {
    // The final 0 keeps a value already set in the environment.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    mDisplay = options.deviceDisplay ? deviceDisplay()
                                     : eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, &major, &minor)) {
        mWhy = "no display: " + eglFailure("eglInitialize");
        return;
    }
    // Context creation uses the API bound to the thread, so this comes first.
    if (!eglBindAPI(options.api)) {
        mWhy = eglFailure("eglBindAPI");
        return;
    }
    std::vector<EGLint> attributes;
    if (options.api == EGL_OPENGL_ES_API) attributes = {EGL_CONTEXT_MAJOR_VERSION, options.majorVersion};
    if (options.loseContextOnReset) {
        attributes.insert(attributes.end(),
                          {EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET});
    }
    // The terminator must stay last, after the optional attributes.
    attributes.push_back(EGL_NONE);
    EGLContext context = eglCreateContext(mDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes.data());
    if (context == EGL_NO_CONTEXT) {
        mWhy = eglFailure("eglCreateContext");
    } else if (!eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        mWhy = eglFailure("eglMakeCurrent");
        // The context is destroyed here because mContext is never set on this path and the
        // destructor would skip it.
        eglDestroyContext(mDisplay, context);
    } else {
        mContext = context;
    }
}

PlainEglHost::~PlainEglHost() {
    if (mContext == EGL_NO_CONTEXT) return;
    // The display stays initialised: the library's contexts may live on it until process exit.
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // A context that is still current is only marked for deletion, hence the release before this.
    eglDestroyContext(mDisplay, mContext);
}

}  // namespace lumotest
