// The C functions of the single-filter effects on real GL, one table row per effect: the filter
// comes into the handle's engine when the effect is on and the environment is there, with the
// host's intensity, stays disabled when switched off, and comes back in a new environment.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"

namespace {

// One row of the table. Every effect's setter takes its own parameter struct, so the row holds
// wrappers with one common signature and the tests never name a struct.
struct EffectFunctions {
    const char* name;
    lumo::FilterType type;
    std::function<void(quon_effects_handle, bool)> enable;
    std::function<void(quon_effects_handle, int)> setIntensity;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// EffectFunctions; without it a failure would show the row as raw bytes.
void PrintTo(const EffectFunctions& e, std::ostream* os) { *os << e.name; }

// Param is deduced from the setter passed in, so a table row names only the C function.
template <typename Param>
std::function<void(quon_effects_handle, int)> intensitySetter(void (*set)(quon_effects_handle, const Param*)) {
    // Captures the function pointer by value, so the wrapper outlives this call; the struct it
    // builds lives only until the setter returns.
    return [set](quon_effects_handle handle, int intensity) {
        Param param{intensity};
        set(handle, &param);
    };
}

class EffectFunctionsTest : public ::testing::TestWithParam<EffectFunctions> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { quon_effects_destroy(&handle); }

    // Looks the filter up afresh on each call, so it follows the engine into a new environment.
    // Null means either no engine or no such filter. The handle must be a live one, as the
    // instance is used unchecked.
    std::shared_ptr<lumo::filter::Filter> effectFilter() {
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine());
        return engine ? engine->getFilterManager()->findByType(GetParam().type) : nullptr;
    }

    // Being a fixture member, it is built before SetUp and destroyed after TearDown, so the handle
    // is destroyed while it still exists.
    lumotest::HostContext host;
    quon_effects_handle handle = nullptr;
};

TEST_P(EffectFunctionsTest, KeptBeforeTheEnvironmentAndBackInEveryNewOne) {
    const EffectFunctions& effect = GetParam();
    effect.setIntensity(handle, 65);
    effect.enable(handle, true);
    EXPECT_EQ(effectFilter(), nullptr) << "no environment: nothing made";

    quon_effects_init_env(handle, 320, 240);
    auto filter = effectFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isEnable());
    EXPECT_EQ(filter->getIntensity(), 65);

    effect.enable(handle, false);
    EXPECT_EQ(effectFilter(), filter) << "switched off, still in the chain";
    EXPECT_FALSE(filter->isEnable());
    // Sent while the filter is off: it must reach the live filter now and also be the value the
    // next environment starts from.
    effect.setIntensity(handle, 20);
    EXPECT_EQ(filter->getIntensity(), 20);

    quon_effects_uninit_env(handle);
    // Lets go of the test's own reference, so that it does not keep the old environment's filter
    // alive into the new one.
    filter.reset();
    quon_effects_init_env(handle, 320, 240);
    EXPECT_EQ(effectFilter(), nullptr) << "switched off: not made in the new environment";
    effect.enable(handle, true);
    auto again = effectFilter();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isEnable());
    EXPECT_EQ(again->getIntensity(), 20) << "the host's last intensity";
}

TEST_P(EffectFunctionsTest, SwitchedOnAfterTheEnvironmentIsMadeAtOnce) {
    quon_effects_init_env(handle, 320, 240);
    EXPECT_EQ(effectFilter(), nullptr);
    GetParam().enable(handle, true);
    auto filter = effectFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->getIntensity(), 50) << "the filter's own default";
    // An unknown handle does nothing.
    GetParam().enable(reinterpret_cast<quon_effects_handle>(0x1234), true);
    // No expectation follows: the test passes if both calls return without touching the made-up
    // address.
    GetParam().setIntensity(reinterpret_cast<quon_effects_handle>(0x1234), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectFunctionsTest,
    ::testing::Values(
        EffectFunctions{"Sharpen", lumo::FilterType_Sharpen, quon_effects_enable_sharpen,
                        intensitySetter(quon_effects_set_sharpen_param)},
        EffectFunctions{"EyesBrightening", lumo::FilterType_BrightEye, quon_effects_enable_eyes_brightening,
                        intensitySetter(quon_effects_set_eyes_brightening_param)},
        EffectFunctions{"TeethWhitening", lumo::FilterType_TeethWhitening, quon_effects_enable_teeth_whitening,
                        intensitySetter(quon_effects_set_teeth_whitening_param)}),
    [](const ::testing::TestParamInfo<EffectFunctions>& info) { return std::string(info.param.name); });

}  // namespace
