// Portrait segmentation and chroma key through the C functions on real GL, with the generated
// segmentation model (the person is where the frame is bright): one background filter at a time
// whatever the order of the switches, the last mode back in a new environment, the host's
// texture left as it was, and what each mode shows.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// Frames are 360 x 640, the engine's inner size for them, so nothing is resampled.
constexpr int kW = 360, kH = 640;
constexpr int kSdkRgba = 2;
constexpr Rgba kBlue{0, 0, 255, 255};

// The person: bright noise in the left half; the backdrop: dark noise in the right half.
Image personFrame() {
    Image frame = lumotest::noiseImage(kW, kH, 21);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba c = frame.at(x, y);
            const int base = x < kW / 2 ? 200 : 0;
            frame.set(x, y, Rgba{static_cast<uint8_t>(base + c.r / 5), static_cast<uint8_t>(base + c.g / 5),
                                 static_cast<uint8_t>(base + c.b / 5), 255});
        }
    return frame;
}

Image plainImage(int width, int height, Rgba color) {
    Image image(width, height);
    lumotest::fillRect(&image, 0, 0, width, height, color);
    return image;
}

// Whether every pixel of the 40 x 40 square at (x, y) has the frame's own colour (the alpha may
// hold the person mask).
bool untouched(const Image& out, const Image& frame, int x, int y) {
    for (int j = y; j < y + 40; ++j)
        for (int i = x; i < x + 40; ++i) {
            const Rgba a = out.at(i, j), b = frame.at(i, j);
            if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
        }
    return true;
}

class BackgroundThroughTheCFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        create();
        ASSERT_NE(handle, nullptr);
        // After the manager, which makes itself the log sink when it is made.
        log = std::make_unique<lumotest::LevelLogCapture>();
    }
    // After create, which hands the manager's settings to the service.
    void create() {
        quon_effects_create(&handle);
        settings.reset();
        settings = std::make_unique<lumotest::ScopedServiceSettings>(
            lumotest::segmentSettings(lumotest::testSegmentModel("segmentation_256x256.onnx")));
    }
    void TearDown() override {
        quon_effects_destroy(&handle);
        settings.reset();
        log.reset();
    }

    std::shared_ptr<lumo::filter::Filter> filterOf(lumo::FilterType type) {
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = instance ? std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine()) : nullptr;
        return engine ? engine->getFilterManager()->findByType(type) : nullptr;
    }
    // The background filters (4013 image, 4015 blur, 4014 mosaic) that are made and on.
    std::vector<int> backgroundsOn() {
        std::vector<int> on;
        for (int type : {4013, 4015, 4014}) {
            auto filter = filterOf(type);
            if (filter && filter->isEnable()) on.push_back(type);
        }
        return on;
    }
    // Two calls of the frame (the chain draws the previous call's frame), each a fresh upload.
    Image process(const Image& frame) {
        const GLuint texture = lumotest::uploadTexture(frame);
        quon_effects_video_frame_param param{frame.width, frame.height, kSdkRgba};
        for (int call = 0; call < 2; ++call) {
            lumotest::writeTexture(texture, frame);
            quon_effects_process_texture(handle, static_cast<int>(texture), param);
        }
        Image out = lumotest::readTexture(texture, frame.width, frame.height);
        lumotest::deleteTexture(texture);
        return out;
    }
    std::string writeImage(const std::string& name, const Image& image) {
        const std::string path = ::testing::TempDir() + "background_effects_" + name + ".png";
        EXPECT_TRUE(lumotest::writePng(path, image));
        return path;
    }

    lumotest::HostContext host;
    std::unique_ptr<lumotest::LevelLogCapture> log;
    quon_effects_handle handle = nullptr;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
};

struct Step {
    void (*call)(quon_effects_handle, bool);
    bool on;
    std::vector<int> expected;  // the background filters on after it
};

