// Stickers on the portrait through the engine's chain on real GL: a sticker's configuration gives
// the same frame as making and tuning its filters directly, removing the sticker gives the plain
// frame back, and a second sticker leaves nothing of the first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EffectsManager.h"
#include "core/LumoService.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"
#include "support/StickerDirectory.h"

namespace {

using lumotest::EffectHarness;
using lumotest::Image;

class StickerEffectTest : public lumotest::PortraitEffectTest {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        previousReader = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(EffectsManager::getInstance());
    }
    void TearDown() override { lumo::getService()->setFileIO(previousReader); }

    // A sticker directory named `name` whose configuration lists `filters`.
    std::string sticker(const std::string& name, const std::string& filters) {
        tree.write(name + "/filter.config", "{\"filters\": [" + filters + "]}");
        return tree.path(name);
    }
    // The portrait through an engine set up by `setup`.
    Image render(const std::function<void(EffectHarness&)>& setup) {
        EffectHarness harness(lumotest::kPortraitSize, lumotest::kPortraitSize);
        setup(harness);
        return harness.render(portrait);
    }

    lumotest::StickerDirectory tree;
    lumotest::ScopedServiceSettings settings{lumo::LumoServiceSettings()};  // no common directory
    lumotest::ScopedPublishedFace face{lumotest::canonicalPortraitFace()};
    lumo::IFileIO* previousReader = nullptr;
};

// The face-shape warp as a host makes it: its handle, two parts set.
void bigEyesAndLongChin(EffectHarness& harness) {
    auto* warp = dynamic_cast<lumo::IFacialMicroAdjustFilterRef*>(harness.createFilter(lumo::FilterType_FacialMicroAdjust));
    ASSERT_NE(warp, nullptr);
    warp->setEffectIntensity(lumo::FacialIndex_BigEye, 100);
    warp->setEffectIntensity(lumo::FacialIndex_Chin, 60);
}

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
    EffectHarness harness(lumotest::kPortraitSize, lumotest::kPortraitSize);
    harness.engine().setPendant(path.c_str());
    EXPECT_GT(lumotest::maxChannelDifference(harness.render(portrait), plain), 32);
    harness.engine().removePendant();
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(portrait), plain), 0);
}

TEST_F(StickerEffectTest, SecondStickerLeavesNothingOfTheFirst) {
    const std::string first = sticker("eyes", kBigEyesAndLongChin);
    const std::string second = sticker("slim", R"({"type": 3050, "face_lifting_intensity": 80})");
    const Image direct = render([](EffectHarness& h) {
        auto* warp = dynamic_cast<lumo::IFacialMicroAdjustFilterRef*>(h.createFilter(lumo::FilterType_FacialMicroAdjust));
        ASSERT_NE(warp, nullptr);
        warp->setEffectIntensity(lumo::FacialIndex_FaceLifting, 80);
    });
    const Image replaced = render([&](EffectHarness& h) {
        h.engine().setPendant(first.c_str());
        h.engine().setPendant(second.c_str());
    });
    EXPECT_EQ(lumotest::maxChannelDifference(replaced, direct), 0) << "the first sticker's parts went with its warp";
}

}  // namespace
