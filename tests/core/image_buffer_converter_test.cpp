// The in-memory frame converter on real GL, run on an engine's render thread: round trips of
// every format at sizes whose plane rows are and are not multiples of 4 bytes, the colours the
// upload gives, the plane layouts the download writes, and refusals that touch no byte. Every
// plane lives in guarded memory, so a read or write past a plane faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorFormat.h"
#include "core/ImageBufferConverter.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "glprograms/convert/YUVUploadProgram.h"
#include "support/GLTestSupport.h"
#include "support/GuardedBytes.h"
#include "support/LogCapture.h"

using lumo::ColorFormat;
using lumo::ImageBufferConverter;
using lumo::LumoTexture;
using lumotest::GuardedBytes;

namespace {

// The names stand in the order of the format values, as the value itself is the index. A value
// outside 0 to 5 gives "other" and does not read past the table.
const char* formatName(int format) {
    static const char* const names[] = {"RGBA", "BGRA", "I420", "YV12", "NV21", "NV12"};
    return format >= 0 && format <= 5 ? names[format] : "other";
}

// The planes of one YUV frame in guarded memory, handed to the converter as a YUVImageBuffer.
// planeSizes start as the planes' capacities.
struct YUVFrame {
    // chromaBytes is the size of one chroma component, passed in by the caller, so a test can ask
    // for a plane that is too small. For 64 x 48 with 768 chroma bytes, I420 gets planes of 3072,
    // 768 and 768 bytes, and NV12 gets 3072 and 1536. In the two-plane case the third capacity
    // goes unused and planes[2] stays null.
    YUVFrame(int format, int width, int height, int64_t chromaBytes) : width(width), height(height) {
        bool interleaved = format == lumo::ColorFormat_NV21 || format == lumo::ColorFormat_NV12;
        count = interleaved ? 2 : 3;
        int64_t capacities[3] = {static_cast<int64_t>(width) * height, interleaved ? chromaBytes * 2 : chromaBytes,
                                 chromaBytes};
        for (int i = 0; i < count; ++i) {
            memory.push_back(std::make_unique<GuardedBytes>(static_cast<size_t>(capacities[i])));
            planes[i] = memory.back()->data();
            planeSizes[i] = static_cast<int>(capacities[i]);
        }
        // The tests change planes and planeSizes after this point and expect the converter to
        // notice, so they rely on the buffer working on these two arrays and not on copies.
        buffer = std::make_unique<lumo::YUVImageBuffer>(width, height, planes, planeSizes, format);
    }
    uint8_t* plane(int i) const { return planes[i]; }
    // The allocated size, taken from the memory and not from planeSizes, which tests and downloads
    // may change. Fills and comparisons that use it stay inside the plane.
    int capacity(int i) const { return static_cast<int>(memory[i]->size()); }
    // Looks at the bytes in front of each plane. An access past the end needs no check here,
    // because it faults at the guard page as it happens.
    bool guardsIntact() const {
        return std::all_of(memory.begin(), memory.end(), [](const auto& m) { return m->frontIntact(); });
    }

