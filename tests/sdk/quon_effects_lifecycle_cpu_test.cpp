// The C functions' life cycle without GL frames: calls in and out of order, unknown and cleared
// handles, null pointers. Nothing here needs a host context: init_env without one makes the engine
// a context of its own.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "quon_effects.h"

namespace {

TEST(QuonEffectsLifecycle, VersionWithoutAnyInstance) { EXPECT_STREQ(quon_effects_get_version(), "1.1.0.393"); }

TEST(QuonEffectsLifecycle, NullAndUnknownHandlesAreIgnored) {
    quon_effects_create(nullptr);
    quon_effects_destroy(nullptr);
    quon_effects_handle unknown = reinterpret_cast<quon_effects_handle>(0x1234);
    for (quon_effects_handle handle : {quon_effects_handle(nullptr), unknown}) {
        quon_effects_init_env(handle, 320, 240);
        EXPECT_FALSE(quon_effects_is_env_inited(handle));
        quon_effects_video_frame_param param{320, 240, 2};
        EXPECT_EQ(quon_effects_process_texture(handle, 42, param), 42);
        quon_effects_uninit_env(handle);
        quon_register_error_callback(handle, nullptr);
    }
    quon_effects_destroy(&unknown);
    EXPECT_EQ(unknown, reinterpret_cast<quon_effects_handle>(0x1234));
}

TEST(QuonEffectsLifecycle, StateTable) {
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    ASSERT_NE(handle, nullptr);

    struct Step {
        const char* call;
        bool initedAfter;
    };
    const Step steps[] = {
        {"uninit", false},  // before init: ignored
        {"init", true},     {"init", true},  // second init changes nothing
        {"uninit", false},  {"uninit", false},
        {"init", true},  // re-init after uninit
        {"uninit", false},
    };
    for (const Step& step : steps) {
        if (std::strcmp(step.call, "init") == 0) quon_effects_init_env(handle, 320, 240);
        else quon_effects_uninit_env(handle);
        EXPECT_EQ(quon_effects_is_env_inited(handle), step.initedAfter) << "after " << step.call;
    }

    quon_effects_handle kept = handle;
    quon_effects_destroy(&handle);
    EXPECT_EQ(handle, nullptr);
    quon_effects_destroy(&handle);  // cleared handle: nothing

    // The destroyed instance stays registered under its old handle and ignores every call.
    auto instance = EffectsManager::getInstance()->findInstance(kept);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->getState(), EffectsInstance::State_Destroyed);
    quon_effects_init_env(kept, 320, 240);
    EXPECT_FALSE(quon_effects_is_env_inited(kept));
    quon_effects_video_frame_param param{320, 240, 2};
    EXPECT_EQ(quon_effects_process_texture(kept, 7, param), 7);

    // A pointer that still holds a registered handle gets no second instance.
    quon_effects_create(&kept);
    EXPECT_EQ(EffectsManager::getInstance()->findInstance(kept), instance);
    // A cleared handle variable gets a new one.
    quon_effects_create(&handle);
    EXPECT_NE(handle, nullptr);
    EXPECT_NE(handle, kept);
    quon_effects_destroy(&handle);
}

TEST(QuonEffectsLifecycle, DestroyWhileEnvironmentIsUpReleasesTheEngine) {
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_effects_init_env(handle, 320, 240);
    ASSERT_TRUE(quon_effects_is_env_inited(handle));
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    quon_effects_destroy(&handle);
    EXPECT_EQ(instance->getEngine(), nullptr);
    EXPECT_EQ(instance->getFeature(2086), nullptr);
}

// Sizes that cannot be a frame leave the environment down, each refusal reported as 5000006.
TEST(QuonEffectsLifecycle, InitWithSizesThatCannotBeRightIsRefused) {
    static std::vector<int> codes;
    codes.clear();
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_register_error_callback(handle, [](void*, int code, const char*) { codes.push_back(code); });
    const struct {
        int width, height;
    } sizes[] = {{0, 0}, {-1, 480}, {640, -5}, {0, 480}, {16385, 16385}, {16385, 480}, {INT_MAX, INT_MAX}, {INT_MIN, 10}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        quon_effects_init_env(handle, size.width, size.height);
        EXPECT_FALSE(quon_effects_is_env_inited(handle));
        EXPECT_EQ(codes, std::vector<int>{5000006});
        codes.clear();
    }
    quon_effects_init_env(handle, 16384, 16);  // the longest side taken
    EXPECT_TRUE(quon_effects_is_env_inited(handle));
    EXPECT_TRUE(codes.empty());
    quon_effects_destroy(&handle);
}

}  // namespace
