// The CoreVideo layer on real GL: pixel buffers with padded rows and base-address locks, textures
// that show a buffer's pixels as RGBA in the share group of the cache's context, and the write-back
// of what was rendered into a texture when it is released.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <thread>

#include "corevideo/CoreVideo.h"
#include "eagl/EAGLContext.h"
#include "support/GLTestSupport.h"
#include "support/PixelBufferSupport.h"

using lumotest::Image;
using lumotest::Rgba;

namespace {

// Differs from the zero bytes of a new buffer, so padding that was cleared shows as well as
// padding that was overwritten.
constexpr uint8_t kPadding = 0xA5;

// A buffer holding `image` in its own byte order, its row padding filled with kPadding so that
// writes past a row show.
CVPixelBufferRef makeBuffer(const Image& image, OSType format) {
    // The caller owns the returned buffer and must release it. A null return means creation
    // failed, with the failure already recorded.
    CVPixelBufferRef buffer = nullptr;
    EXPECT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, image.width, image.height, format, nullptr, &buffer),
              kCVReturnSuccess);
    if (!buffer) return nullptr;
    CVPixelBufferLockBaseAddress(buffer, 0);
    // Fills pixels and padding alike. The image is written afterwards and replaces only the pixel
    // bytes, so reversing the two steps would wipe out the picture.
    std::memset(CVPixelBufferGetBaseAddress(buffer), kPadding, CVPixelBufferGetDataSize(buffer));
    CVPixelBufferUnlockBaseAddress(buffer, 0);
    lumotest::writePixelBuffer(buffer, image);
    return buffer;
}

// What the buffer holds; false in `paddingKept` when a padding byte changed.
Image readBuffer(CVPixelBufferRef buffer, bool* paddingKept) {
    *paddingKept = true;
    // The base address is null outside a lock, so the whole scan of the padding happens between
    // lock and unlock.
    CVPixelBufferLockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    auto* base = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    // A pixel takes 4 bytes, so padding runs from width * 4 to the stride. With 10 pixels and a
    // stride of 64 that is bytes 40 to 63 of each row.
    const size_t stride = CVPixelBufferGetBytesPerRow(buffer);
    for (size_t y = 0; y < CVPixelBufferGetHeight(buffer); ++y)
        for (size_t i = CVPixelBufferGetWidth(buffer) * 4; i < stride; ++i)
            *paddingKept = *paddingKept && base[y * stride + i] == kPadding;
    CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    return lumotest::readPixelBuffer(buffer);
}

// Fills the lower-left w x h corner of a texture with `colour` by drawing into it, as the engine does.
void paintCorner(GLuint texture, int w, int h, Rgba colour) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The scissor limits the clear to the corner, so no shader or geometry is needed and the rest
    // of the texture keeps its content.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    glClearColor(colour.r / 255.f, colour.g / 255.f, colour.b / 255.f, colour.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    // The texture cache reads the texture from another context of the share group, which sees this
    // drawing reliably only once it has completed.
    glFinish();
}

// Gives each test a host context and a texture cache made for it. TearDown releases the cache
// while the host, a member, is still alive.
class CoreVideoTextureCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        ASSERT_EQ(CVOpenGLESTextureCacheCreate(kCFAllocatorDefault, nullptr, host.context(), nullptr, &cache),
                  kCVReturnSuccess);
    }
    void TearDown() override { CFRelease(cache); }

    // Asks for a texture over the whole buffer, plane 0. The format has to match the buffer's byte
    // order, GL_BGRA_EXT for 32BGRA and GL_RGBA for 32RGBA, or the cache refuses it.
    CVReturn textureOf(CVPixelBufferRef buffer, GLenum format, CVOpenGLESTextureRef* texture) {
        return CVOpenGLESTextureCacheCreateTextureFromImage(
            kCFAllocatorDefault, cache, buffer, nullptr, GL_TEXTURE_2D, GL_RGBA,
            static_cast<GLsizei>(CVPixelBufferGetWidth(buffer)), static_cast<GLsizei>(CVPixelBufferGetHeight(buffer)),
            format, GL_UNSIGNED_BYTE, 0, texture);
    }

    lumotest::HostContext host;
    CVOpenGLESTextureCacheRef cache = nullptr;
};