    int width, height, count = 0;
    // Owns the bytes that planes points into. It is declared before buffer, so the buffer is
    // destroyed first and never outlives its memory.
    std::vector<std::unique_ptr<GuardedBytes>> memory;
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int planeSizes[3] = {0, 0, 0};
    std::unique_ptr<lumo::YUVImageBuffer> buffer;
};

// Luma varies from pixel to pixel, so a sheared or shifted row shows; chroma ramps gently across
// (U) and down (V), which the upload's bilinear chroma and the download's 2 x 2 mean carry over
// unchanged. All values stay where the RGB in between does not clip.
uint8_t lumaAt(int x, int y) { return static_cast<uint8_t>(64 + (x * 7 + y * 13) % 128); }
// Multiplying before dividing keeps the ramp alive in integers; cx / chromaWidth alone would be 0
// everywhere. With 320 columns the value rises by one every 10 columns, from 112 to 143 (32 * 319
// / 320 = 31).
uint8_t uAt(int cx, int chromaWidth) { return static_cast<uint8_t>(112 + 32 * cx / chromaWidth); }
// The same ramp downwards: with 240 rows, row 0 gives 144 and row 239 gives 113. U runs across and
// V runs down, so exchanged chroma planes do not look alike.
uint8_t vAt(int cy, int chromaHeight) { return static_cast<uint8_t>(144 - 32 * cy / chromaHeight); }

// Writes the same picture in each layout, and the switch alone decides where U and V go. Each
// chroma plane must hold at least cw * ch samples, or twice that when they are interleaved.
void fillPattern(YUVFrame& frame, int format) {
    // Rounds down, so an odd last column or row gets luma but no chroma: 541 x 361 gives 270 x
    // 180.
    int cw = frame.width / 2, ch = frame.height / 2;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) frame.plane(0)[y * frame.width + x] = lumaAt(x, y);
    for (int cy = 0; cy < ch; ++cy) {
        for (int cx = 0; cx < cw; ++cx) {
            uint8_t u = uAt(cx, cw), v = vAt(cy, ch);
            switch (format) {
                case lumo::ColorFormat_I420:
                    frame.plane(1)[cy * cw + cx] = u;
                    frame.plane(2)[cy * cw + cx] = v;
                    break;
                case lumo::ColorFormat_YV12:
                    frame.plane(1)[cy * cw + cx] = v;
                    frame.plane(2)[cy * cw + cx] = u;
                    break;
                case lumo::ColorFormat_NV12:
                    // Sample n of an interleaved plane takes bytes 2n and 2n + 1. With cw = 270,
                    // cx = 2 and cy = 1, n is 272 and the pair sits at bytes 544 and 545.
                    frame.plane(1)[(cy * cw + cx) * 2] = u;
                    frame.plane(1)[(cy * cw + cx) * 2 + 1] = v;
                    break;
                case lumo::ColorFormat_NV21:
                    frame.plane(1)[(cy * cw + cx) * 2] = v;
                    frame.plane(1)[(cy * cw + cx) * 2 + 1] = u;
                    break;
            }
        }
    }
}

// Both arrays must hold count bytes; a count of 0 gives 0. The result is the largest single error,
// so one bad byte is not averaged away.
int maxDifference(const uint8_t* a, const uint8_t* b, int count) {
    int worst = 0;
    for (int i = 0; i < count; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Gives each test a running engine and a converter initialised on that engine's render thread.
// Test bodies make textures and call upload and download inside onRenderThread, then check the
// results on the test's own thread.
class ImageBufferConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        engine = std::make_unique<lumo::LumoEngine>();
        engine->init(640, 480);
        context = engine->getContext();
        onRenderThread([&] { converter.init(context); });
    }
    void TearDown() override {
        // The converter and the textures are given up while the engine still runs, because their
        // GL work belongs on its render thread. After engine.reset() there would be no thread to
        // do it on.
        onRenderThread([&] {
            converter.release();
            for (auto& texture : textures) {
                GLuint id = static_cast<GLuint>(texture->id);
                if (texture->id > 0) glDeleteTextures(1, &id);
            }
            textures.clear();
        });
        // The fixture drops its own reference first, so that it does not keep the context alive
        // beyond the engine.
        context.reset();
        engine.reset();
    }

    // Tasks capture locals by reference, and the callers read the results on the next line, so
    // this relies on runOnThread returning only once the task has finished. An ASSERT inside a
    // task leaves just the lambda; the test body goes on, so results have to be checked again
    // outside.
    void onRenderThread(const std::function<void()>& task) { context->runOnThread(task); }

    // An RGBA texture of the test's own, deleted at tear-down; on the render thread.
    LumoTexture* makeTexture(int width, int height) {
        // The vector holds pointers, so a texture handed out earlier keeps its address when the
        // vector grows. The caller must not delete it.
        textures.push_back(std::make_unique<LumoTexture>(width, height));
        return textures.back().get();
    }

    // The texture's pixels, row 0 first; on the render thread.
    std::vector<uint8_t> pixelsOf(const LumoTexture* texture) {
        std::vector<uint8_t> pixels(static_cast<size_t>(texture->width) * texture->height * 4);
        context->dumpToBuffer(context->getFbo(), texture->id, texture->width, texture->height, pixels.data());
        return pixels;
    }

    // Declared first and therefore destroyed last, after the engine, the context and the
    // converter.
    lumotest::HostContext host;
    std::unique_ptr<lumo::LumoEngine> engine;
    std::shared_ptr<lumo::LumoContext> context;
    ImageBufferConverter converter;
    std::vector<std::unique_ptr<LumoTexture>> textures;
};

struct RoundTripCase {
    int width, height;
    // Stated as a number and not computed from the size: 542 x 362 has 271 * 181 = 49051, and 541
    // x 361 has 270 * 180 = 48600, the same as 540 x 360.
    int64_t chromaPlaneBytes;  // width / 2 x height / 2: the odd last column or row has no chroma
};

