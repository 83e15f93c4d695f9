// The wrappers behind lumotest::glObjectCounts (tests/support/GLObjectCounter.h): each counts,
// then calls the real GL function (__real_..., resolved by the linker's --wrap).
#include "support/GLObjectCounter.h"

#include <GLES3/gl3.h>

#include <atomic>
#include <ostream>

namespace {

// Running totals for the whole process, added to by the wrappers from whichever thread makes the
// GL call and copied out by glObjectCounts. They only accumulate: deletions are not counted and
// nothing resets them, so a total tells how much was asked for, not how much is alive. A caller
// therefore takes one copy before the work and one after, and operator- gives what was made in
// between. The fields are atomic because threads with their own contexts add to the same totals.
struct Counters {
    std::atomic<int64_t> textures{0}, buffers{0}, framebuffers{0}, renderbuffers{0}, vertexArrays{0}, samplers{0},
        programs{0}, shaders{0}, textureStorage{0}, bufferStorage{0}, finishes{0};
};

// The local static is built on first use, and the language makes that safe between threads, so
// even a GL call from another static initializer finds the totals ready.
Counters& counters() {
    static Counters c;
    return c;
}

}  // namespace

extern "C" {

// C linkage keeps these names unmangled, as the linker must match them exactly. A further function
// needs a declaration here, a wrapper below and its own --wrap option; without the option its
// __real_ name stays unresolved. Calls through a pointer from eglGetProcAddress bypass the
// wrappers.
void __real_glGenTextures(GLsizei n, GLuint* names);
void __real_glGenBuffers(GLsizei n, GLuint* names);
void __real_glGenFramebuffers(GLsizei n, GLuint* names);
void __real_glGenRenderbuffers(GLsizei n, GLuint* names);
void __real_glGenVertexArrays(GLsizei n, GLuint* names);
void __real_glGenSamplers(GLsizei n, GLuint* names);
GLuint __real_glCreateProgram(void);
GLuint __real_glCreateShader(GLenum type);
void __real_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const void* pixels);
void __real_glTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                         GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels);
void __real_glCopyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                             GLsizei height, GLint border);
void __real_glTexStorage2D(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height);
void __real_glTexStorage3D(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height,
                           GLsizei depth);
void __real_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void __real_glFinish(void);

// Adds the number of names, not of calls: n = 3 adds 3 and n = 0 adds nothing.
void __wrap_glGenTextures(GLsizei n, GLuint* names) {
    counters().textures += n;
    __real_glGenTextures(n, names);
}
void __wrap_glGenBuffers(GLsizei n, GLuint* names) {
    counters().buffers += n;
    __real_glGenBuffers(n, names);
}
void __wrap_glGenFramebuffers(GLsizei n, GLuint* names) {
    counters().framebuffers += n;
    __real_glGenFramebuffers(n, names);
}
void __wrap_glGenRenderbuffers(GLsizei n, GLuint* names) {
    counters().renderbuffers += n;
    __real_glGenRenderbuffers(n, names);
}
void __wrap_glGenVertexArrays(GLsizei n, GLuint* names) {
    counters().vertexArrays += n;
    __real_glGenVertexArrays(n, names);
}
void __wrap_glGenSamplers(GLsizei n, GLuint* names) {
    counters().samplers += n;
    __real_glGenSamplers(n, names);
}
// Counted before the real call, so an attempt that returns 0 is included.
GLuint __wrap_glCreateProgram(void) {
    ++counters().programs;
    return __real_glCreateProgram();
}
GLuint __wrap_glCreateShader(GLenum type) {
    ++counters().shaders;
    return __real_glCreateShader(type);
}
// Each call counts as an allocation, even with null pixels or the size the level already has.
// Levels specified one by one count one each, while glTexSubImage2D, which writes into existing
// storage, has no wrapper.
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const void* pixels) {
    ++counters().textureStorage;
    __real_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void __wrap_glTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                         GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels) {
    ++counters().textureStorage;
    __real_glTexImage3D(target, level, internalFormat, width, height, depth, border, format, type, pixels);
}
// Allocates the level it copies into, so it counts like glTexImage2D.
void __wrap_glCopyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                             GLsizei height, GLint border) {
    ++counters().textureStorage;
    __real_glCopyTexImage2D(target, level, internalFormat, x, y, width, height, border);
}
// One call allocates every level, so levels = 4 adds 1, where four glTexImage2D calls would add 4.
void __wrap_glTexStorage2D(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height) {
    ++counters().textureStorage;
    __real_glTexStorage2D(target, levels, internalFormat, width, height);
}
void __wrap_glTexStorage3D(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height,
                           GLsizei depth) {
    ++counters().textureStorage;
    __real_glTexStorage3D(target, levels, internalFormat, width, height, depth);
}
// Counts calls, not bytes: refilling the same buffer this way adds 1 each time.
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    ++counters().bufferStorage;
    __real_glBufferData(target, size, data, usage);
}
void __wrap_glFinish(void) {
    ++counters().finishes;
    __real_glFinish();
}

}  // extern "C"

namespace lumotest {

// The later copy goes on the left: 6 textures minus an earlier 5 gives 1. A new counter has to be
// added here, in glObjectCounts and in operator<<.
GLObjectCounts GLObjectCounts::operator-(const GLObjectCounts& e) const {
    GLObjectCounts d;
    d.textures = textures - e.textures;
    d.buffers = buffers - e.buffers;
    d.framebuffers = framebuffers - e.framebuffers;
    d.renderbuffers = renderbuffers - e.renderbuffers;
    d.vertexArrays = vertexArrays - e.vertexArrays;
    d.samplers = samplers - e.samplers;
    d.programs = programs - e.programs;
    d.shaders = shaders - e.shaders;
    d.textureStorage = textureStorage - e.textureStorage;
    d.bufferStorage = bufferStorage - e.bufferStorage;
    d.finishes = finishes - e.finishes;
    return d;
}

// Each field is loaded separately, so a copy taken while another thread makes objects may mix
// moments; join that thread first for exact figures.
GLObjectCounts glObjectCounts() {
    const Counters& c = counters();
    GLObjectCounts out;
    out.textures = c.textures;
    out.buffers = c.buffers;
    out.framebuffers = c.framebuffers;
    out.renderbuffers = c.renderbuffers;
    out.vertexArrays = c.vertexArrays;
    out.samplers = c.samplers;
    out.programs = c.programs;
    out.shaders = c.shaders;
    out.textureStorage = c.textureStorage;
    out.bufferStorage = c.bufferStorage;
    out.finishes = c.finishes;
    return out;
}

// Lets a failed expectation print the whole set with << made.
std::ostream& operator<<(std::ostream& os, const GLObjectCounts& c) {
    return os << "textures " << c.textures << ", buffers " << c.buffers << ", framebuffers " << c.framebuffers
              << ", renderbuffers " << c.renderbuffers << ", vertex arrays " << c.vertexArrays << ", samplers "
              << c.samplers << ", programs " << c.programs << ", shaders " << c.shaders << "; texture storage "
              << c.textureStorage << ", buffer storage " << c.bufferStorage << "; glFinish " << c.finishes;
}

}  // namespace lumotest