// Walks one 10 x 3 buffer through its layout, its locks and its reference count. The figures
// follow from 4 bytes a pixel: a row of 40 is padded to 64, and 3 rows make 192.
TEST(CoreVideoPixelBuffer, RowsArePaddedAndBytesReachableOnlyWhileLocked) {
    CVPixelBufferRef buffer = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 10, 3, kCVPixelFormatType_32BGRA, nullptr, &buffer),
              kCVReturnSuccess);
    EXPECT_EQ(CVPixelBufferGetWidth(buffer), 10u);
    EXPECT_EQ(CVPixelBufferGetHeight(buffer), 3u);
    EXPECT_EQ(CVPixelBufferGetBytesPerRow(buffer), 64u) << "40 bytes of pixels rounded up to 64";
    EXPECT_EQ(CVPixelBufferGetDataSize(buffer), 192u);
    EXPECT_EQ(CVPixelBufferGetPixelFormatType(buffer), kCVPixelFormatType_32BGRA);

    EXPECT_EQ(CVPixelBufferGetBaseAddress(buffer), nullptr);
    EXPECT_EQ(CVPixelBufferLockBaseAddress(buffer, 0), kCVReturnSuccess);
    // Locks nest, and each must be undone with the flags it was taken with. Two locks are taken
    // here, so the address survives the first unlock and turns null after the second.
    EXPECT_EQ(CVPixelBufferLockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly), kCVReturnSuccess);
    auto* base = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base[0], 0) << "a new buffer is zeroed";
    EXPECT_EQ(CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly), kCVReturnSuccess);
    EXPECT_EQ(CVPixelBufferGetBaseAddress(buffer), base) << "still locked once";
    EXPECT_EQ(CVPixelBufferUnlockBaseAddress(buffer, 0), kCVReturnSuccess);
    EXPECT_EQ(CVPixelBufferGetBaseAddress(buffer), nullptr);
    // An unlock with no lock left reports an error.
    EXPECT_EQ(CVPixelBufferUnlockBaseAddress(buffer, 0), kCVReturnError) << "not locked";

    EXPECT_EQ(CFGetRetainCount(buffer), 1);
    EXPECT_EQ(CVPixelBufferRetain(buffer), buffer);
    EXPECT_EQ(CFGetRetainCount(buffer), 2);
    // The first release undoes the retain above, the second gives up the reference from creation.
    // The buffer must not be used after that.
    CVPixelBufferRelease(buffer);
    CVPixelBufferRelease(buffer);
}

// Each case has one thing wrong with it, so the result code tells which check refused it: the
// pixel format or a size.
TEST(CoreVideoPixelBuffer, RefusesFormatsAndSizesItCannotHold) {
    struct Case {
        const char* name;
        size_t width, height;
        OSType format;
        CVReturn result;
    } cases[] = {
        {"420 biplanar", 8, 8, 0x34323076 /* '420v' */, kCVReturnInvalidPixelFormat},
        {"no width", 0, 8, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
        {"no height", 8, 0, kCVPixelFormatType_32RGBA, kCVReturnInvalidSize},
        {"too wide", 16385, 8, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVPixelBufferRef buffer = nullptr;
        EXPECT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, c.width, c.height, c.format, nullptr, &buffer), c.result);
        // A refused creation leaves the caller's pointer null, so there is nothing to release.
        EXPECT_EQ(buffer, nullptr);
    }
}