// 640 x 480 is a candidate size; 540 has chroma rows of 270 bytes, 542 luma rows of 542 bytes
// and chroma rows of 271, 541 x 361 odd luma rows and an odd row and column without chroma.
const RoundTripCase kSizes[] = {
    {640, 480, 76800},
    {540, 360, 48600},
    {542, 362, 49051},
    {541, 361, 48600},
};

TEST_F(ImageBufferConverterTest, YUVRoundTripsKeepPlanesAndFillPlaneSizes) {
    for (const RoundTripCase& size : kSizes) {
        // Walks the formats by value, which needs the four YUV formats to be consecutive from I420
        // to NV12.
        for (int format = lumo::ColorFormat_I420; format <= lumo::ColorFormat_NV12; ++format) {
            SCOPED_TRACE(std::string(formatName(format)) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            YUVFrame in(format, size.width, size.height, size.chromaPlaneBytes);
            YUVFrame out(format, size.width, size.height, size.chromaPlaneBytes);
            fillPattern(in, format);
            // Zero lies far from the pattern, whose luma starts at 64 and chroma at 112, so a byte
            // the download leaves out shows as a large difference.
            for (int i = 0; i < out.count; ++i) std::memset(out.plane(i), 0, out.capacity(i));
            // Starts at -1, which is neither success (0) nor refusal (1), so a task that did not
            // run cannot pass for either.
            int uploaded = -1, downloaded = -1;
            onRenderThread([&] {
                LumoTexture* texture = makeTexture(size.width, size.height);
                uploaded = converter.upload(in.buffer.get(), texture);
                downloaded = converter.download(texture, out.buffer.get());
            });
            ASSERT_EQ(uploaded, 0);
            ASSERT_EQ(downloaded, 0);
            EXPECT_EQ(out.planeSizes[0], size.width * size.height);
            for (int i = 1; i < out.count; ++i) {
                // Two planes mean interleaved chroma, which needs both components in one plane:
                // 98102 bytes for 542 x 362.
                EXPECT_EQ(out.planeSizes[i], out.count == 2 ? size.chromaPlaneBytes * 2 : size.chromaPlaneBytes);
            }
            for (int i = 0; i < in.count; ++i) {
                // A difference of 1 is allowed because the values are rounded to bytes on the way
                // to RGB and again on the way back. The whole input plane is compared, including
                // the odd last luma column and row.
                EXPECT_LE(maxDifference(in.plane(i), out.plane(i), in.capacity(i)), 1) << "plane " << i;
            }
            EXPECT_TRUE(in.guardsIntact() && out.guardsIntact());
        }
    }
}

TEST_F(ImageBufferConverterTest, FourByteRoundTripsAreExact) {
    for (const RoundTripCase& size : kSizes) {
        for (int format : {lumo::ColorFormat_RGBA, lumo::ColorFormat_BGRA}) {
            SCOPED_TRACE(std::string(formatName(format)) + " " + std::to_string(size.width));
            size_t bytes = static_cast<size_t>(size.width) * size.height * 4;
            GuardedBytes in(bytes), out(bytes);
            // i * 31 alone repeats every 256 bytes, and a 640-pixel row is 2560 bytes, so all its
            // rows would be equal and a shift by a row would go unseen. Adding i / 4096 moves the
            // pattern on: byte 0 is 0 and byte 4096 is 1. The alpha bytes vary too.
            for (size_t i = 0; i < bytes; ++i) in.data()[i] = static_cast<uint8_t>(i * 31 + i / 4096);
            std::memset(out.data(), 0, bytes);
            lumo::DirectImageBuffer source(size.width, size.height, in.data(), bytes, format);
            lumo::DirectImageBuffer result(size.width, size.height, out.data(), bytes, format);
            int uploaded = -1, downloaded = -1, textureFormat = -1;
            onRenderThread([&] {
                LumoTexture* texture = makeTexture(size.width, size.height);
                uploaded = converter.upload(&source, texture);
                textureFormat = texture->colorFormat;
                downloaded = converter.download(texture, &result);
            });
            ASSERT_EQ(uploaded, 0);
            ASSERT_EQ(downloaded, 0);
            // The bytes go in as they are; the texture says which order they are in.
            EXPECT_EQ(textureFormat, format);
            // No colour conversion takes place, so unlike the YUV round trip there is no
            // tolerance.
            EXPECT_EQ(std::memcmp(in.data(), out.data(), bytes), 0);
        }
    }
}

// 128 is read as 128 / 255 - 0.5, a little above zero chroma.
TEST_F(ImageBufferConverterTest, UploadGivesTheFullRangeColours) {
    struct Case {
        int format;
        uint8_t y, u, v;
        lumotest::Rgba expected;
    };
    // The chroma offset is half a step of 255. For Y = 128 this gives R = 128 + 1.402 * 0.5 =
    // 128.7, G = 128 - (0.344 + 0.714) * 0.5 = 127.5 and B = 128 + 1.772 * 0.5 = 128.9. For Y =
    // 255, red and blue clip at 255 while green drops to about 254.5.
    const Case cases[] = {
        {lumo::ColorFormat_NV12, 128, 128, 128, {129, 127, 129, 255}},
        {lumo::ColorFormat_NV12, 255, 128, 128, {255, 254, 255, 255}},
        {lumo::ColorFormat_NV21, 128, 128, 128, {129, 127, 129, 255}},
        {lumo::ColorFormat_I420, 255, 128, 128, {255, 254, 255, 255}},
    };
    constexpr int kSide = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(formatName(c.format)) + " Y=" + std::to_string(c.y));
        YUVFrame in(c.format, kSide, kSide, kSide * kSide / 4);
        std::memset(in.plane(0), c.y, in.capacity(0));
        for (int i = 1; i < in.count; ++i) std::memset(in.plane(i), c.u, in.capacity(i));  // u == v here
        std::vector<uint8_t> pixels;
        onRenderThread([&] {
            LumoTexture* texture = makeTexture(kSide, kSide);
            ASSERT_EQ(converter.upload(in.buffer.get(), texture), 0);
            pixels = pixelsOf(texture);
        });
        // If the upload fails inside the task, pixels stays empty and the loop below would find no
        // difference. This check stops that from passing.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSide * kSide * 4));
        const uint8_t expected[4] = {c.expected.r, c.expected.g, c.expected.b, c.expected.a};
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - expected[i % 4]));
        EXPECT_LE(worst, 1);
    }
}

