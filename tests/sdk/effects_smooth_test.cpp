// Skin smoothing through the C functions on real GL: when the filter comes into the engine, with
// which settings, and again in a new environment.
#include <gtest/gtest.h>

#include <memory>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"

namespace {

// Drives one handle through the public calls, then looks past them into the engine's filter
// manager to see what they did. The GL context is checked before the handle is created, and each
// test chooses when the environment comes up. Smoothing settings given before that are held and
// applied at init; later calls act on the live filter, or make it if there is none.
class EffectsSmoothThroughTheCFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { quon_effects_destroy(&handle); }

    // The smoothing filter in the handle's engine, or null.
    std::shared_ptr<lumo::filter::Filter> smoothFilter() {
        // The result is dereferenced unchecked, so this helper needs a handle that is still alive.
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine());
        return engine ? engine->getFilterManager()->findByType(lumo::FilterType_BeautyFace) : nullptr;
    }

    lumotest::HostContext host;
    quon_effects_handle handle = nullptr;
};

TEST_F(EffectsSmoothThroughTheCFunctions, KeptBeforeTheEnvironmentAndBackInEveryNewOne) {
    quon_effects_smooth_param param{65};
    quon_effects_set_smooth_param(handle, &param);
    quon_effects_enable_smooth(handle, true);
    EXPECT_EQ(smoothFilter(), nullptr) << "no environment: nothing made";

    quon_effects_init_env(handle, 320, 240);
    auto filter = smoothFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isEnable());
    EXPECT_EQ(filter->getIntensity(), 65);

    quon_effects_enable_smooth(handle, false);
    // Compares pointers: switching off must keep the same object, so the next enable needs no new
    // filter.
    EXPECT_EQ(smoothFilter(), filter) << "switched off, still in the chain";
    EXPECT_FALSE(filter->isEnable());
    quon_effects_enable_smooth(handle, true);
    param.intensity = 130;
    quon_effects_set_smooth_param(handle, &param);
    EXPECT_EQ(filter->getIntensity(), 100) << "clamped by the filter";

    quon_effects_uninit_env(handle);
    quon_effects_init_env(handle, 320, 240);
    auto again = smoothFilter();
    ASSERT_NE(again, nullptr);
    // The old filter is still held by this test, so its address cannot be reused and different
    // pointers really mean a new object.
    EXPECT_NE(again, filter);
    EXPECT_TRUE(again->isEnable());
    // Holds whether the 130 was kept and clamped again or the clamped 100 was kept.
    EXPECT_EQ(again->getIntensity(), 100);
}

TEST_F(EffectsSmoothThroughTheCFunctions, SwitchedOnAfterTheEnvironmentIsMadeAtOnce) {
    quon_effects_init_env(handle, 320, 240);
    EXPECT_EQ(smoothFilter(), nullptr);
    quon_effects_enable_smooth(handle, true);
    auto filter = smoothFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->getIntensity(), 50) << "the filter's own default";
    // An unknown handle does nothing.
    quon_effects_enable_smooth(reinterpret_cast<quon_effects_handle>(0x1234), true);
    quon_effects_set_smooth_param(reinterpret_cast<quon_effects_handle>(0x1234), nullptr);
}

}  // namespace
