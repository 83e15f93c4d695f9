// The render thread on real GL: its context joins the share group of the context current on the
// thread that starts it, keeps its own texture-backed frame buffer bound, and copies and reads
// back that frame buffer.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <vector>

#include "context/RenderContext.h"
#include "eagl/EAGLContext.h"
#include "gl/GLUtils.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "thread/RenderThread.h"

using lumotest::HostContext;
using lumotest::Image;
using lumotest::LogCapture;
using lumotest::Rgba;

namespace {

// Each channel is 0 or 255, so dividing by 255 gives exactly 0.0 or 1.0 and an 8-bit frame buffer
// stores it without rounding. That is why the tests can demand a difference of 0.
constexpr Rgba kMagenta{255, 0, 255, 255};
constexpr Rgba kCyan{0, 255, 255, 255};

// Clears the bound frame buffer: the left `split` columns to `left`, the rest to `right`.
void clearHalves(int width, int height, int split, Rgba left, Rgba right) {
    glViewport(0, 0, width, height);
    // glClear obeys the scissor box but not the viewport, so each half needs its own box. With
    // width 16 and split 8 the boxes cover columns 0 to 7 and 8 to 15.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, split, height);
    glClearColor(left.r / 255.f, left.g / 255.f, left.b / 255.f, left.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(split, 0, width - split, height);
    glClearColor(right.r / 255.f, right.g / 255.f, right.b / 255.f, right.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test is context state; left on, it would clip later clears, draws and blits on
    // the same thread to the right half.
    glDisable(GL_SCISSOR_TEST);
}

// Builds on the CPU what clearHalves draws for the same arguments. Column `split` itself already
// belongs to the right half.
Image halves(int width, int height, int split, Rgba left, Rgba right) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, x < split ? left : right);
    return image;
}

// Puts a read-back buffer into an Image for comparison. The size is not checked here, so `bytes`
// must hold width * height * 4 bytes.
Image fromBytes(const std::vector<uint8_t>& bytes, int width, int height) {
    Image image(width, height);
    image.pixels = bytes;
    return image;
}

// Checks sharing in both directions: the render thread draws into a texture of the host, and the
// host reads a texture created on the render thread.
TEST(RenderThread, TexturesWrittenOnTheRenderThreadAreVisibleInTheHostContext) {
    LogCapture log;
    HostContext host;
    ASSERT_TRUE(host.ok());
    const int w = 16, h = 8;
    GLuint hostTexture = lumotest::uploadTexture(lumotest::quadrantPattern(w, h));
    const Image ownPixels = lumotest::quadrantPattern(w, h);

    RenderThread thread("render");
    thread.start(64, 64);
    GLuint ownTexture = 0;
    // The lambda writes to locals of the test, which are read right after the call, so this relies
    // on runOnThread returning only when the lambda has run.
    thread.runOnThread([&] {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        // Frame buffer objects are not shared between contexts, unlike textures, so this one is
        // created, used and deleted on the render thread.
        glGenFramebuffers(1, &fbo);
        bind_fbo(hostTexture, fbo);
        clearHalves(w, h, w / 2, kMagenta, kCyan);
        // Rebind before deleting: deleting a bound frame buffer makes the binding fall back to 0,
        // not to the one the thread had before.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fbo);
        ownTexture = create2DTexture(ownPixels.pixels.data(), w, h, GL_RGBA);
        // As the engine does at the end of every frame.
        glFinish();
    });

    EXPECT_TRUE(log.contains("RenderContext::createContext, get context share group succeed"));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(hostTexture, w, h),
                                             halves(w, h, w / 2, kMagenta, kCyan)),
              0);
    ASSERT_NE(ownTexture, 0u);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(ownTexture, w, h), ownPixels), 0);

    // Runs before stop, while the thread still has a context in which to delete the texture.
    thread.runOnThread([&] { glDeleteTextures(1, &ownTexture); });
    thread.stop();
    lumotest::deleteTexture(hostTexture);
}