// One colour downloaded into each layout: Y, U and V land in the planes, and the pair order, of
// the format. YV12 is I420 with the chroma planes swapped.
TEST_F(ImageBufferConverterTest, DownloadWritesEachLayout) {
    // (200, 100, 50): Y = 124.2, U = 85.6, V = 181.4 in full-range BT.601.
    constexpr uint8_t kY = 124, kU = 86, kV = 181;
    constexpr int kWidth = 64, kHeight = 48;
    struct Expected {
        int format;
        // One value for a plane of a single component, two for a plane of pairs, where even bytes
        // must match the first and odd bytes the second. The order inside the braces is thus what
        // tells NV12 from NV21.
        std::vector<std::vector<uint8_t>> planePatterns;  // repeated over each plane
    };
    const Expected cases[] = {
        {lumo::ColorFormat_I420, {{kY}, {kU}, {kV}}},
        {lumo::ColorFormat_YV12, {{kY}, {kV}, {kU}}},
        {lumo::ColorFormat_NV12, {{kY}, {kU, kV}}},
        {lumo::ColorFormat_NV21, {{kY}, {kV, kU}}},
    };
    std::vector<uint8_t> rgba(kWidth * kHeight * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 50;
        rgba[i + 3] = 255;
    }
    lumo::DirectImageBuffer source(kWidth, kHeight, rgba.data(), rgba.size(), lumo::ColorFormat_RGBA);
    for (const Expected& c : cases) {
        SCOPED_TRACE(formatName(c.format));
        YUVFrame out(c.format, kWidth, kHeight, kWidth * kHeight / 4);
        int result = -1;
        onRenderThread([&] {
            LumoTexture* texture = makeTexture(kWidth, kHeight);
            ASSERT_EQ(converter.upload(&source, texture), 0);
            result = converter.download(texture, out.buffer.get());
        });
        ASSERT_EQ(result, 0);
        // Must hold before the loop, which uses the plane number as an index into planePatterns.
        ASSERT_EQ(out.count, static_cast<int>(c.planePatterns.size()));
        for (int p = 0; p < out.count; ++p) {
            const std::vector<uint8_t>& pattern = c.planePatterns[p];
            int worst = 0;
            for (int i = 0; i < out.planeSizes[p]; ++i) {
                worst = std::max(worst, std::abs(out.plane(p)[i] - pattern[i % pattern.size()]));
            }
            EXPECT_LE(worst, 1) << "plane " << p;
        }
    }
}