// For both byte orders, follows one buffer from upload through drawing to write-back. The buffer
// is read before and after the texture is released, which pins down the moment the pixels come
// back.
TEST_F(CoreVideoTextureCache, TexturesShowTheBufferAsRgbaAndGiveTheRenderingBackOnRelease) {
    const Image pattern = lumotest::quadrantPattern(10, 6);  // 10 pixels: rows are padded
    for (OSType format : {kCVPixelFormatType_32BGRA, kCVPixelFormatType_32RGBA}) {
        SCOPED_TRACE(format == kCVPixelFormatType_32BGRA ? "BGRA" : "RGBA");
        CVPixelBufferRef buffer = makeBuffer(pattern, format);
        CVOpenGLESTextureRef texture = nullptr;
        ASSERT_EQ(textureOf(buffer, format == kCVPixelFormatType_32BGRA ? GL_BGRA_EXT : GL_RGBA, &texture),
                  kCVReturnSuccess);
        const GLuint name = CVOpenGLESTextureGetName(texture);
        EXPECT_NE(name, 0u);
        EXPECT_EQ(CVOpenGLESTextureGetTarget(texture), static_cast<GLenum>(GL_TEXTURE_2D));
        // Read in the host's context although the cache made the texture. The pattern is expected
        // unchanged for a BGRA buffer too, so the channels must be in RGBA order by the time a
        // reader sees them.
        EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(name, 10, 6), pattern), 0)
            << "the host's context shares the texture and sees RGBA";
        // One reference belongs to this test and one to the texture, so the buffer would outlive
        // an early release by its creator.
        EXPECT_EQ(CFGetRetainCount(buffer), 2) << "the texture keeps its buffer";

        // Red and blue differ, 200 against 120, so a write-back that forgot to swap them for the
        // BGRA buffer would show.
        const Rgba violet{200, 10, 120, 255};
        paintCorner(name, 3, 2, violet);
        bool paddingKept = false;
        // The texture already holds the violet corner here, yet the buffer must still show the old
        // pattern.
        EXPECT_EQ(lumotest::maxChannelDifference(readBuffer(buffer, &paddingKept), pattern), 0)
            << "nothing is written back before the release";
        // Dropping the last reference writes the pixels back, deletes the GL texture and releases
        // the buffer, which the checks below confirm one by one.
        CFRelease(texture);
        EXPECT_EQ(CFGetRetainCount(buffer), 1);
        EXPECT_EQ(glIsTexture(name), GL_FALSE) << "the GL texture goes with it";

        Image expected = pattern;
        // Rows 0 and 1 of the image are the rows painted at the bottom of the framebuffer: row 0
        // is the same row in image, buffer and texture, with no flip between them.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) expected.set(x, y, violet);
        const Image written = readBuffer(buffer, &paddingKept);
        EXPECT_EQ(lumotest::maxChannelDifference(written, expected), 0);
        EXPECT_TRUE(paddingKept) << "row padding is not the texture's";
        CVPixelBufferRelease(buffer);
    }
}

