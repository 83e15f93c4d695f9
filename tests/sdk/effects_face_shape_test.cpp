// The face-shape effects through the C functions on real GL: each one's part filter comes into
// the engine with the one warp filter, its switch and intensity reach its part of the warp, and
// they come back in a new environment; with a face, the picture changes only while one is on.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

// type finds the effect's own filter in the engine, while part selects its switch and intensity
// inside the shared warp filter. Plain function pointers are enough here, as nothing is captured.
struct FaceShapeEffect {
    const char* name;
    lumo::FilterType type;
    lumo::FacialIndex part;
    void (*enable)(quon_effects_handle, bool);
    void (*set)(quon_effects_handle, int);
};

void PrintTo(const FaceShapeEffect& effect, std::ostream* os) { *os << effect.name; }

// The setter is a template argument, not a captured value, so each instantiation is an ordinary
// function that fits the set pointer of the table. Param comes first because the type of Set
// depends on it.
template <typename Param, void (*Set)(quon_effects_handle, const Param*)>
void setParam(quon_effects_handle handle, int intensity) {
    Param param{intensity};
    Set(handle, &param);
}

const FaceShapeEffect kEffects[] = {
    {"face_lifting", lumo::FilterType_FaceLifting, lumo::FacialIndex_FaceLifting, quon_effects_enable_face_lifting,
     setParam<quon_effects_face_lifting_param, quon_effects_set_face_lifting_param>},
    {"big_eyes", lumo::FilterType_BigEye, lumo::FacialIndex_BigEye, quon_effects_enable_big_eyes,
     setParam<quon_effects_big_eyes_param, quon_effects_set_big_eyes_param>},
    {"small_mouth", lumo::FilterType_SmallMouth, lumo::FacialIndex_Mouth, quon_effects_enable_small_mouth,
     setParam<quon_effects_small_mouth_param, quon_effects_set_small_mouth_param>},
    {"long_chin", lumo::FilterType_LongChin, lumo::FacialIndex_Chin, quon_effects_enable_long_chin,
     setParam<quon_effects_long_chin_param, quon_effects_set_long_chin_param>},
    {"nose_narrowing", lumo::FilterType_ThinNose, lumo::FacialIndex_Nose, quon_effects_enable_nose_narrowing,
     setParam<quon_effects_nose_narrowing_param, quon_effects_set_nose_narrowing_param>},
};

// Uses WithParamInterface because the base is already a gtest fixture; TestWithParam would bring
// in a second Test base.
class FaceShapeThroughTheCFunctions : public lumotest::PortraitEffectTest,
                                      public ::testing::WithParamInterface<FaceShapeEffect> {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { quon_effects_destroy(&handle); }

    // Goes from the handle to its current engine on each call, so after a new environment it
    // cannot return a filter from the old one. Null stands for no engine as well as for no filter.
    std::shared_ptr<lumo::filter::Filter> find(lumo::FilterType type) {
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine());
        return engine ? engine->getFilterManager()->findByType(type) : nullptr;
    }
    // Null when the filter is absent or of another class. The tests assert it once per environment
    // before using the result directly.
    std::shared_ptr<lumo::filter::FacialMicroAdjustFilter> warp() {
        return std::dynamic_pointer_cast<lumo::filter::FacialMicroAdjustFilter>(
            find(lumo::FilterType_FacialMicroAdjust));
    }
    // The effect works in place: the texture handed in is the one read back. Both frames use that
    // same texture, so the second starts from what the first left in it.
    lumotest::Image process() {
        const GLuint texture = lumotest::uploadTexture(portrait);
        quon_effects_video_frame_param param{portrait.width, portrait.height, 2};
        for (int frame = 0; frame < 2; ++frame) quon_effects_process_texture(handle, static_cast<int>(texture), param);
        lumotest::Image result = lumotest::readTexture(texture, portrait.width, portrait.height);
        lumotest::deleteTexture(texture);
        return result;
    }

    // Published from the fixture's construction until after TearDown, so the warp has a face for
    // every frame a test processes.
    lumotest::ScopedPublishedFace face{lumotest::canonicalPortraitFace()};
    quon_effects_handle handle = nullptr;
};

TEST_P(FaceShapeThroughTheCFunctions, KeptBeforeTheEnvironmentAndBackInEveryNewOne) {
    const FaceShapeEffect& effect = GetParam();
    effect.set(handle, 70);
    effect.enable(handle, true);
    EXPECT_EQ(find(effect.type), nullptr) << "no environment: nothing made";

    quon_effects_init_env(handle, portrait.width, portrait.height);
    ASSERT_NE(find(effect.type), nullptr);
    ASSERT_NE(warp(), nullptr) << "the part brings the warp filter";
    EXPECT_EQ(warp()->getEffectIntensity(effect.part), 70);
    EXPECT_TRUE(warp()->isEffectEnable(effect.part));

    effect.enable(handle, false);
    // The warp filter itself stays in the engine; only this part's switch goes off.
    EXPECT_FALSE(warp()->isEffectEnable(effect.part)) << "switched off in the warp";
    // Two checks in one value: it is set while the effect is off, and it lies above the 100 used
    // in the picture test, so a clamp to 100 would show up here.
    effect.set(handle, 140);
    effect.enable(handle, true);
    EXPECT_EQ(warp()->getEffectIntensity(effect.part), 140) << "set while off, not clamped";

    quon_effects_uninit_env(handle);
    // Nothing is set or enabled again after this, so the 140 and the switch below must come from
    // what was kept for the handle.
    quon_effects_init_env(handle, portrait.width, portrait.height);
    ASSERT_NE(warp(), nullptr);
    EXPECT_EQ(warp()->getEffectIntensity(effect.part), 140);
    EXPECT_TRUE(warp()->isEffectEnable(effect.part));
}

TEST_P(FaceShapeThroughTheCFunctions, ThePictureChangesOnlyWhileTheEffectIsOn) {
    const FaceShapeEffect& effect = GetParam();
    quon_effects_init_env(handle, portrait.width, portrait.height);
    effect.set(handle, 100);
    effect.enable(handle, true);
    // The threshold asks for a clear change in the picture, more than small rounding differences
    // could give.
    EXPECT_GT(lumotest::maxChannelDifference(process(), plain), 16);
    effect.enable(handle, false);
    // Exact equality: with its part off, the warp filter is still there but must leave every pixel
    // as it was.
    EXPECT_EQ(lumotest::maxChannelDifference(process(), plain), 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, FaceShapeThroughTheCFunctions, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<FaceShapeEffect>& info) {
                             // The name becomes the test's suffix, so it has to be unique in the
                             // table and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Needs no fixture, GL context or created handle. It has no expectations either: it passes when
// all the calls return.
TEST(FaceShapeCFunctions, AnUnknownHandleDoesNothing) {
    const auto unknown = reinterpret_cast<quon_effects_handle>(0x1234);
    for (const FaceShapeEffect& effect : kEffects) {
        effect.enable(unknown, true);
        effect.set(unknown, 50);
    }
    // Called directly because the table's setters always pass a real struct; this covers a null
    // parameter together with an unknown handle.
    quon_effects_set_big_eyes_param(unknown, nullptr);
}

}  // namespace