TEST_F(ImageBufferConverterTest, TheSamePlanesAsYV12SwapChroma) {
    constexpr int kSide = 16;
    // As I420: U = 100, V = 160. As YV12 the same memory reads U = 160, V = 100.
    auto uploadAs = [&](int format, uint8_t second, uint8_t third) {
        YUVFrame in(format, kSide, kSide, kSide * kSide / 4);
        std::memset(in.plane(0), 128, in.capacity(0));
        std::memset(in.plane(1), second, in.capacity(1));
        std::memset(in.plane(2), third, in.capacity(2));
        std::vector<uint8_t> pixels;
        onRenderThread([&] {
            LumoTexture* texture = makeTexture(kSide, kSide);
            ASSERT_EQ(converter.upload(in.buffer.get(), texture), 0);
            pixels = pixelsOf(texture);
        });
        return pixels;
    };
    std::vector<uint8_t> asI420 = uploadAs(lumo::ColorFormat_I420, 100, 160);
    std::vector<uint8_t> asYV12 = uploadAs(lumo::ColorFormat_YV12, 100, 160);
    std::vector<uint8_t> swappedI420 = uploadAs(lumo::ColorFormat_I420, 160, 100);
    // An upload that fails inside the lambda returns an empty vector, and empty results would
    // compare as equal.
    ASSERT_FALSE(asI420.empty());
    // Shows that the format matters at all; the next check shows that it matters in the right way.
    // That one is exact, since both uploads should feed the same Y, U and V into the same
    // conversion.
    EXPECT_NE(asI420, asYV12);
    EXPECT_EQ(asYV12, swappedI420);
}

TEST_F(ImageBufferConverterTest, UploadProgramIsRebuiltForAnotherFormatOnly) {
    // Returns the program the converter holds after the upload. The pointer belongs to the
    // converter, and another format may replace the program behind it.
    auto upload = [&](int format, int width, int height) {
        YUVFrame in(format, width, height, (width / 2) * (height / 2));
        for (int i = 0; i < in.count; ++i) std::memset(in.plane(i), 128, in.capacity(i));
        onRenderThread([&] {
            LumoTexture* texture = makeTexture(width, height);
            ASSERT_EQ(converter.upload(in.buffer.get(), texture), 0);
        });
        return converter.getUploadProgram();
    };
    // Later this pointer is compared with null and not followed, because the I420 upload that
    // comes next may have ended the object.
    YUVUploadProgram* nv12 = upload(lumo::ColorFormat_NV12, 32, 32);
    YUVUploadProgram* i420 = upload(lumo::ColorFormat_I420, 32, 32);
    ASSERT_NE(i420, nullptr);
    EXPECT_EQ(i420->format, lumo::ColorFormat_I420);
    EXPECT_NE(nv12, nullptr);
    // Same format at another size: the program must stay the same object while its textures take
    // the new size. For 48 x 16 the chroma is 24 x 8.
    EXPECT_EQ(upload(lumo::ColorFormat_I420, 48, 16), i420);
    EXPECT_EQ(i420->yTexture.width, 48);
    EXPECT_EQ(i420->uTexture.width, 24);
    EXPECT_EQ(i420->vTexture.height, 8);
}

