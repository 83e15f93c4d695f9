// The GL object counter sees what the engine's code makes, on any thread: names, storage and
// waits, and nothing for calls that make nothing.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <thread>

#include "gl/GLUtils.h"
#include "support/GLObjectCounter.h"
#include "support/GLTestSupport.h"

namespace {

TEST(GLObjectCounterTest, CountsNamesStorageAndWaitsOnEveryThread) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    const lumotest::GLObjectCounts before = lumotest::glObjectCounts();
    const GLuint texture = create2DTexture(nullptr, 8, 8, GL_RGBA);  // the engine's own helper
    int frameBuffer = genFramebuffer();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, "abcd");  // no new storage
    glFinish();
    lumotest::GLObjectCounts made = lumotest::glObjectCounts() - before;
    EXPECT_EQ(made.textures, 1);
    EXPECT_EQ(made.framebuffers, 1);
    EXPECT_EQ(made.textureStorage, 1);
    EXPECT_EQ(made.finishes, 1);
    EXPECT_EQ(made.namesMade(), 2) << made;

    std::thread other([] {
        lumotest::HostContext own;
        GLuint buffers[3] = {};
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
        glDeleteBuffers(3, buffers);
    });
    other.join();
    made = lumotest::glObjectCounts() - before;
    EXPECT_EQ(made.buffers, 3);
    EXPECT_EQ(made.bufferStorage, 1);
    deleteFramebuffer(&frameBuffer);
    lumotest::deleteTexture(texture);
}

}  // namespace
