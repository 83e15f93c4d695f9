// The render thread's context on real GL: which share group it joins, pixel read-back and the
// frame-buffer copy.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "context/RenderContext.h"
#include "gl/GLUtils.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "support/PlainEglHost.h"

using lumotest::Image;
using lumotest::Rgba;

namespace {

// Red is unique for each column and green for each row in any image up to 256 pixels a side: the
// steps 9 and 11 are odd, so the values do not repeat even after wrapping at 256. Pixel (2, 1) is
// {19, 13, 9, 202}. A flipped, shifted or transposed read-back therefore differs from the pattern,
// and alpha stays within 200..206, so a result with alpha forced to 0 or 255 differs too.
Image distinctPixels(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, Rgba{static_cast<uint8_t>(x * 9 + 1), static_cast<uint8_t>(y * 11 + 2),
                                 static_cast<uint8_t>((x + y) * 3), static_cast<uint8_t>(200 + (x % 7))});
    return image;
}

// Runs `body` on a thread of its own with the render context made and current, as the render
// thread does; the share source is whatever was current on the calling thread.
bool onRenderThread(RenderContext& context, const std::function<void()>& body) {
    // The current context belongs to a thread, so it has to be saved here, before the new thread
    // starts; over there the caller's context is not current.
    context.saveCurrentContext();
    bool created = false;
    std::thread thread([&] {
        created = context.createContext();
        context.makeCurrent();
        if (created) body();
        context.releaseContext();
    });
    // The join makes it safe to read `created`, and whatever `body` wrote through its captures,
    // without a lock. A fatal assertion inside `body` leaves only `body`, so the release still
    // runs.
    thread.join();
    return created;
}

TEST(RenderContextShareGroup, JoinsTheGroupOfAnOpenGLES3Host) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    const Image pattern = distinctPixels(8, 4);
    GLuint hostTexture = lumotest::uploadTexture(pattern);
    // Capturing starts before the context is made, so the messages of createContext are counted.
    lumotest::LogCapture log;
    RenderContext context(8, 4);
    Image seen(8, 4);
    bool visible = false;
    ASSERT_TRUE(onRenderThread(context, [&] {
        EXPECT_EQ(eagl::contextAPI(context.getOwnContext()), 3);
        EXPECT_TRUE(context.reachesShareSource());
        // A texture name is known only within its share group, so this holds only if the new
        // context joined the host's.
        visible = glIsTexture(hostTexture) == GL_TRUE;
        // Frame buffers, unlike textures, are not shared between contexts; this one must be made
        // and deleted on the render thread.
        GLuint fbo = static_cast<GLuint>(genFramebuffer());
        // Reading the pixels shows that the host's texture content is reachable, not just its
        // name.
        context.dumpToBuffer(fbo, hostTexture, 8, 4, seen.pixels.data());
        glDeleteFramebuffers(1, &fbo);
    }));
    EXPECT_TRUE(visible);
    EXPECT_EQ(lumotest::maxChannelDifference(seen, pattern), 0);
    EXPECT_EQ(log.count("RenderContext::createContext, get context share group succeed"), 1);
    EXPECT_EQ(log.count("RenderContext::createContext, create conext succeed, gl version:3"), 1);
    lumotest::deleteTexture(hostTexture);
}

