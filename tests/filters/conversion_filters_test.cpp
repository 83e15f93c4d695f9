// The convert, transform and flip filters on real GL: single filters rendered on the engine's
// render thread, and frames through the engine's chain read back exactly.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "filters/convert/TextureConvertFilter.h"
#include "filters/convert/TextureFlipFilter.h"
#include "filters/convert/TextureTransformFilter.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"

using lumo::LumoTexture;
using lumotest::Image;
using lumotest::Rgba;

namespace {

// 640 x 480 is a candidate size: the chain runs at the frame's own size.
constexpr int kWidth = 640;
// The fixture checks that the engine's inner size equals this frame size, because the exact pixel
// comparisons below leave no room for rescaling.
constexpr int kHeight = 480;

// Builds a picture in which a shift or mirror shows up as a channel mismatch. Red follows the
// column and green the row, both wrapping at 256, so pixel (10, 4) with salt 0 is (10, 12, 14,
// 251). Alpha runs from 255 down to 240, so a pass that drops or overwrites alpha is noticed too.
// The salt moves red and green only, which tells frames of the same size apart.
Image distinctPixels(int width, int height, int salt = 0) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, Rgba{static_cast<uint8_t>(x + salt), static_cast<uint8_t>(y * 3 + salt),
                                 static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(255 - (y & 15))});
    return image;
}

// The expected picture, reckoned on the CPU: each output pixel looks up its mirrored source, so
// with width 64 column 0 reads column 63. The red and blue swap works on a copy of the pixel and
// leaves the source as it was.
Image transformed(const Image& source, bool mirrorColumns, bool mirrorRows, bool swapRedBlue) {
    Image out(source.width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            Rgba c = source.at(mirrorColumns ? source.width - 1 - x : x, mirrorRows ? source.height - 1 - y : y);
            if (swapRedBlue) std::swap(c.r, c.b);
            out.set(x, y, c);
        }
    }
    return out;
}

// Keeps the reported pairs in arrival order, so a test can check how often an error came as well
// as its code. The lock covers the append, so reports may come from different threads.
struct ErrorRecorder : IEngineErrorListener {
    void onEngineError(int code, int filterType) override {
        std::lock_guard<std::mutex> lock(mutex);
        errors.emplace_back(code, filterType);
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> errors;
};

// Holds one running engine and the engine's own convert and transform filters, so a test can
// configure and render them singly, without the rest of the chain.
class ConversionFiltersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        engine = std::make_unique<lumo::LumoEngine>();
        // The engine gets a plain pointer to the fixture's recorder, so the recorder has to
        // outlive it; TearDown destroys the engine while the fixture's members still exist.
        engine->setErrorListener(&errors);
        engine->init(kWidth, kHeight);
        ASSERT_EQ(engine->getInnerWidth(), kWidth);
        convert = std::dynamic_pointer_cast<lumo::filter::TextureConvertFilter>(
            engine->getFilterManager()->findByType(lumo::FilterType_TextureConvert));
        transform = std::dynamic_pointer_cast<lumo::filter::TextureTransformFilter>(
            engine->getFilterManager()->findByType(lumo::FilterType_TextureTransform));
        ASSERT_TRUE(convert && transform);
    }
    void TearDown() override {
        // The fixture's filter references go before the engine, so they do not keep a filter alive
        // past it. The textures follow last, while the host context is still there.
        convert.reset();
        transform.reset();
        engine.reset();
        for (GLuint texture : textures) lumotest::deleteTexture(texture);
    }

    // Registers the texture for deletion in TearDown, so tests need not free it. The colour format
    // is only a label on the handle: the bytes are uploaded as given, and 1 marks them as BGRA.
    std::shared_ptr<LumoTexture> upload(const Image& image, int colorFormat = 0) {
        GLuint id = lumotest::uploadTexture(image);
        textures.push_back(id);
        return std::make_shared<LumoTexture>(static_cast<int>(id), image.width, image.height, colorFormat);
    }
    std::shared_ptr<LumoTexture> blank(int width, int height) { return upload(Image(width, height)); }

    // Renders one filter on the render thread, finishing there before the host reads.
    std::shared_ptr<LumoTexture> render(lumo::filter::Filter& filter, lumo::filter::RenderParams& params) {
        std::shared_ptr<LumoTexture> result;
        // The lambda writes the local result by reference, so this relies on runOnThread returning
        // only after the lambda has run.
        engine->getContext()->runOnThread([&] {
            result = filter.render(&params);
            glFinish();
        });
        return result;
    }
    Image read(const std::shared_ptr<LumoTexture>& texture) {
        return lumotest::readTexture(static_cast<GLuint>(texture->id), texture->width, texture->height);
    }

    // Declared first and therefore destroyed last: the GL context outlasts the other members.
    lumotest::HostContext host;
    ErrorRecorder errors;
    std::unique_ptr<lumo::LumoEngine> engine;
    std::shared_ptr<lumo::filter::TextureConvertFilter> convert;
    std::shared_ptr<lumo::filter::TextureTransformFilter> transform;
    std::vector<GLuint> textures;
};

