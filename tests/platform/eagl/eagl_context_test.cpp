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

}  // namespace