TEST(RenderContextShareGroup, DoesNotShareWithAnOlderApiOrWithoutAHost) {
    struct Case {
        const char* name;
        int hostApi;  // 0: no host context
        const char* message;
        int level;
        bool reaches;  // nothing needs sharing without a host context
    } cases[] = {
        {"OpenGL ES 2 host", eagl::kEAGLRenderingAPIOpenGLES2,
         "RenderContext::createContext, share context failed, current context gl version is 2", lumo::LogLevel_Error,
         false},
        {"no host", 0, "RenderContext::createContext, have no share context, create context directly",
         lumo::LogLevel_Info, true},
    };
    for (const Case& c : cases) {
        // Declared first in the loop body, so it is destroyed last: the host context outlives the
        // log and the render context of its case.
        std::unique_ptr<lumotest::HostContext> host;
        GLuint hostTexture = 0;
        if (c.hostApi) {
            host = std::make_unique<lumotest::HostContext>(c.hostApi);
            ASSERT_TRUE(host->ok()) << c.name;
            hostTexture = lumotest::uploadTexture(distinctPixels(4, 4));
        }
        lumotest::LogCapture log;
        RenderContext context(4, 4);
        // Both flags start at the value the checks below reject, so a body that did not run cannot
        // pass.
        bool visible = true;
        bool reaches = !c.reaches;
        ASSERT_TRUE(onRenderThread(context, [&] {
            // Without a host the texture is 0 and the result is false with no GL query.
            visible = hostTexture && glIsTexture(hostTexture) == GL_TRUE;
            reaches = context.reachesShareSource();
        })) << c.name;
        EXPECT_FALSE(visible) << c.name;
        EXPECT_EQ(reaches, c.reaches) << c.name;
        // The level check in the loop runs only for a matching record; the count makes a missing
        // or repeated message fail as well.
        int matching = 0;
        for (const auto& record : log.records()) {
            if (record.message == std::string("[lumo::engine] ") + c.message) {
                ++matching;
                EXPECT_EQ(record.level, c.level) << c.name;
            }
        }
        EXPECT_EQ(matching, 1) << c.name;
        // In both cases creation still ends in an OpenGL ES 3 context, only outside any share
        // group.
        EXPECT_EQ(log.count("create conext succeed, gl version:3"), 1) << c.name;
        if (hostTexture) lumotest::deleteTexture(hostTexture);
    }
}

// A host context whose reset strategy the engine's context does not repeat: EGL refuses to share
// with it, and the engine goes on with a context of its own that cannot reach the host's textures.
TEST(RenderContextShareGroup, GoesOnWithAContextOfItsOwnWhenEglRefusesTheGroup) {
    lumotest::PlainEglHost::Options options;
    options.loseContextOnReset = true;
    lumotest::PlainEglHost host(options);
    ASSERT_TRUE(host.ok()) << host.why();
    GLuint hostTexture = lumotest::uploadTexture(distinctPixels(4, 4));
    lumotest::LogCapture log;
    RenderContext context(4, 4);
    bool visible = true, reaches = true;
    // The refused share group must not count as a failure: createContext still has to return true,
    // although the fallback is logged as an error.
    ASSERT_TRUE(onRenderThread(context, [&] {
        visible = glIsTexture(hostTexture) == GL_TRUE;
        reaches = context.reachesShareSource();
    }));
    EXPECT_FALSE(visible);
    EXPECT_FALSE(reaches);
    EXPECT_EQ(log.levelOf("RenderContext::createContext, create context in share group failed, create context "
                          "directly"),
              lumo::LogLevel_Error);
    EXPECT_EQ(log.count("create conext succeed, gl version:3"), 1);
    lumotest::deleteTexture(hostTexture);
}

class RenderContextReadBack : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    // The tests of this fixture do not call createContext; their GL work runs on the test thread
    // in the host's context. Declared before `context`, the host is also destroyed after it.
    lumotest::HostContext host;
    RenderContext context{64, 64};
};

TEST_F(RenderContextReadBack, OneReaderPerSize) {
    GLuint tall = create2DTexture(nullptr, 720, 1280, GL_RGBA);
    GLuint small = create2DTexture(nullptr, 256, 256, GL_RGBA);
    GLuint fbo = static_cast<GLuint>(genFramebuffer());
    // Sized for the larger texture, 720 * 1280 * 4 = 3686400 bytes; the 256 x 256 read needs only
    // 262144 of them.
    std::vector<uint8_t> out(720 * 1280 * 4);
    EXPECT_TRUE(context.dumpToBuffer(fbo, tall, 720, 1280, out.data()));
    EXPECT_TRUE(context.dumpToBuffer(fbo, tall, 720, 1280, out.data()));
    EXPECT_TRUE(context.dumpToBuffer(fbo, small, 256, 256, out.data()));
    // Three reads but two sizes: the second 720 x 1280 read reuses the reader of the first.
    EXPECT_EQ(context.readerCount(), 2u);
    glDeleteFramebuffers(1, &fbo);
    ::deleteTexture(static_cast<int>(tall));
    ::deleteTexture(static_cast<int>(small));
}

