// Counts what the code linked into a test program creates in GL: object names of every kind
// and texture and buffer storage, on every thread, through wrappers the linker puts in front of
// the GL functions (-Wl,--wrap). Only programs linked with the CMake target lumo_gl_object_counter
// have them: the GL tests and the benchmarks.
//
//     const lumotest::GLObjectCounts before = lumotest::glObjectCounts();
//     ... one frame ...
//     EXPECT_EQ((lumotest::glObjectCounts() - before).namesMade(), 0);
#pragma once

#include <cstdint>
#include <iosfwd>

namespace lumotest {

struct GLObjectCounts {
    // Names made (glGen*, glCreateProgram, glCreateShader).
    int64_t textures = 0;
    int64_t buffers = 0;
    int64_t framebuffers = 0;
    int64_t renderbuffers = 0;
    int64_t vertexArrays = 0;
    int64_t samplers = 0;
    int64_t programs = 0;
    int64_t shaders = 0;
    // Storage given to a texture (glTexImage2D/3D, glCopyTexImage2D, glTexStorage2D/3D) or a
    // buffer (glBufferData): a texture's is allocated anew each time, a buffer's respecified.
    int64_t textureStorage = 0;
    int64_t bufferStorage = 0;
    // Finished waits for the GL (glFinish).
    int64_t finishes = 0;

    int64_t namesMade() const {
        return textures + buffers + framebuffers + renderbuffers + vertexArrays + samplers + programs + shaders;
    }
    GLObjectCounts operator-(const GLObjectCounts& earlier) const;
};

// Since the program started.
GLObjectCounts glObjectCounts();

std::ostream& operator<<(std::ostream& os, const GLObjectCounts& counts);

}  // namespace lumotest
