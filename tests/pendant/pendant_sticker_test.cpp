// Stickers on the portrait through the engine's chain on real GL: a sticker's configuration gives
// the same frame as switching its effects on through the C functions or making and tuning its
// filters directly, removing the sticker gives the plain frame back, and a second sticker leaves
// nothing of the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "EffectsManager.h"
#include "core/LumoService.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "quon_effects.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"
#include "support/StickerDirectory.h"

namespace {

using lumotest::EffectHarness;
using lumotest::Image;

// Fixture for the sticker tests. The reference frames come from the base fixture as portrait
// (input) and plain (output with no effect). The members are built before SetUp runs and destroyed
// after TearDown, so the sticker tree, the service settings and the published face stay in place
// for a whole test.
class StickerEffectTest : public lumotest::PortraitEffectTest {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        // The reader is saved after the settings member has been built, so TearDown puts back the
        // one that was in force under these settings.
        previousReader = lumo::getService()->getFileIO();
        // The sticker tests read their configuration and images through the service's file reader,
        // so EffectsManager is installed before any engine is made.
        lumo::getService()->setFileIO(EffectsManager::getInstance());
    }
    void TearDown() override { lumo::getService()->setFileIO(previousReader); }

    // A sticker directory named `name` whose configuration lists `filters`.
    std::string sticker(const std::string& name, const std::string& filters) {
        // The filters text goes in unescaped between the brackets, so it must already be JSON
        // objects separated by commas. Two objects in one string give a chain of two filters.
        tree.write(name + "/filter.config", "{\"filters\": [" + filters + "]}");
        return tree.path(name);
    }
    // The portrait through an engine set up by `setup`.
    Image render(const std::function<void(EffectHarness&)>& setup) {
        // A new harness for each call keeps filters and stickers of one render out of the next, so
        // two images differ only through their setup.
        EffectHarness harness(lumotest::kPortraitSize, lumotest::kPortraitSize);
        setup(harness);
        return harness.render(portrait);
    }

    lumotest::StickerDirectory tree;
    lumotest::ScopedServiceSettings settings{lumo::LumoServiceSettings()};  // no common directory
    lumotest::ScopedPublishedFace face{lumotest::canonicalPortraitFace()};
    // Borrowed from the service and only handed back to it; the fixture never deletes it.
    lumo::IFileIO* previousReader = nullptr;
};

// The portrait through an instance set up by `setup` before its environment exists, all through
// the C functions, each frame from a fresh copy of the picture.
Image processThroughC(const Image& input, const std::function<void(quon_effects_handle)>& setup) {
    // Runs one instance through its whole life: create, setup, environment, frames, teardown. The
    // texture is both input and output, so the result is read back from the texture that was
    // passed in.
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    setup(handle);
    quon_effects_init_env(handle, input.width, input.height);
    GLuint texture = lumotest::uploadTexture(input);
    const quon_effects_video_frame_param param{input.width, input.height, 2};
    for (int frame = 0; frame < 2; ++frame) {
        // Processing leaves its result in this texture. Without the rewrite the second frame would
        // start from the first one's output and the effects would be applied twice.
        lumotest::writeTexture(texture, input);
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
    }
    // Only the last frame is compared; the first one is overwritten by the upload of the second.
    Image result = lumotest::readTexture(texture, input.width, input.height);
    lumotest::deleteTexture(texture);
    quon_effects_uninit_env(handle);
    quon_effects_destroy(&handle);
    return result;
}