// The switches in several orders on the engine's real filters: each leaves the filter of the
// last mode switched on, or none after a switch-off; a new environment brings back the same.
TEST_F(BackgroundThroughTheCFunctions, OneBackgroundFilterWhateverTheOrderAndTheSameInANewEnvironment) {
    const auto image = quon_effects_enable_portrait_segmentation_background;
    const auto blur = quon_effects_enable_portrait_segmentation_background_blur;
    const auto mosaic = quon_effects_enable_portrait_segmentation_background_mosaic;
    const std::vector<Step> steps = {
        {blur, true, {4015}},     {image, true, {4013}}, {mosaic, true, {4014}}, {blur, true, {4015}},
        {mosaic, false, {}},      {mosaic, true, {4014}}, {image, true, {4013}}, {image, false, {}},
        {blur, true, {4015}},     {mosaic, true, {4014}}, {blur, false, {}},      {image, true, {4013}},
    };
    quon_effects_init_env(handle, kW, kH);
    quon_effects_enable_portrait_segmentation(handle, true);
    ASSERT_NE(filterOf(lumo::FilterType_Segment), nullptr);
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].call(handle, steps[i].on);
        ASSERT_EQ(backgroundsOn(), steps[i].expected) << "step " << i;
        if (i % 4 != 3) continue;
        quon_effects_uninit_env(handle);
        quon_effects_init_env(handle, kW, kH);
        ASSERT_EQ(backgroundsOn(), steps[i].expected) << "new environment after step " << i;
    }
}

// What each mode shows: the person untouched, and behind her the image, the blurred frame or the
// mosaic; switching the effect off leaves the frame as it was. Set before the environment, kept
// through a new one.
TEST_F(BackgroundThroughTheCFunctions, EachModeShowsItsBackgroundBehindThePerson) {
    const Image frame = personFrame();
    const std::string blue = writeImage("blue", plainImage(64, 64, kBlue));
    quon_effects_set_portrait_segmentation_background_path(handle, blue.c_str(), 1);
    quon_effects_enable_portrait_segmentation_background(handle, true);
    quon_effects_enable_portrait_segmentation(handle, true);
    quon_effects_init_env(handle, kW, kH);

    Image out = process(frame);
    EXPECT_TRUE(untouched(out, frame, 40, 300));
    EXPECT_EQ(out.at(300, 320), kBlue);

    quon_effects_blur_param blur{100};
    quon_effects_set_portrait_segmentation_background_blur_param(handle, &blur);
    quon_effects_enable_portrait_segmentation_background_blur(handle, true);
    out = process(frame);
    EXPECT_TRUE(untouched(out, frame, 40, 300));
    EXPECT_FALSE(untouched(out, frame, 260, 300)) << "blurred";
    EXPECT_LT(std::abs(out.at(300, 320).r - out.at(301, 320).r), 3) << "smooth";

    quon_effects_mosaic_param mosaic{0, 0};  // squares of 10 pixels
    quon_effects_set_portrait_segmentation_background_mosaic_param(handle, &mosaic);
    quon_effects_enable_portrait_segmentation_background_mosaic(handle, true);
    quon_effects_uninit_env(handle);
    quon_effects_init_env(handle, kW, kH);
    out = process(frame);
    EXPECT_TRUE(untouched(out, frame, 40, 300));
    for (int y = 300; y < 309; ++y)
        for (int x = 280; x < 289; ++x) ASSERT_EQ(out.at(x, y), out.at(280, 300)) << "one cell at " << x << "," << y;

    quon_effects_enable_portrait_segmentation(handle, false);
    quon_effects_enable_portrait_segmentation_background_mosaic(handle, false);
    EXPECT_EQ(lumotest::maxChannelDifference(process(frame), frame), 0);
}