// The first call hands on its own copy; from then on the chain gets the previous call's copy
// while the origin carries this call's.
TEST_F(ConversionFiltersTest, ConverterHandsOnThePreviousCallsFrame) {
    // Salts 50 apart keep red and green different between the frames, so a picture from the wrong
    // call cannot pass the exact comparison.
    const Image frames[3] = {distinctPixels(64, 48, 0), distinctPixels(64, 48, 50), distinctPixels(64, 48, 100)};
    std::shared_ptr<LumoTexture> outputs[3];
    for (int call = 0; call < 3; ++call) {
        // A fresh output for each call, because the previous one is still to be handed on: call 2
        // returns outputs[0] and call 3 returns outputs[1]. Reusing one texture would overwrite
        // the held frame.
        outputs[call] = blank(64, 48);
        lumo::filter::RenderParams params;
        params.seq = 10 + call;
        params.input = upload(frames[call]);
        params.output = outputs[call];
        std::shared_ptr<LumoTexture> result = render(*convert, params);
        EXPECT_EQ(result, call == 0 ? outputs[0] : outputs[call - 1]) << "call " << call + 1;
        EXPECT_EQ(params.origin, outputs[call]);
        // The origin is numbered one past the call's own seq: 11, 12 and 13 for calls made with
        // 10, 11 and 12.
        EXPECT_EQ(params.origin->seq, params.seq + 1);
        EXPECT_GT(params.origin->timestamp, 0);
        EXPECT_EQ(lumotest::maxChannelDifference(read(result), frames[call == 0 ? 0 : call - 1]), 0);
        EXPECT_EQ(lumotest::maxChannelDifference(read(params.origin), frames[call]), 0);
    }
}

TEST_F(ConversionFiltersTest, ConverterFlipsByTheTable) {
    const Image source = distinctPixels(64, 48);
    struct Case {
        bool flipX, flipY;
        bool columnsReversed, rowsReversed;
    } cases[] = {{false, false, false, false}, {false, true, false, true}, {true, false, true, false}, {true, true, true, true}};
    for (const Case& c : cases) {
        convert->setFlip(c.flipX, c.flipY);
        lumo::filter::RenderParams params;
        params.input = upload(source);
        params.output = blank(64, 48);
        render(*convert, params);
        // Checks the origin, not the returned texture, which from the second case on would still
        // hold the previous case's picture.
        EXPECT_EQ(lumotest::maxChannelDifference(read(params.origin),
                                                 transformed(source, c.columnsReversed, c.rowsReversed, false)),
                  0)
            << "flipX " << c.flipX << " flipY " << c.flipY;
    }
}

// BGRA bytes become RGBA for the chain, and the transform filter writes BGRA back.
TEST_F(ConversionFiltersTest, BgraIsSwappedInAndBackOut) {
    // Follows one picture through both filters: pixel (10, 4) goes in as (10, 12, 14, 251), is
    // (14, 12, 10, 251) in the chain and must come out as it went in.
    const Image source = distinctPixels(64, 48);
    convert->setColorFormat(1);
    transform->setColorFormat(1);
    lumo::filter::RenderParams in;
    in.input = upload(source, 1);
    in.output = blank(64, 48);
    render(*convert, in);
    EXPECT_EQ(lumotest::maxChannelDifference(read(in.origin), transformed(source, false, false, true)), 0);

    lumo::filter::RenderParams out;
    out.input = in.origin;
    out.output = blank(64, 48);
    // Unlike the converter, the transform filter returns this call's own output, with no frame of
    // delay.
    EXPECT_EQ(render(*transform, out), out.output);
    EXPECT_EQ(lumotest::maxChannelDifference(read(out.output), source), 0);
}

TEST_F(ConversionFiltersTest, TransformStretchesOverTheWholeOutput) {
    const Image source = lumotest::quadrantPattern(32, 24);
    lumo::filter::RenderParams params;
    params.input = upload(source);
    params.output = blank(64, 48);
    render(*transform, params);
    Image result = read(params.output);
    // Away from the seams between quadrants, each output pixel takes its quadrant's colour; the
    // far corners show the source reaches the output's edges.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Skips columns 30 to 33 and rows 22 to 25, where a scaled sample may mix two
            // quadrants.
            if (std::abs(2 * x + 1 - 64) <= 4 || std::abs(2 * y + 1 - 48) <= 4) continue;
            // Quadrants count along the row first: pixel (50, 10) gives 0 + 1 = 1.
            int quadrant = (y < 24 ? 0 : 2) + (x < 32 ? 0 : 1);
            ASSERT_EQ(result.at(x, y), lumotest::quadrantColor(quadrant)) << x << "," << y;
        }
    }
}

