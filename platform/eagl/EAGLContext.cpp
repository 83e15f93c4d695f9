#include "eagl/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace eagl {

// A share group lives as long as one of its contexts does (each context holds a reference).
struct Sharegroup : std::enable_shared_from_this<Sharegroup> {
    std::mutex mutex;
    std::vector<EGLContext> members;  // live contexts; any of them can seed a new member
};

struct Context {
    EGLContext egl = EGL_NO_CONTEXT;
    int api = 0;
    std::shared_ptr<Sharegroup> group;
};

namespace {

thread_local Context* tCurrent = nullptr;

// One display for the process. It is never terminated: contexts may live until process exit,
// and terminating the display would invalidate them under their owners.
EGLDisplay processDisplay() {
    static EGLDisplay display = [] {
        EGLDisplay d = EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (d == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            std::fprintf(stderr, "eagl: eglInitialize failed (0x%x)\n", eglGetError());
            return EGL_NO_DISPLAY;
        }
        return d;
    }();
    return display;
}

}  // namespace

bool displayAvailable() { return processDisplay() != EGL_NO_DISPLAY; }

Context* currentContext() {
    if (tCurrent && eglGetCurrentContext() != tCurrent->egl) return nullptr;
    return tCurrent;
}

int contextAPI(const Context* context) { return context ? context->api : 0; }

Sharegroup* contextSharegroup(const Context* context) { return context ? context->group.get() : nullptr; }

Context* createContext(int api, Sharegroup* sharegroup) {
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3) return nullptr;
    EGLDisplay display = processDisplay();
    if (display == EGL_NO_DISPLAY) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;

    std::shared_ptr<Sharegroup> group = sharegroup ? sharegroup->shared_from_this() : std::make_shared<Sharegroup>();
    std::lock_guard<std::mutex> lock(group->mutex);
    EGLContext shareWith = group->members.empty() ? EGL_NO_CONTEXT : group->members.front();
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext egl = eglCreateContext(display, EGL_NO_CONFIG_KHR, shareWith, attributes);
    if (egl == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "eagl: eglCreateContext failed (0x%x)\n", eglGetError());
        return nullptr;
    }
    group->members.push_back(egl);
    auto* context = new Context;
    context->egl = egl;
    context->api = api;
    context->group = std::move(group);
    return context;
}

bool setCurrentContext(Context* context) {
    EGLDisplay display = processDisplay();
    if (display == EGL_NO_DISPLAY) return false;
    EGLContext egl = context ? context->egl : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl)) {
        std::fprintf(stderr, "eagl: eglMakeCurrent failed (0x%x)\n", eglGetError());
        return false;
    }
    tCurrent = context;
    return true;
}

void releaseContext(Context* context) {
    if (!context) return;
    if (tCurrent == context) setCurrentContext(nullptr);
    {
        std::lock_guard<std::mutex> lock(context->group->mutex);
        auto& members = context->group->members;
        members.erase(std::remove(members.begin(), members.end(), context->egl), members.end());
    }
    // EGL defers the destruction of a context that is still current on another thread.
    eglDestroyContext(processDisplay(), context->egl);
    delete context;
}

}  // namespace eagl