// A path with mode 0 is fitted by centre zoom from the first call: a square image in a tall
// frame leaves black bars above and below it.
TEST_F(BackgroundThroughTheCFunctions, APathIsFittedByItsOwnMode) {
    const std::string blue = writeImage("blue_zoom", plainImage(64, 64, kBlue));
    quon_effects_set_portrait_segmentation_background_path(handle, blue.c_str(), 0);
    quon_effects_enable_portrait_segmentation_background(handle, true);
    quon_effects_init_env(handle, kW, kH);
    quon_effects_enable_portrait_segmentation(handle, true);
    const Image out = process(personFrame());
    EXPECT_EQ(out.at(300, 100), (Rgba{0, 0, 0, 255})) << "bar";
    EXPECT_EQ(out.at(300, 320), kBlue);
}

// The host's texture is copied: after the call, after a new environment and after destroy it is
// still a texture with its pixels. Deleted by the host, it is refused in the next environment and
// the frame is left as it was.
TEST_F(BackgroundThroughTheCFunctions, TheHostsTextureStaysTheHosts) {
    const Image mine = plainImage(90, 160, Rgba{250, 120, 0, 255});
    const GLuint texture = lumotest::uploadTexture(mine);
    quon_effects_video_frame_param param{mine.width, mine.height, kSdkRgba};
    quon_effects_init_env(handle, kW, kH);
    quon_effects_enable_portrait_segmentation(handle, true);
    quon_effects_enable_portrait_segmentation_background(handle, true);
    quon_effects_set_portrait_segmentation_background_texture(handle, static_cast<int>(texture), &param, 2);
    const Image frame = personFrame();
    EXPECT_EQ(process(frame).at(300, 320), mine.at(0, 0));
    EXPECT_TRUE(glIsTexture(texture));

    quon_effects_uninit_env(handle);
    quon_effects_init_env(handle, kW, kH);
    EXPECT_EQ(process(frame).at(300, 320), mine.at(0, 0)) << "copied again in the new environment";
    quon_effects_uninit_env(handle);
    quon_effects_destroy(&handle);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, mine.width, mine.height), mine), 0);

    create();
    quon_effects_set_portrait_segmentation_background_texture(handle, static_cast<int>(texture), &param, 2);
    quon_effects_enable_portrait_segmentation_background(handle, true);
    quon_effects_enable_portrait_segmentation(handle, true);
    lumotest::deleteTexture(texture);
    quon_effects_init_env(handle, kW, kH);
    EXPECT_TRUE(log->contains("is no texture", lumo::LogLevel_Error));
    EXPECT_TRUE(untouched(process(frame), frame, 260, 300)) << "no background: the frame as it was";
}

// The chroma key: the key colour (here blue, 0xFF0000) is replaced by the image; the rest stays.
TEST_F(BackgroundThroughTheCFunctions, ChromaKeyReplacesTheKeyColour) {
    Image frame = lumotest::noiseImage(kW, kH, 4);
    for (size_t i = 2; i < frame.pixels.size(); i += 4) frame.pixels[i] = 0;  // no blue in the person
    lumotest::fillRect(&frame, kW / 2, 0, kW, kH, kBlue);
    const std::string green = writeImage("green", plainImage(64, 64, Rgba{0, 255, 0, 255}));
    quon_effects_chroma_key_param key{67.0f, 80.0f, 100, 0xFF0000, 10};
    quon_effects_set_chroma_key_param(handle, &key);
    quon_effects_set_chroma_key_background_path(handle, green.c_str(), 2);
    quon_effects_enable_chroma_key_background(handle, true);
    quon_effects_enable_chroma_key(handle, true);
    quon_effects_init_env(handle, kW, kH);
    ASSERT_NE(filterOf(lumo::FilterType_ChromaKey), nullptr);
    EXPECT_EQ(filterOf(lumo::FilterType_Segment), nullptr);
    const Image out = process(frame);
    EXPECT_EQ(out.at(300, 320), (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(untouched(out, frame, 40, 300));
}

}  // namespace