TEST(RenderThread, ContextSharesOnlyWithAnOpenGLES3HostContext) {
    struct Case {
        const char* name;
        int hostApi;  // 0: no context current on the starting thread
        const char* message;
        int level;
        // Whether both contexts must be in one share group; not looked at when there is no host.
        bool shares;
    };
    const Case cases[] = {
        {"ES 3 host", eagl::kEAGLRenderingAPIOpenGLES3, "RenderContext::createContext, get context share group succeed",
         lumo::LogLevel_Info, true},
        {"ES 2 host", eagl::kEAGLRenderingAPIOpenGLES2,
         "RenderContext::createContext, share context failed, current context gl version is 2", lumo::LogLevel_Error,
         false},
        {"no host", 0, "RenderContext::createContext, have no share context, create context directly",
         lumo::LogLevel_Info, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::unique_ptr<HostContext> host;
        if (c.hostApi != 0) {
            host = std::make_unique<HostContext>(c.hostApi);
            ASSERT_TRUE(host->ok());
        } else {
            // Sets up the case explicitly, so a context left current on this thread cannot turn it
            // into a sharing case.
            eagl::setCurrentContext(nullptr);
        }
        RenderThread thread("share");
        thread.start(32, 32);
        eagl::Context* own = nullptr;
        // The current context is a per-thread setting, so it has to be asked for on the render
        // thread.
        thread.runOnThread([&] { own = eagl::currentContext(); });
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(eagl::contextAPI(own), eagl::kEAGLRenderingAPIOpenGLES3);
        // Failing to share is logged as an error for an ES 2 host, yet the thread must still come
        // up with an ES 3 context of its own.
        EXPECT_EQ(log.levelOf(c.message), c.level);
        EXPECT_TRUE(log.contains("RenderContext::createContext, create conext succeed, gl version:3"));
        if (host) {
            // Compares two booleans, so the ES 2 case fails if the groups turn out to be the same.
            EXPECT_EQ(eagl::contextSharegroup(own) == eagl::contextSharegroup(host->context()), c.shares);
        }
        thread.stop();
    }
}

TEST(RenderThread, CopyContextCopiesItsFrameBufferIntoATexture) {
    LogCapture log;
    HostContext host;
    ASSERT_TRUE(host.ok());
    // Not square, so a swapped width and height shows.
    const int w = 32, h = 16;
    RenderThread thread("copy");
    thread.start(w, h);

    GLuint target = 0;
    std::vector<uint8_t> defaultPixels(w * h * 4);
    thread.runOnThread([&] {
        // This only reserves a name. No storage is set here, so the check below also depends on
        // copyContext giving the texture its size.
        glGenTextures(1, &target);
        // The thread's own frame buffer is bound by default.
        clearHalves(w, h, 8, kMagenta, kCyan);
        EXPECT_TRUE(thread.dumpToBufferWithDefaultENV(w, h, defaultPixels.data()));
    });
    EXPECT_EQ(lumotest::maxChannelDifference(fromBytes(defaultPixels, w, h), halves(w, h, 8, kMagenta, kCyan)), 0);

    bool done = false;
    thread.copyContext(target, &done);
    // Read with no wait in between, so the copy must be finished when copyContext returns.
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.contains("==== RenderContextEGL::transferContentToOutput copy by gpu"));

    std::vector<uint8_t> copied(w * h * 4);
    thread.runOnThread([&] {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        // Reads the texture back through a temporary frame buffer, hence the saved and restored
        // binding around it.
        EXPECT_TRUE(thread.dumpToBuffer(fbo, target, w, h, copied.data()));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &target);
    });
    EXPECT_EQ(lumotest::maxChannelDifference(fromBytes(copied, w, h), halves(w, h, 8, kMagenta, kCyan)), 0);
    thread.stop();
}

TEST(RenderThread, StopReleasesTheContextAndStartMakesANewOne) {
    HostContext host;
    ASSERT_TRUE(host.ok());
    const int w = 8, h = 8;
    RenderThread thread("restart");
    // The second round starts the same object again after stop and must draw and read back just as
    // well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        thread.start(w, h);
        // Holding a reference keeps the object alive past stop, so it can still be asked for its
        // context afterwards.
        std::shared_ptr<RenderContext> context = thread.getRenderContext();
        ASSERT_TRUE(context);
        std::vector<uint8_t> pixels(w * h * 4);
        thread.runOnThread([&] {
            clearHalves(w, h, 4, kCyan, kMagenta);
            EXPECT_TRUE(thread.dumpToBufferWithDefaultENV(w, h, pixels.data()));
        });
        // Checked before stop as well, so that the null afterwards is known to come from stopping.
        EXPECT_NE(context->getOwnContext(), nullptr);
        EXPECT_EQ(lumotest::maxChannelDifference(fromBytes(pixels, w, h), halves(w, h, 4, kCyan, kMagenta)), 0);
        thread.stop();
        EXPECT_EQ(context->getOwnContext(), nullptr);
    }
}

}  // namespace