TEST_F(ConversionFiltersTest, UnsupportedColorFormatIsReportedAndTheOldOneKept) {
    // Starts from 1 rather than the default, so that a rejected value falling back to 0 would be
    // seen.
    convert->setColorFormat(1);
    transform->setColorFormat(1);
    lumotest::LogCapture log;
    for (int format : {2, -1}) {
        convert->setColorFormat(format);
        transform->setColorFormat(format);
        // One message from each of the two filters; the text includes the format, so each round
        // counts only its own.
        EXPECT_EQ(log.count("setColorFormat: unknow color format: " + std::to_string(format)), 2);
    }
    EXPECT_EQ(convert->getColorFormat(), 1);
    EXPECT_EQ(transform->getColorFormat(), 1);
    // Two rejected formats times two filters make four reports, and both filters are expected to
    // report the same pair.
    const std::vector<std::pair<int, int>> expected(4, {5, 1010});
    EXPECT_EQ(errors.errors, expected);

    // Still converting BGRA.
    const Image source = distinctPixels(64, 48);
    lumo::filter::RenderParams params;
    params.input = upload(source);
    params.output = blank(64, 48);
    render(*convert, params);
    EXPECT_EQ(lumotest::maxChannelDifference(read(params.origin), transformed(source, false, false, true)), 0);
}

// The handle's setFlip runs on the render thread and applies from the next frame.
TEST_F(ConversionFiltersTest, FlipXThroughTheHandleMirrorsTheFrame) {
    lumo::IFilterRef* ref = nullptr;
    engine->createFilter(lumo::FilterType_TextureConvert, &ref, nullptr);
    auto* handle = dynamic_cast<lumo::ITextureConvertFilterRef*>(ref);
    ASSERT_NE(handle, nullptr);
    handle->setFlip(true, false);
    Image halves(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) halves.set(x, y, x < kWidth / 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255});
    // With only the columns mirrored, this pixel must land at (636, 5), since 640 - 1 - 3 = 636;
    // the two halves alone would not reveal a row flip.
    halves.set(3, 5, {1, 2, 3, 255});  // rows must stay in place
    auto frame = upload(halves);
    engine->render(frame.get());
    // The engine writes its result back into the texture it was given, so the same frame is read
    // again here.
    EXPECT_EQ(lumotest::maxChannelDifference(read(frame), transformed(halves, true, false, false)), 0);
    delete ref;
}

// The flip filter's axes come from its creation text; any text but "x", "y" and "xy" leaves
// it disabled, so the frame passes unflipped.
TEST(TextureFlipFilterTest, CreationTextSelectsTheAxes) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    const Image source = distinctPixels(kWidth, kHeight);
    struct Case {
        const char* text;  // null: no creation data
        bool enabled, columnsReversed, rowsReversed;
    } cases[] = {{"x", true, true, false}, {"y", true, false, true}, {"xy", true, true, true},
                 {"yx", false, false, false}, {"X", false, false, false}, {nullptr, false, false, false}};
    for (const Case& c : cases) {
        const std::string name = c.text ? c.text : "(none)";
        // A new engine for each case, so that a flip filter from an earlier case cannot affect the
        // next one.
        lumo::LumoEngine engine;
        engine.init(kWidth, kHeight);
        lumo::FilterInitData data(c.text);
        lumo::IFilterRef* ref = nullptr;
        engine.createFilter(lumo::FilterType_TextureFlip, &ref, c.text ? &data : nullptr);
        ASSERT_NE(ref, nullptr) << name;
        auto filter = std::dynamic_pointer_cast<lumo::filter::TextureFlipFilter>(
            engine.getFilterManager()->findByType(lumo::FilterType_TextureFlip));
        ASSERT_TRUE(filter) << name;
        EXPECT_EQ(filter->isEnable(), c.enabled) << name;
        EXPECT_EQ(filter->getOrder(), 0);

        GLuint id = lumotest::uploadTexture(source);
        LumoTexture frame(static_cast<int>(id), kWidth, kHeight, 0);
        engine.render(&frame);
        // For the disabled cases both flags are false, so this demands the source back unchanged.
        EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(id, kWidth, kHeight),
                                                 transformed(source, c.columnsReversed, c.rowsReversed, false)),
                  0)
            << name;
        lumotest::deleteTexture(id);
        delete ref;
        // The test's handle and filter reference are released before the engine shuts down.
        filter.reset();
        engine.unInit();
    }
}

}  // namespace
