// The single-filter controller model against a recording engine: which calls each controller
// makes through the environment's life, what it keeps for the next one, and that the handle ends
// with the host's last value when host threads race.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EffectsLookupEffects.h"
#include "EffectsManager.h"
#include "EffectsSingleFilter.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/RecordingEngine.h"
#include "support/TestSync.h"

namespace {

using Calls = std::vector<std::string>;

class EffectsSingleFilterTest : public ::testing::Test {
protected:
    std::shared_ptr<lumotest::RecordingEngine> owner = std::make_shared<lumotest::RecordingEngine>();
    lumotest::RecordingEngine& engine = *owner;
    std::shared_ptr<EffectsSmooth> controller = std::make_shared<EffectsSmooth>(owner);
};

TEST_F(EffectsSingleFilterTest, IntensityBeforeEnableAfterTheEnvironment) {
    quon_effects_smooth_param param{60};
    controller->setIntensity(&param);
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), Calls{}) << "pending, not enabled: nothing made";
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Pending);
    // The debug lines go to standard error: standard output is the host's.
    testing::internal::CaptureStderr();
    controller->enable(true);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine.take(), (Calls{"create 3002", "intensity 60", "enable 1"}));
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Created);
    EXPECT_EQ(out, "[Debug] EffectsSmooth::enable\n[DEBUG] create lumo smooth filter: 0\n");
}

TEST_F(EffectsSingleFilterTest, EnabledBeforeTheEnvironmentCreatesNothingUntilItIsReady) {
    controller->enable(true);
    quon_effects_smooth_param param{70};
    controller->setIntensity(&param);
    EXPECT_EQ(engine.take(), Calls{});
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Idle);
    controller->onEngineReady();
    // A new filter starts enabled: only the intensity is sent.
    EXPECT_EQ(engine.take(), (Calls{"create 3002", "intensity 70"}));
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), Calls{}) << "a second ready changes nothing";
}

TEST_F(EffectsSingleFilterTest, SwitchingOffKeepsTheFilterAndOnAgainMakesNoSecond) {
    controller->onEngineReady();
    controller->enable(true);
    engine.take();
    controller->enable(false);
    controller->enable(true);
    quon_effects_smooth_param param{20};
    controller->setIntensity(&param);
    EXPECT_EQ(engine.take(), (Calls{"enable 0", "enable 1", "intensity 20"}));
}

TEST_F(EffectsSingleFilterTest, ANewEnvironmentGetsTheEffectBackWithItsLastIntensity) {
    controller->onEngineReady();
    controller->enable(true);
    quon_effects_smooth_param param{35};
    controller->setIntensity(&param);
    engine.take();
    controller->onEngineDestroyed();
    EXPECT_EQ(engine.take(), Calls{"delete handle"}) << "the engine removed the filter itself";
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Idle);
    param.intensity = 80;
    controller->setIntensity(&param);  // kept, nothing to send it to
    EXPECT_EQ(engine.take(), Calls{});
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), (Calls{"create 3002", "intensity 80"}));

    // Switched off before the next environment: nothing made then.
    controller->enable(false);
    controller->onEngineDestroyed();
    engine.take();
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), Calls{});
    EXPECT_FALSE(controller->isEnabled());
    EXPECT_EQ(controller->getIntensity(), 80);
}

TEST_F(EffectsSingleFilterTest, ANullParamDropsTheKeptIntensity) {
    quon_effects_smooth_param param{40};
    controller->setIntensity(&param);
    controller->setIntensity(static_cast<const quon_effects_smooth_param*>(nullptr));
    EXPECT_FALSE(controller->getIntensity().has_value());
    controller->enable(true);
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), Calls{"create 3002"});
}

// A refused creation leaves the controller created without a handle until the next environment.
TEST_F(EffectsSingleFilterTest, ARefusedFilterLeavesOnlyTheKeptValues) {
    engine.refuse = true;
    controller->onEngineReady();
    controller->enable(true);
    quon_effects_smooth_param param{55};
    controller->setIntensity(&param);
    controller->enable(true);
    EXPECT_EQ(engine.take(), Calls{"create 3002"});
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Created);
    engine.refuse = false;
    controller->onEngineDestroyed();
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), (Calls{"create 3002", "intensity 55"}));
}