// Rows come back in GL order, exactly as uploaded, even when the caller left a pixel-pack
// buffer bound (which would otherwise swallow the read); none is left bound afterwards.
TEST_F(RenderContextReadBack, ReadsRowsInGLOrderIntoMemory) {
    const Image pattern = distinctPixels(7, 5);  // 28-byte rows: alignment 4 holds
    GLuint texture = lumotest::uploadTexture(pattern);
    GLuint fbo = static_cast<GLuint>(genFramebuffer());
    GLuint pack = 0;
    glGenBuffers(1, &pack);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack);
    // 140 bytes, room for the whole 7 x 5 image, so a read that went into this buffer would raise
    // no GL error and show only as wrong pixels in memory.
    glBufferData(GL_PIXEL_PACK_BUFFER, 7 * 5 * 4, nullptr, GL_STREAM_READ);

    Image viaTexture(7, 5);
    ASSERT_TRUE(context.dumpToBuffer(fbo, texture, 7, 5, viaTexture.pixels.data()));
    // Starts at -1, so a query that wrote nothing is not mistaken for "no buffer bound".
    GLint bound = -1;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(viaTexture.at(x, y), pattern.at(x, y)) << x << "," << y;

    // dumpToBuffer left the frame buffer bound with the texture: the default-environment read
    // takes whatever is bound.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack);
    Image viaBound(7, 5);
    ASSERT_TRUE(context.dumpToBufferWithDefaultENV(7, 5, viaBound.pixels.data()));
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(lumotest::maxChannelDifference(viaBound, pattern), 0);
    // Both read-back calls asked for 7 x 5 and share one reader.
    EXPECT_EQ(context.readerCount(), 1u);

    glDeleteBuffers(1, &pack);
    glDeleteFramebuffers(1, &fbo);
    lumotest::deleteTexture(texture);
}

TEST_F(RenderContextReadBack, SizesWithoutAReaderFail) {
    lumotest::LogCapture log;
    uint8_t out[16];
    // The size is refused when the reader is looked up, as the log lines below show, so zero names
    // for the frame buffer and texture do not matter here.
    EXPECT_FALSE(context.dumpToBuffer(0, 0, 0, 5, out));
    EXPECT_FALSE(context.dumpToBufferWithDefaultENV(3, -1, out));
    EXPECT_TRUE(log.contains("RenderContext::dumpToBuffer, get pbo failed, width:0, height:5"));
    EXPECT_TRUE(log.contains("RenderContext::dumpToBufferWithDefaultENV, get pbo failed, width:3, height:-1"));
    // A failed lookup leaves no entry behind.
    EXPECT_EQ(context.readerCount(), 0u);
}

TEST_F(RenderContextReadBack, TransferCopiesTheBoundFrameBufferAtTheContextSize) {
    const Image pattern = distinctPixels(64, 64);
    GLuint source = lumotest::uploadTexture(pattern);
    GLuint fbo = static_cast<GLuint>(genFramebuffer());
    // The transfer takes no source argument: it copies from the frame buffer bound here, so
    // nothing may rebind it before the call.
    bind_fbo(source, fbo);
    // At 8 x 8 the output differs from the context's 64 x 64, so a copy that kept the old size
    // would fail the comparison.
    GLuint output = create2DTexture(nullptr, 8, 8, GL_RGBA);
    lumotest::LogCapture log;
    bool done = false;
    context.transferContentToOutput(output, &done);
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.contains("==== RenderContextEGL::transferContentToOutput copy by gpu"));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(output, 64, 64), pattern), 0)
        << "the output takes the context's 64 x 64, whatever its size before";
    glDeleteFramebuffers(1, &fbo);
    lumotest::deleteTexture(source);
    lumotest::deleteTexture(output);
}

}  // namespace
