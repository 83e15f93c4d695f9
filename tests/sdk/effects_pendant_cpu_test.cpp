// The sticker controller: against a stand-in engine, when the stored path reaches the engine and
// which path it ends with when host threads set paths at once; through the C function, a sticker
// set before the environment exists is applied while it comes up, and "" takes it off.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EffectsInstance.h"
#include "EffectsManager.h"
#include "EffectsPendant.h"
#include "core/FilterManager.h"
#include "core/ILumoEngine.h"
#include "core/LumoEngine.h"
#include "quon_effects.h"
#include "support/StickerDirectory.h"
#include "support/TestFilters.h"
#include "support/TestSync.h"

namespace {

// Records the stickers it is given, once each call is over ("-" for a removal).
class FakeEngine : public lumo::ILumoEngine {
public:
    void init(int, int) override {}
    void unInit() override {}
    void destroy() override {}
    int createFilter(lumo::FilterType, lumo::IFilterRef**, lumo::FilterInitData*) override { return 0; }
    void deleteFilter(lumo::IFilterRef*) override {}
    int render(lumo::LumoTexture*) override { return 0; }
    void render(lumo::ImageBuffer*) override {}
    void setErrorListener(IEngineErrorListener*) override {}
    void setPendant(const char* path) override { record(path); }
    void removePendant() override { record("-"); }

    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }
    std::function<void(const std::string&)> during;  // runs inside each call, before it is recorded

private:
    void record(const std::string& call) {
        if (during) during(call);
        std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back(call);
    }
    std::mutex mutex;
    std::vector<std::string> recorded;
};

class EffectsPendantTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<EffectsPendant> controller = std::make_shared<EffectsPendant>(engine);
};

TEST_F(EffectsPendantTest, PathSetBeforeTheEngineIsReadyIsAppliedWhenItIs) {
    controller->setPendant("/stickers/a");
    EXPECT_TRUE(engine->calls().empty());
    controller->onEngineReady();
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Created);
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"/stickers/a"});
    controller->setPendant("");
    controller->setPendant("/stickers/b");
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"/stickers/a", "-", "/stickers/b"}));
}

TEST_F(EffectsPendantTest, PathSurvivesTheEnvironmentAndWaitsForTheNext) {
    controller->onEngineReady();
    controller->onEngineDestroyed();
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Idle);
    controller->setPendant("/stickers/a");
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"-"}) << "only the empty path of the first environment";
    controller->onEngineReady();
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"-", "/stickers/a"}));
}

TEST_F(EffectsPendantTest, WithoutAnEngineNothingIsCalled) {
    auto orphan = std::make_shared<EffectsPendant>(std::weak_ptr<lumo::ILumoEngine>());
    orphan->setPendant("/stickers/a");
    orphan->onEngineReady();
    EXPECT_EQ(orphan->getState(), EffectsFeature::State_Pending);
}

TEST_F(EffectsPendantTest, EngineEndsWithThePathSetLastWhenCallsOverlap) {
    controller->onEngineReady();
    lumotest::Signal entered, release;
    engine->during = [&](const std::string& call) {
        if (call != "/stickers/a") return;
        entered.open();
        release.wait();
    };
    auto first = lumotest::launch([&] { controller->setPendant("/stickers/a"); });
    entered.wait();
    // Set while the engine is still busy with "a": it finishes first, "a" after it.
    controller->setPendant("/stickers/b");
    engine->during = nullptr;
    release.open();
    lumotest::expectFinishes(first, "setPendant(a)");
    const std::vector<std::string> calls = engine->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "/stickers/b");
}

// Through the C function, on a real engine: a sticker listing a stand-in filter.
class QuonEffectsPendant : public ::testing::Test {
protected:
    void SetUp() override {
        tree.write("sticker/filter.config", R"({"filters": [{"type": 3004, "intensity": 33}]})");
        tree.write("other/filter.config", R"({"filters": [{"type": 3040}]})");
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { quon_effects_destroy(&handle); }

    std::vector<lumo::FilterType> stickerTypes() {
        std::vector<lumo::FilterType> types;
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = instance ? std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine()) : nullptr;
        if (!engine) return types;
        engine->getFilterManager()->forEach([&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) {
            if (filter->getType() == 3004 || filter->getType() == 3040) types.push_back(filter->getType());
        });
        return types;
    }

    lumotest::StickerDirectory tree;
    lumotest::FilterEvents events;
    lumotest::ScopedFilterClass sharpen{{3004, 1000, 0, true, false}, &events};
    lumotest::ScopedFilterClass brightEye{{3040, 1000, 0, true, false}, &events};
    quon_effects_handle handle = nullptr;
};

TEST_F(QuonEffectsPendant, SetBeforeInitIsAppliedDuringItAndTheEmptyPathRemovesIt) {
    quon_effects_set_pendant(handle, tree.path("sticker").c_str());
    EXPECT_TRUE(events.createdTypes().empty());
    quon_effects_init_env(handle, 64, 64);
    EXPECT_EQ(stickerTypes(), std::vector<lumo::FilterType>{3004});
    quon_effects_set_pendant(handle, tree.path("other").c_str());
    EXPECT_EQ(stickerTypes(), std::vector<lumo::FilterType>{3040});
    quon_effects_set_pendant(handle, "");
    EXPECT_TRUE(stickerTypes().empty());
    quon_effects_set_pendant(handle, tree.path("sticker").c_str());
    quon_effects_set_pendant(handle, nullptr);
    EXPECT_TRUE(stickerTypes().empty()) << "null counts as the empty path";
    quon_effects_uninit_env(handle);
}

TEST_F(QuonEffectsPendant, StickerComesBackWithANewEnvironment) {
    quon_effects_init_env(handle, 64, 64);
    quon_effects_set_pendant(handle, tree.path("sticker").c_str());
    quon_effects_uninit_env(handle);
    quon_effects_init_env(handle, 64, 64);
    EXPECT_EQ(stickerTypes(), std::vector<lumo::FilterType>{3004});
    quon_effects_uninit_env(handle);
}

TEST_F(QuonEffectsPendant, UnknownHandleDoesNothing) {
    quon_effects_set_pendant(reinterpret_cast<quon_effects_handle>(0x1234), tree.path("sticker").c_str());
    EXPECT_TRUE(events.createdTypes().empty());
}

}  // namespace