// Both runs go through processThroughC with the same picture and sizes, so an exact match means
// the configuration keys reach the same filters with the same strengths, 40 for smoothing and 80
// for the table.
TEST_F(StickerEffectTest, SmoothingAndALookupTableEqualSwitchingThemOnDirectly) {
    const std::string warm = std::string(LUMO_SOURCE_DIR) + "/examples/data/filters/warm/warm_lut.png";
    const std::string path = sticker("soft_warm", R"({"type": 3002, "intensity": 40},
                                                    {"type": 4100, "intensity": 80, "lut": "res/warm.png"})");
    // The lut value is relative to the sticker directory, so the image has to be copied to
    // res/warm.png there before the sticker is set.
    std::filesystem::create_directories(path + "/res");
    std::filesystem::copy_file(warm, path + "/res/warm.png");

    const Image direct = processThroughC(portrait, [&](quon_effects_handle handle) {
        const quon_effects_smooth_param smooth{40};
        quon_effects_set_smooth_param(handle, &smooth);
        quon_effects_enable_smooth(handle, true);
        const quon_effects_filter_param filter{80};
        quon_effects_set_filter_param(handle, &filter);
        quon_effects_set_filter(handle, warm.c_str());
    });
    const Image throughSticker =
        processThroughC(portrait, [&](quon_effects_handle handle) { quon_effects_set_pendant(handle, path.c_str()); });
    // Without this check the comparison below would also pass if neither way had switched anything
    // on, since two untouched frames are equal.
    EXPECT_GT(lumotest::maxChannelDifference(direct, plain), 16) << "the effects change the picture";
    EXPECT_EQ(lumotest::maxChannelDifference(throughSticker, direct), 0);
    // The golden image pins the look itself; a change that hit both ways alike would still give a
    // difference of 0 above.
    EXPECT_TRUE(lumotest::matchesGolden("sticker_smooth_40_warm_80", throughSticker));
}

// The face-shape warp as a host makes it: its handle, two parts set.
void bigEyesAndLongChin(EffectHarness& harness) {
    auto* warp = dynamic_cast<lumo::IFacialMicroAdjustFilterRef*>(harness.createFilter(lumo::FilterType_FacialMicroAdjust));
    // The assertion returns from this helper only and records the failure, and it needs a function
    // returning void, which is why the image is made elsewhere.
    ASSERT_NE(warp, nullptr);
    warp->setEffectIntensity(lumo::FacialIndex_BigEye, 100);
    warp->setEffectIntensity(lumo::FacialIndex_Chin, 60);
}

// The values must stay the same as in bigEyesAndLongChin, 100 and 60, because the tests expect the
// two frames to be identical.
const char* const kBigEyesAndLongChin = R"({"type": 3050, "big_eye_intensity": 100, "chin_intensity": 60})";

TEST_F(StickerEffectTest, FaceShapeKeysTuneTheWarpAsItsHandleDoes) {
    const std::string path = sticker("eyes", kBigEyesAndLongChin);
    const Image direct = render(bigEyesAndLongChin);
    const Image throughSticker = render([&](EffectHarness& h) { h.engine().setPendant(path.c_str()); });
    EXPECT_GT(lumotest::maxChannelDifference(direct, plain), 32) << "the warp changes the face";
    EXPECT_EQ(lumotest::maxChannelDifference(throughSticker, direct), 0);
}

TEST_F(StickerEffectTest, RemovingTheStickerGivesThePlainFrameBack) {
    const std::string path = sticker("eyes", kBigEyesAndLongChin);
    // One harness renders both frames, so the removal is tried on an engine that has already drawn
    // with the sticker.
    EffectHarness harness(lumotest::kPortraitSize, lumotest::kPortraitSize);
    harness.engine().setPendant(path.c_str());
    // Shows that the sticker was really at work; otherwise getting the plain frame after the
    // removal would prove nothing.
    EXPECT_GT(lumotest::maxChannelDifference(harness.render(portrait), plain), 32);
    harness.engine().removePendant();
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(portrait), plain), 0);
}

TEST_F(StickerEffectTest, SecondStickerLeavesNothingOfTheFirst) {
    const std::string first = sticker("eyes", kBigEyesAndLongChin);
    // This sticker names neither eyes nor chin. If the first one's 100 and 60 survived the change,
    // the frame would differ from the direct one, which sets face lifting alone.
    const std::string second = sticker("slim", R"({"type": 3050, "face_lifting_intensity": 80})");
    const Image direct = render([](EffectHarness& h) {
        auto* warp = dynamic_cast<lumo::IFacialMicroAdjustFilterRef*>(h.createFilter(lumo::FilterType_FacialMicroAdjust));
        ASSERT_NE(warp, nullptr);
        warp->setEffectIntensity(lumo::FacialIndex_FaceLifting, 80);
    });
    const Image replaced = render([&](EffectHarness& h) {
        // No frame is drawn between the two calls, so the replacement must work on a sticker that
        // has never been rendered.
        h.engine().setPendant(first.c_str());
        h.engine().setPendant(second.c_str());
    });
    EXPECT_EQ(lumotest::maxChannelDifference(replaced, direct), 0) << "the first sticker's parts went with its warp";
}

}  // namespace
