// EAGL-style GL contexts and share groups over Mesa's surfaceless EGL.
//
// The engine expects the operations an iOS EAGLContext offers: the current context of the
// calling thread, a context's API version and share group, making an OpenGL ES context in a
// share group (or alone), making a context current (or none) and releasing it. A share group is
// the set of EGL contexts created sharing with one another. An EGL context can be current on one
// thread at a time, so every thread that renders makes its own context in the group.
#pragma once

namespace eagl {

struct Context;
struct Sharegroup;

enum RenderingAPI : int {
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// The context made current on the calling thread through this layer, or null.
Context* currentContext();

// The API the context was made for (2 or 3); 0 for null.
int contextAPI(const Context* context);

// The share group of a context (never null for a live context); null for null.
Sharegroup* contextSharegroup(const Context* context);

// Makes a context for `api` that shares textures and buffers with every context of `sharegroup`,
// or starts a new group when `sharegroup` is null. Returns null on failure (unsupported API,
// no display).
Context* createContext(int api, Sharegroup* sharegroup);

// Makes `context` current on the calling thread (no surface), or none when null.
bool setCurrentContext(Context* context);

// Gives the context up. A context still current on the calling thread is made not current first.
void releaseContext(Context* context);

// True when the process-wide display could be initialised.
bool displayAvailable();

}  // namespace eagl
