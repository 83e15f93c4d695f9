// EAGL-style GL contexts and share groups over Mesa's surfaceless EGL.
//
// The engine expects the operations an iOS EAGLContext offers: the current context of the
// calling thread, a context's API version and share group, making an OpenGL ES context in a
// share group (or alone), making a context current (or none) and releasing it. A share group is
// the set of EGL contexts created sharing with one another. An EGL context can be current on one
// thread at a time, so every thread that renders makes its own context in the group.
//
// The host's context need not come from this layer: a context made with plain EGL (or by a
// toolkit) that is current on the calling thread stands in as the current context. New contexts
// made in its share group share with it and live on its display; this layer never destroys it.
#pragma once

namespace eagl {

struct Context;
struct Sharegroup;

enum RenderingAPI : int {
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// The context current on the calling thread, or null. For a context this layer did not make, the
// object stands for it until the thread's current context changes; it is never to be released.
Context* currentContext();

// The OpenGL ES major version the context was made for (2 or 3); 0 for null and for a context of
// another client API (desktop OpenGL).
int contextAPI(const Context* context);

// The share group of a context (never null for a live context); null for null.
Sharegroup* contextSharegroup(const Context* context);

// Makes a context for `api` that shares textures and buffers with every context of `sharegroup`,
// on that group's display, or starts a new group on the process-wide display when `sharegroup`
// is null. Returns null on failure (unsupported API, no display, a display without no-config or
// surfaceless contexts, EGL refusing the context).
Context* createContext(int api, Sharegroup* sharegroup);

// Makes `context` current on the calling thread, or none when null. Contexts of this layer have
// no surface; a host's context stand-in comes back with the surfaces it was current with.
bool setCurrentContext(Context* context);

// Gives a context made by createContext up; one still current on the calling thread is made not
// current first. A context made elsewhere is left alone.
void releaseContext(Context* context);

// True when the process-wide display could be initialised.
bool displayAvailable();

}  // namespace eagl