// Refused buffers leave every byte as it was: the memory ends at a guard page and the output
// planes are checked against their fill.
TEST_F(ImageBufferConverterTest, RefusedBuffersAreNotRead) {
    constexpr int kWidth = 64, kHeight = 48;
    constexpr int kFrame = kWidth * kHeight;
    // One byte short of the 12288 that 64 x 48 pixels of four bytes need.
    GuardedBytes shortRgba(kFrame * 4 - 1);
    std::memset(shortRgba.data(), 7, shortRgba.size());
    lumo::DirectImageBuffer shortBuffer(kWidth, kHeight, shortRgba.data(), shortRgba.size(), lumo::ColorFormat_RGBA);
    // Large enough for any layout of this size (I420 needs 4608 bytes), so the three buffers on it
    // can be refused for their format or their area, but not for a lack of bytes.
    GuardedBytes rgba(kFrame * 4);
    std::memset(rgba.data(), 7, rgba.size());
    lumo::DirectImageBuffer unknownFormat(kWidth, kHeight, rgba.data(), rgba.size(), 6);
    lumo::DirectImageBuffer yuvInAPlainBuffer(kWidth, kHeight, rgba.data(), rgba.size(), lumo::ColorFormat_I420);
    lumo::DirectImageBuffer noArea(0, kHeight, rgba.data(), rgba.size(), lumo::ColorFormat_RGBA);
    // Both chroma planes really are one byte short, 767 instead of 768, so reading a full plane
    // would hit the guard page. The NV21 frame below has all its memory and only states too
    // little.
    YUVFrame shortPlane(lumo::ColorFormat_I420, kWidth, kHeight, kFrame / 4 - 1);
    YUVFrame shortPairs(lumo::ColorFormat_NV21, kWidth, kHeight, kFrame / 4);
    shortPairs.planeSizes[1] -= 1;  // states one byte less than the interleaved plane needs
    YUVFrame missingPlane(lumo::ColorFormat_NV12, kWidth, kHeight, kFrame / 4);
    // Clears the pointer but not the memory behind it, so count is still 2. The loops over these
    // frames therefore test each pointer before using it.
    missingPlane.planes[1] = nullptr;
    for (YUVFrame* frame : {&shortPlane, &shortPairs, &missingPlane}) {
        for (int i = 0; i < frame->count; ++i)
            if (frame->planes[i]) std::memset(frame->planes[i], 7, frame->capacity(i));
    }
    struct Case {
        const char* name;
        lumo::ImageBuffer* buffer;
    };
    const Case cases[] = {
        {"short RGBA", &shortBuffer},
        {"format 6", &unknownFormat},
        {"I420 in a plain buffer", &yuvInAPlainBuffer},
        {"no area", &noArea},
        {"short I420 chroma plane", shortPlane.buffer.get()},
        {"short NV21 pairs", shortPairs.buffer.get()},
        {"NV12 without its chroma plane", missingPlane.buffer.get()},
    };
    // Each buffer is tried in both directions. The texture has the full size, so a refusal comes
    // from the buffer and not from a mismatch with the texture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int uploaded = -1, downloaded = -1;
        onRenderThread([&] {
            LumoTexture* texture = makeTexture(kWidth, kHeight);
            uploaded = converter.upload(c.buffer, texture);
            downloaded = converter.download(texture, c.buffer);
        });
        EXPECT_EQ(uploaded, 1);
        EXPECT_EQ(downloaded, 1);
    }
    auto allSevens = [](const uint8_t* p, size_t n) { return std::all_of(p, p + n, [](uint8_t b) { return b == 7; }); };
    EXPECT_TRUE(allSevens(shortRgba.data(), shortRgba.size()));
    EXPECT_TRUE(allSevens(rgba.data(), rgba.size()));
    for (YUVFrame* frame : {&shortPlane, &shortPairs, &missingPlane}) {
        for (int i = 0; i < frame->count; ++i)
            if (frame->planes[i]) {
                EXPECT_TRUE(allSevens(frame->planes[i], frame->capacity(i)));
            }
        EXPECT_TRUE(frame->guardsIntact());
    }
    // A completed download would have put 1536 here; the stated 1535 must survive.
    EXPECT_EQ(shortPairs.planeSizes[1], kFrame / 2 - 1);  // a refused download leaves the counts alone
}

TEST_F(ImageBufferConverterTest, DownloadRefusesASourceOfAnotherSize) {
    GuardedBytes rgba(32 * 32 * 4);
    std::memset(rgba.data(), 7, rgba.size());
    // Valid in itself, with exactly the 4096 bytes that 32 x 32 needs, as is the I420 frame below.
    // The 64 x 64 source is the one thing left to refuse.
    lumo::DirectImageBuffer buffer(32, 32, rgba.data(), rgba.size(), lumo::ColorFormat_RGBA);
    YUVFrame yuv(lumo::ColorFormat_I420, 32, 32, 16 * 16);
    int rgbaResult = -1, yuvResult = -1;
    onRenderThread([&] {
        LumoTexture* larger = makeTexture(64, 64);
        rgbaResult = converter.download(larger, &buffer);
        yuvResult = converter.download(larger, yuv.buffer.get());
    });
    EXPECT_EQ(rgbaResult, 1);
    EXPECT_EQ(yuvResult, 1);
    EXPECT_TRUE(std::all_of(rgba.data(), rgba.data() + rgba.size(), [](uint8_t b) { return b == 7; }));
}

}  // namespace
