#include "eagl/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace eagl {

// A share group lives as long as one of its contexts does (each context holds a reference).
struct Sharegroup : std::enable_shared_from_this<Sharegroup> {
    explicit Sharegroup(EGLDisplay display, EGLContext foreign = EGL_NO_CONTEXT)
        : display(display), foreign(foreign) {}
    const EGLDisplay display;  // every member lives on it
    // A context made elsewhere that the group stands for (not owned). Contexts made in it share
    // with it and start a group of their own, so that later members never depend on a context
    // its owner may destroy at any time.
    const EGLContext foreign;
    std::mutex mutex;
    std::vector<EGLContext> members;  // live contexts of this layer; any of them can seed a new member
};

struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext egl = EGL_NO_CONTEXT;
    int api = 0;
    bool owned = true;
    // A host's context comes back with the surfaces it was current with (a window or pbuffer),
    // so making it current again leaves the host drawing where it drew; our contexts have none.
    EGLSurface draw = EGL_NO_SURFACE;
    EGLSurface read = EGL_NO_SURFACE;
    std::shared_ptr<Sharegroup> group;
};

namespace {

thread_local Context* tCurrent = nullptr;        // made current through this layer
thread_local std::unique_ptr<Context> tForeign;  // stands for a current context made elsewhere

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

bool hasExtension(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* p = extensions; p && (p = std::strstr(p, name)); p += length) {
        const bool starts = p == extensions || p[-1] == ' ';
        if (starts && (p[length] == ' ' || p[length] == '\0')) return true;
    }
    return false;
}

// Contexts of this layer have neither a config nor a surface.
bool makesBareContexts(EGLDisplay display) {
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    return (hasExtension(extensions, "EGL_KHR_no_config_context") ||
            hasExtension(extensions, "EGL_MESA_configless_context")) &&
           hasExtension(extensions, "EGL_KHR_surfaceless_context");
}

int clientAPI(EGLDisplay display, EGLContext egl) {
    EGLint type = 0, version = 0;
    if (!eglQueryContext(display, egl, EGL_CONTEXT_CLIENT_TYPE, &type) || type != EGL_OPENGL_ES_API) return 0;
    if (!eglQueryContext(display, egl, EGL_CONTEXT_CLIENT_VERSION, &version)) return 0;
    return version;
}

Context* standInFor(EGLDisplay display, EGLContext egl) {
    if (!tForeign || tForeign->egl != egl || tForeign->display != display) {
        auto context = std::make_unique<Context>();
        context->display = display;
        context->egl = egl;
        context->owned = false;
        context->group = std::make_shared<Sharegroup>(display, egl);
        tForeign = std::move(context);
    }
    // Asked every time: a destroyed context's handle may come back for a new one, and the host
    // may have moved its context to other surfaces.
    tForeign->api = clientAPI(display, egl);
    tForeign->draw = eglGetCurrentSurface(EGL_DRAW);
    tForeign->read = eglGetCurrentSurface(EGL_READ);
    return tForeign.get();
}

}  // namespace

bool displayAvailable() { return processDisplay() != EGL_NO_DISPLAY; }

Context* currentContext() {
    EGLContext egl = eglGetCurrentContext();
    if (egl == EGL_NO_CONTEXT) return nullptr;
    EGLDisplay display = eglGetCurrentDisplay();
    if (tCurrent && tCurrent->egl == egl && tCurrent->display == display) return tCurrent;
    return standInFor(display, egl);
}

int contextAPI(const Context* context) { return context ? context->api : 0; }

Sharegroup* contextSharegroup(const Context* context) { return context ? context->group.get() : nullptr; }

Context* createContext(int api, Sharegroup* sharegroup) {
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3) return nullptr;
    EGLDisplay display = sharegroup ? sharegroup->display : processDisplay();
    if (display == EGL_NO_DISPLAY) return nullptr;
    if (!makesBareContexts(display)) {
        std::fprintf(stderr, "eagl: the display makes no contexts without a config and a surface\n");
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;

    const bool foreign = sharegroup && sharegroup->foreign != EGL_NO_CONTEXT;
    std::shared_ptr<Sharegroup> group =
        sharegroup && !foreign ? sharegroup->shared_from_this() : std::make_shared<Sharegroup>(display);
    std::lock_guard<std::mutex> lock(group->mutex);
    EGLContext shareWith = foreign                  ? sharegroup->foreign
                           : group->members.empty() ? EGL_NO_CONTEXT
                                                    : group->members.front();
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext egl = eglCreateContext(display, EGL_NO_CONFIG_KHR, shareWith, attributes);
    if (egl == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "eagl: eglCreateContext failed (0x%x)\n", eglGetError());
        return nullptr;
    }
    group->members.push_back(egl);
    auto* context = new Context;
    context->display = display;
    context->egl = egl;
    context->api = api;
    context->group = std::move(group);
    return context;
}

bool setCurrentContext(Context* context) {
    EGLDisplay display = context ? context->display : eglGetCurrentDisplay();
    if (!context && display == EGL_NO_DISPLAY) {  // nothing is current
        tCurrent = nullptr;
        return true;
    }
    EGLContext egl = context ? context->egl : EGL_NO_CONTEXT;
    EGLSurface draw = context ? context->draw : EGL_NO_SURFACE;
    EGLSurface read = context ? context->read : EGL_NO_SURFACE;
    if (!eglMakeCurrent(display, draw, read, egl)) {
        std::fprintf(stderr, "eagl: eglMakeCurrent failed (0x%x)\n", eglGetError());
        return false;
    }
    tCurrent = context && context->owned ? context : nullptr;
    return true;
}

void releaseContext(Context* context) {
    if (!context || !context->owned) return;
    if (eglGetCurrentContext() == context->egl) setCurrentContext(nullptr);
    if (tCurrent == context) tCurrent = nullptr;
    {
        std::lock_guard<std::mutex> lock(context->group->mutex);
        auto& members = context->group->members;
        members.erase(std::remove(members.begin(), members.end(), context->egl), members.end());
    }
    // EGL defers the destruction of a context that is still current on another thread.
    eglDestroyContext(context->display, context->egl);
    delete context;
}

}  // namespace eagl