// The environment ends while the filter is being made: the new handle belongs to none and goes.
TEST_F(EffectsSingleFilterTest, AFilterMadeForAnEnvironmentThatEndedIsDropped) {
    controller->enable(true);
    engine.onCreate = [&] {
        engine.onCreate = nullptr;
        controller->onEngineDestroyed();
    };
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), (Calls{"create 3002", "deleteFilter", "delete handle"}));
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Idle);
    controller->onEngineReady();
    EXPECT_EQ(engine.take(), Calls{"create 3002"});
}

// Another host thread sets 70 while 60 is on its way to the handle: the handle ends at 70. The
// other call runs inside the handle's setIntensity, where the interleaving happens.
TEST_F(EffectsSingleFilterTest, TheHandleEndsWithTheLastIntensityWhenCallsOverlap) {
    controller->onEngineReady();
    controller->enable(true);
    engine.take();
    bool overlapped = false;
    engine.during = [&](const std::string& call) {
        if (overlapped || call.rfind("intensity ", 0) != 0) return;
        overlapped = true;
        quon_effects_smooth_param later{70};
        lumotest::launch([&] { controller->setIntensity(&later); }).wait();
    };
    controller->onEngineDestroyed();
    controller->onEngineReady();
    quon_effects_smooth_param param{60};
    controller->setIntensity(&param);
    Calls calls = engine.take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "intensity 70");
    EXPECT_EQ(controller->getIntensity(), 70);
}

// A resource directory holding the whitening table `file`; returns the table's path as the manager
// keeps it.
std::string whiteningResources(const std::string& leaf, const std::string& file) {
    const std::string dir = lumotest::tempFilePath(leaf);
    std::filesystem::create_directories(dir);
    lumotest::writeFileBytes(dir + "/config.json",
                             R"({"filter": 3001, "resources": {"whitening_lookup": ")" + file + R"("}})");
    EffectsManager::getInstance()->setResources({dir});
    return dir + "/" + file;
}

TEST_F(EffectsSingleFilterTest, WhiteningSendsTheManagersTableAtCreationAndOnEveryEnable) {
    auto whiten = std::make_shared<EffectsWhiten>(owner);
    const std::string first = whiteningResources("first", "a.png");
    ASSERT_EQ(EffectsManager::getInstance()->getWhiteningLookupPath(), first);
    quon_effects_whiten_param param{45};
    whiten->setIntensity(&param);
    whiten->enable(true);
    whiten->onEngineReady();
    EXPECT_EQ(engine.take(), (Calls{"create 3001", "table " + first, "intensity 45"}));
    // A later table reaches the filter with the next enable, not before.
    const std::string second = whiteningResources("second", "b.png");
    EXPECT_EQ(engine.take(), Calls{});
    whiten->enable(true);
    EXPECT_EQ(engine.take(), (Calls{"table " + second, "enable 1"}));
    whiten->onEngineDestroyed();
    engine.take();
    whiten->onEngineReady();
    EXPECT_EQ(engine.take(), (Calls{"create 3001", "table " + second, "intensity 45"}));
    EffectsManager::getInstance()->setResources({});
}

TEST_F(EffectsSingleFilterTest, TheColourFilterIsSwitchedByItsPath) {
    auto filter = std::make_shared<EffectsFilter>(owner);
    quon_effects_filter_param param{30};
    filter->setIntensity(&param);
    filter->onEngineReady();
    filter->setFilter(" ");
    EXPECT_EQ(engine.take(), Calls{}) << "no table: nothing made";
    filter->setFilter("/luts/a");
    EXPECT_EQ(engine.take(), (Calls{"create 4100", "table /luts/a", "intensity 30", "enable 1", "table /luts/a"}));
    filter->setFilter(" ");
    filter->setFilter(nullptr);
    filter->setFilter("");
    EXPECT_EQ(engine.take(), (Calls{"enable 0", "enable 0", "enable 0"})) << "off keeps the filter and its table";
    filter->setFilter("/luts/b");
    EXPECT_EQ(engine.take(), (Calls{"enable 1", "table /luts/b"})) << "the switch, then the table";

    // Off before the next environment: nothing made; on again: made with the table.
    filter->setFilter(" ");
    filter->onEngineDestroyed();
    engine.take();
    filter->onEngineReady();
    EXPECT_EQ(engine.take(), Calls{});
    filter->setFilter("/luts/c");
    EXPECT_EQ(engine.take(), (Calls{"create 4100", "table /luts/c", "intensity 30", "enable 1", "table /luts/c"}));
}

}  // namespace
