// The context layer with a host context it did not make: a plain EGL context current on the
// calling thread stands in as the current context, contexts made in its share group see the
// host's textures and live on the host's display, and the host's context is never destroyed.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <functional>
#include <memory>
#include <thread>

#include "eagl/EAGLContext.h"
#include "support/GLTestSupport.h"
#include "support/PlainEglHost.h"

using lumotest::Image;
using lumotest::PlainEglHost;

namespace {

// Makes a context in `group` on a thread of its own and runs `body` with it current.
eagl::Context* onOwnThread(eagl::Sharegroup* group, const std::function<void()>& body) {
    eagl::Context* made = nullptr;
    std::thread thread([&] {
        made = eagl::createContext(eagl::kEAGLRenderingAPIOpenGLES3, group);
        if (made && eagl::setCurrentContext(made)) body();
        eagl::setCurrentContext(nullptr);
    });
    thread.join();
    return made;
}

class EaglWithPlainEglHost : public ::testing::TestWithParam<PlainEglHost::Options> {};

TEST_P(EaglWithPlainEglHost, ContextsInItsGroupSeeItsTexturesOnItsDisplay) {
    auto host = std::make_unique<PlainEglHost>(GetParam());
    ASSERT_TRUE(host->ok()) << host->why();
    const Image pattern = lumotest::quadrantPattern(16, 8);
    GLuint texture = lumotest::uploadTexture(pattern);

    eagl::Context* standIn = eagl::currentContext();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(eagl::currentContext(), standIn) << "one object while the host's context stays current";
    EXPECT_EQ(eagl::contextAPI(standIn), eagl::kEAGLRenderingAPIOpenGLES3);

    EGLDisplay memberDisplay = EGL_NO_DISPLAY;
    Image seen;
    eagl::Context* member = onOwnThread(eagl::contextSharegroup(standIn), [&] {
        memberDisplay = eglGetCurrentDisplay();
        seen = lumotest::readTexture(texture, 16, 8);
    });
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(memberDisplay, host->display());
    EXPECT_EQ(lumotest::maxChannelDifference(seen, pattern), 0);

    // Releasing the stand-in leaves the host's context alone.
    eagl::releaseContext(standIn);
    EXPECT_EQ(eglGetCurrentContext(), host->context());
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, 16, 8), pattern), 0);

    // Later members join through the layer's own contexts, so the host may go first.
    host.reset();
    bool visible = false;
    eagl::Context* later = onOwnThread(eagl::contextSharegroup(member), [&] {
        visible = glIsTexture(texture) == GL_TRUE;
        seen = lumotest::readTexture(texture, 16, 8);
    });
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(visible);
    EXPECT_EQ(lumotest::maxChannelDifference(seen, pattern), 0);
    EXPECT_EQ(eagl::contextSharegroup(later), eagl::contextSharegroup(member));
    eagl::releaseContext(later);
    eagl::releaseContext(member);
}

INSTANTIATE_TEST_SUITE_P(Displays, EaglWithPlainEglHost,
                         ::testing::Values(lumotest::kSurfacelessHost, lumotest::kSecondDisplayHost),
                         lumotest::hostName);

TEST(EaglStandIn, ApiFollowsTheHostsContext) {
    struct Case {
        PlainEglHost::Options host;
        int api;
    } cases[] = {
        {{"ES 3", false, EGL_OPENGL_ES_API, 3}, 3},
        {{"ES 2", false, EGL_OPENGL_ES_API, 2}, 2},
        {{"desktop OpenGL", false, EGL_OPENGL_API}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.name);
        PlainEglHost host(c.host);
        ASSERT_TRUE(host.ok()) << host.why();
        EXPECT_EQ(eagl::contextAPI(eagl::currentContext()), c.api);
    }
    EXPECT_EQ(eagl::currentContext(), nullptr) << "none current once the hosts are gone";
}

// A host that draws into a surface of its own (a window, here a pbuffer) gets its context back
// with that surface, so its default framebuffer still draws where it drew.
TEST(EaglStandIn, HostsContextComesBackWithItsSurface) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_TRUE(display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr));
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    ASSERT_TRUE(eglChooseConfig(display, configAttributes, &config, 1, &configs) && configs == 1)
        << "no pbuffer config on this display";
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 8, EGL_HEIGHT, 8, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext host = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    ASSERT_NE(host, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, surface, surface, host));

    eagl::Context* standIn = eagl::currentContext();
    ASSERT_NE(standIn, nullptr);
    eagl::Context* own = eagl::createContext(eagl::kEAGLRenderingAPIOpenGLES3, eagl::contextSharegroup(standIn));
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(eagl::setCurrentContext(own));
    ASSERT_TRUE(eagl::setCurrentContext(standIn));
    EXPECT_EQ(eglGetCurrentContext(), host);
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), surface);
    EXPECT_EQ(eglGetCurrentSurface(EGL_READ), surface);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel[1], 255) << "the host's surface is its default framebuffer again";

    eagl::releaseContext(own);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, host);
    eglDestroySurface(display, surface);
}

}  // namespace