// The call that would succeed is the 8 x 4 BGRA buffer as a 2D texture with GL_BGRA_EXT and plane
// 0. Each case departs from it in one argument, so the expected code belongs to that argument.
TEST_F(CoreVideoTextureCache, ArgumentsThatDoNotDescribeTheBufferMakeNoTexture) {
    const Image pattern = lumotest::quadrantPattern(8, 4);
    CVPixelBufferRef bgra = makeBuffer(pattern, kCVPixelFormatType_32BGRA);
    CVPixelBufferRef rgba = makeBuffer(pattern, kCVPixelFormatType_32RGBA);
    struct Case {
        const char* name;
        CVPixelBufferRef buffer;
        GLenum target;
        GLint internalFormat;
        GLsizei width, height;
        GLenum format;
        size_t plane;
        CVReturn result;
    } cases[] = {
        {"RGBA buffer read as BGRA", rgba, GL_TEXTURE_2D, GL_RGBA, 8, 4, GL_BGRA_EXT, 0,
         kCVReturnPixelBufferNotOpenGLCompatible},
        {"BGRA buffer read as RGBA", bgra, GL_TEXTURE_2D, GL_RGBA, 8, 4, GL_RGBA, 0,
         kCVReturnPixelBufferNotOpenGLCompatible},
        {"cube map", bgra, GL_TEXTURE_CUBE_MAP, GL_RGBA, 8, 4, GL_BGRA_EXT, 0, kCVReturnPixelBufferNotOpenGLCompatible},
        {"second plane", bgra, GL_TEXTURE_2D, GL_RGBA, 8, 4, GL_BGRA_EXT, 1, kCVReturnPixelBufferNotOpenGLCompatible},
        {"other width", bgra, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT, 0, kCVReturnInvalidSize},
        {"negative height", bgra, GL_TEXTURE_2D, GL_RGBA, 8, -4, GL_BGRA_EXT, 0, kCVReturnInvalidSize},
        {"no buffer", nullptr, GL_TEXTURE_2D, GL_RGBA, 8, 4, GL_BGRA_EXT, 0, kCVReturnInvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that is never dereferenced. Starting from null would hide a failing call that
        // writes null to the output.
        auto untouched = reinterpret_cast<CVOpenGLESTextureRef>(0x1);
        CVOpenGLESTextureRef texture = untouched;
        EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(kCFAllocatorDefault, cache, c.buffer, nullptr, c.target,
                                                               c.internalFormat, c.width, c.height, c.format,
                                                               GL_UNSIGNED_BYTE, c.plane, &texture),
                  c.result);
        EXPECT_EQ(texture, untouched);
    }
    // The refused calls must not keep a reference to the buffer, or it would never be freed.
    EXPECT_EQ(CFGetRetainCount(bgra), 1);
    CVPixelBufferRelease(bgra);
    CVPixelBufferRelease(rgba);
    // A cache cannot be made without a context to share with, and the output stays null.
    CVOpenGLESTextureCacheRef none = nullptr;
    EXPECT_EQ(CVOpenGLESTextureCacheCreate(kCFAllocatorDefault, nullptr, nullptr, nullptr, &none),
              kCVReturnInvalidArgument);
    EXPECT_EQ(none, nullptr);
}

// The cache works in a context of its own: from a thread with no context, and without disturbing
// the context current on the calling thread; a texture outlives the release of its cache.
TEST_F(CoreVideoTextureCache, WorksFromAnyThreadAndLeavesTheCurrentContextAlone) {
    const Image pattern = lumotest::quadrantPattern(8, 4);
    CVPixelBufferRef buffer = makeBuffer(pattern, kCVPixelFormatType_32BGRA);
    CVOpenGLESTextureRef texture = nullptr;
    // Starts as a marker other than null, so the null expected below must have been stored by the
    // thread.
    eagl::Context* currentOnThread = reinterpret_cast<eagl::Context*>(0x1);
    std::thread thread([&] {
        // The result is not checked here, since a fatal assertion would leave only the lambda. The
        // check of texture after the join covers a failed call.
        textureOf(buffer, GL_BGRA_EXT, &texture);
        currentOnThread = eagl::currentContext();
    });
    // The thread's writes to texture and currentOnThread may be read only after it has finished.
    thread.join();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(currentOnThread, nullptr) << "the thread had no context and has none after";
    const GLuint name = CVOpenGLESTextureGetName(texture);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(name, 8, 4), pattern), 0);

    // Covers all 8 x 4 pixels, so a single sample is enough to check the write-back further down.
    paintCorner(name, 8, 4, Rgba{0, 0, 255, 255});
    // One reference is the fixture's and one the texture's.
    EXPECT_EQ(CFGetRetainCount(cache), 2) << "the texture keeps its cache";
    CFRelease(cache);
    // The fixture's reference has just been given up, so the pointer is cleared to keep TearDown
    // from releasing it again.
    cache = nullptr;
    // The texture now holds the last reference to its cache, and the release still has to write
    // the pixels back through it.
    CFRelease(texture);
    EXPECT_EQ(eagl::currentContext(), host.context()) << "the host's context is current again";
    bool paddingKept = false;
    const Image written = readBuffer(buffer, &paddingKept);
    // Opaque blue would come back as red if the channels were not swapped for the BGRA buffer.
    EXPECT_EQ(written.at(5, 2), (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(paddingKept);
    CVPixelBufferRelease(buffer);
}

}  // namespace
