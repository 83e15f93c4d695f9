// The single-filter effects through the C functions on real GL: when each filter comes into the
// engine, with which settings, and again in a new environment; the colour filter switched by its
// path, and a table that is not there reported once while the frame comes back.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "filters/lookup/LookupFilter.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"
#include "support/ProgramCanvas.h"

namespace {

// One row per effect, so the same tests run over all of them. The members are plain function
// pointers, so only lambdas without captures fit.
struct Effect {
    const char* name;
    lumo::FilterType type;
    void (*enable)(quon_effects_handle, bool);
    void (*setIntensity)(quon_effects_handle, int);
};
// GoogleTest finds this overload by the argument's type and prints the name in failure messages
// instead of the struct's bytes.
void PrintTo(const Effect& c, std::ostream* out) { *out << c.name; }

// Each effect has its own parameter struct; the lambdas wrap a plain int in it so that the tests
// can treat all three alike.
const Effect kEffects[] = {
    {"Smooth", 3002, quon_effects_enable_smooth,
     [](quon_effects_handle h, int v) {
         quon_effects_smooth_param p{v};
         quon_effects_set_smooth_param(h, &p);
     }},
    {"Whiten", 3001, quon_effects_enable_whiten,
     [](quon_effects_handle h, int v) {
         quon_effects_whiten_param p{v};
         quon_effects_set_whiten_param(h, &p);
     }},
    {"Rosy", 3005, quon_effects_enable_rosy,
     [](quon_effects_handle h, int v) {
         quon_effects_rosy_param p{v};
         quon_effects_set_rosy_param(h, &p);
     }},
};

struct Errors {
    std::mutex mutex;
    std::vector<int> codes;
} gErrors;

// Locks because the callback need not run on the test's thread.
void recordError(void*, int code, const char*) {
    std::lock_guard<std::mutex> lock(gErrors.mutex);
    gErrors.codes.push_back(code);
}

// Gives each test a fresh handle but no environment, since the tests differ in whether settings
// come before or after init.
class SdkEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
        std::lock_guard<std::mutex> lock(gErrors.mutex);
        gErrors.codes.clear();
    }
    void TearDown() override { quon_effects_destroy(&handle); }

    // The filter of `type` in the handle's engine, or null.
    std::shared_ptr<lumo::filter::Filter> filterOf(lumo::FilterType type) {
        // The handle has to be registered, as the instance is not checked. Without an environment
        // the engine cast gives null, and so does this function.
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine());
        return engine ? engine->getFilterManager()->findByType(type) : nullptr;
    }

    lumotest::HostContext host;
    quon_effects_handle handle = nullptr;
};

class SingleFilterEffectTest : public SdkEffectTest, public ::testing::WithParamInterface<Effect> {};

// Settings made without an environment have to be stored and applied when init builds the filter,
// and again for each later environment.
TEST_P(SingleFilterEffectTest, KeptBeforeTheEnvironmentAndBackInEveryNewOne) {
    const Effect e = GetParam();
    e.setIntensity(handle, 65);
    e.enable(handle, true);
    EXPECT_EQ(filterOf(e.type), nullptr) << "no environment: nothing made";

    quon_effects_init_env(handle, 320, 240);
    auto filter = filterOf(e.type);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isEnable());
    EXPECT_EQ(filter->getIntensity(), 65);

    e.enable(handle, false);
    // Same pointer as before: switching off disables the filter and does not remove it, so
    // switching on again needs no new one.
    EXPECT_EQ(filterOf(e.type), filter) << "switched off, still in the chain";
    EXPECT_FALSE(filter->isEnable());
    e.enable(handle, true);
    e.setIntensity(handle, 130);
    EXPECT_EQ(filter->getIntensity(), 100) << "clamped by the filter";

    quon_effects_uninit_env(handle);
    quon_effects_init_env(handle, 320, 240);
    auto again = filterOf(e.type);
    ASSERT_NE(again, nullptr);
    // The test still holds the old filter, so its address cannot be reused and a different pointer
    // really means a new object.
    EXPECT_NE(again, filter);
    EXPECT_TRUE(again->isEnable());
    // Set to 130 before the environment was rebuilt, the intensity reads 100 in the new filter
    // too.
    EXPECT_EQ(again->getIntensity(), 100);
}

// Init alone makes no filter for an effect nobody switched on; enabling it later has to make one
// without another init.
TEST_P(SingleFilterEffectTest, SwitchedOnAfterTheEnvironmentIsMadeAtOnce) {
    const Effect e = GetParam();
    quon_effects_init_env(handle, 320, 240);
    EXPECT_EQ(filterOf(e.type), nullptr);
    e.enable(handle, true);
    ASSERT_NE(filterOf(e.type), nullptr);
    // An unknown handle does nothing.
    e.enable(reinterpret_cast<quon_effects_handle>(0x1234), true);
    e.setIntensity(reinterpret_cast<quon_effects_handle>(0x1234), 10);
}

INSTANTIATE_TEST_SUITE_P(Effects, SingleFilterEffectTest, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& info) { return std::string(info.param.name); });

// A table that is not there: SDK error 5000104 once, and the frame comes back as it went in.
TEST_F(SdkEffectTest, AMissingColourTableIsReportedOnceAndTheFrameComesBack) {
    // Registered before the path is set and the environment made, so a report from either step
    // would be counted too.
    quon_register_error_callback(handle, recordError);
    quon_effects_set_filter(handle, "/no/such/table.png");
    quon_effects_init_env(handle, 640, 480);
    auto filter = filterOf(lumo::FilterType_Lookup);
    ASSERT_NE(filter, nullptr);
    // Noise differs from pixel to pixel, so a colour change or a shift would show in the exact
    // comparison.
    const lumotest::Image frame = lumotest::noiseImage(640, 480, 9);
    GLuint texture = 0;
    quon_effects_video_frame_param param{640, 480, 2};
    for (int i = 0; i < 3; ++i) {
        // Each frame gets a fresh texture, and the last one is kept for reading back after the
        // loop.
        if (texture) lumotest::deleteTexture(texture);
        texture = lumotest::uploadTexture(frame);
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
    }
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, 640, 480), frame), 0);
    lumotest::deleteTexture(texture);
    // A path of a single space switches the colour filter off; the filter object itself is still
    // held here.
    quon_effects_set_filter(handle, " ");
    EXPECT_FALSE(filter->isEnable());
    // Locked only after the last call into the library, because recordError takes the same mutex.
    // Three frames with the missing table must have left exactly one code.
    std::lock_guard<std::mutex> lock(gErrors.mutex);
    EXPECT_EQ(gErrors.codes, std::vector<int>{5000104});
}

}  // namespace
