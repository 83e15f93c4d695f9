// The controllers that differ from the single-filter model, against a recording engine: face
// detection hands each frame's faces to the host, the sticker controller sets and removes the
// engine's sticker, the colour filter is switched by its table path, and the makeup parts follow
// the environment without making anything. Each case is a script of host calls and environment
// changes with the calls the engine received, in order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EffectsFaceDetection.h"
#include "EffectsInstance.h"
#include "EffectsLookupEffects.h"
#include "EffectsManager.h"
#include "EffectsMakeupPart.h"
#include "EffectsPendant.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "quon_effects.h"
#include "support/RecordingEngine.h"
#include "support/TestSync.h"

namespace {

using Calls = std::vector<std::string>;

// One instance's controllers of these kinds on a recording engine. The environment's changes are
// recorded as "initEnv" and "uninitEnv", so a case shows what happened before, during and after.
struct Rig {
    std::shared_ptr<lumotest::RecordingEngine> engine = std::make_shared<lumotest::RecordingEngine>();
    std::shared_ptr<EffectsFaceDetection> faces = std::make_shared<EffectsFaceDetection>(engine);
    std::shared_ptr<EffectsPendant> pendant = std::make_shared<EffectsPendant>(engine);
    std::shared_ptr<EffectsFilter> filter = std::make_shared<EffectsFilter>(engine);
    std::shared_ptr<EffectsMakeupPart> makeup = std::make_shared<EffectsMakeupPart>(engine);

    // In the instance's orders (face detection first on the way up, before the sticker).
    void initEnv() {
        engine->record("initEnv");
        for (EffectsFeature* feature : features()) feature->onEngineReady();
    }
    void uninitEnv() {
        engine->record("uninitEnv");
        for (EffectsFeature* feature : features()) feature->onEngineDestroyed();
    }
    void registerHost() { faces->setCallback(this, &Rig::hostCallback); }
    void setFilter(const char* path, int intensity) {
        quon_effects_filter_param param{intensity};
        filter->setIntensity(&param);
        filter->setFilter(path);
    }

private:
    std::vector<EffectsFeature*> features() { return {faces.get(), pendant.get(), filter.get(), makeup.get()}; }

    // "host 2: 7.5 [10 20 30 40], 2.25 [100 5 50 60]"
    static void hostCallback(void* userData, quon_effects_face_detection_result* results, int count) {
        std::ostringstream call;
        call << "host " << count << ":";
        for (int i = 0; i < count; ++i) {
            const quon_effects_face_detection_result& r = results[i];
            call << (i ? ", " : " ") << r.score << " [" << r.rect.x << " " << r.rect.y << " " << r.rect.width << " "
                 << r.rect.height << "]";
        }
        static_cast<Rig*>(userData)->engine->record(call.str());
    }
};

lumo::FaceDetectionInfo face(float score, int x, int y, int width, int height) {
    lumo::FaceDetectionInfo info;
    info.score = score;
    info.rect = lumo::LumoRectangle(x, y, width, height);
    return info;
}

struct ControllerCase {
    const char* name;
    std::function<void(Rig&)> script;
    Calls expected;
};

void PrintTo(const ControllerCase& c, std::ostream* os) { *os << c.name; }

const ControllerCase kCases[] = {
    {"TwoFacesGiveOneCallWithTheEnginesEntries",
     [](Rig& rig) {
         rig.registerHost();
         rig.faces->enable(true);
         rig.initEnv();
         rig.engine->detectFaces({face(7.5f, 10, 20, 30, 40), face(2.25f, 100, 5, 50, 60)});
         rig.engine->detectFaces({});
     },
     // The sticker controller applies its path, empty here, with every environment.
     {"initEnv", "create 2086", "face callback on", "remove pendant", "host 2: 7.5 [10 20 30 40], 2.25 [100 5 50 60]",
      "host 0:"}},
    {"DisablingFaceDetectionStopsTheCallsAndKeepsTheFilter",
     [](Rig& rig) {
         rig.registerHost();
         rig.initEnv();
         rig.faces->enable(true);
         rig.engine->detectFaces({face(6.0f, 1, 2, 3, 4)});
         rig.faces->enable(false);
         rig.engine->detectFaces({face(6.0f, 1, 2, 3, 4)});
         rig.engine->detectFaces({});
     },
     {"initEnv", "remove pendant", "create 2086", "face callback on", "enable 1", "host 1: 6 [1 2 3 4]", "enable 0"}},
    {"FacesWithoutARegisteredCallbackAreDropped",
     [](Rig& rig) {
         rig.faces->enable(true);
         rig.initEnv();
         rig.engine->detectFaces({face(6.0f, 1, 2, 3, 4)});
     },
     {"initEnv", "create 2086", "face callback on", "remove pendant"}},
    {"ABlankPathSwitchesTheColourFilterOffAndKeepsItsTable",
     [](Rig& rig) {
         rig.initEnv();
         rig.filter->setFilter("/luts/a");
         rig.filter->setFilter(" ");
         rig.filter->setFilter("/luts/b");
     },
     // The new filter gets its table at creation, then the switch and the table again.
     {"initEnv", "remove pendant", "create 4100", "table /luts/a", "enable 1", "table /luts/a", "enable 0",
      "enable 1", "table /luts/b"}},
    {"AColourFilterWithoutATableIsNotMade",
     [](Rig& rig) {
         rig.setFilter(" ", 40);
         rig.initEnv();
         rig.filter->setFilter("");
         rig.filter->setFilter(nullptr);
     },
     {"initEnv", "remove pendant"}},
    {"AColourFilterSetBeforeInitEnvIsMadeDuringItWithItsTableAndIntensity",
     [](Rig& rig) {
         rig.setFilter("/luts/a", 30);
         rig.initEnv();
     },
     {"initEnv", "remove pendant", "create 4100", "table /luts/a", "intensity 30"}},
    {"AStickerSetBeforeInitEnvIsSetDuringItAndAnEmptyPathRemovesIt",
     [](Rig& rig) {
         rig.pendant->setPendant("/stickers/a");
         rig.initEnv();
         rig.pendant->setPendant("");
     },
     {"initEnv", "pendant /stickers/a", "remove pendant"}},
    {"EverythingComesBackWithTheNextEnvironment",
     [](Rig& rig) {
         rig.registerHost();
         rig.faces->enable(true);
         rig.pendant->setPendant("/stickers/a");
         rig.setFilter("/luts/a", 30);
         rig.initEnv();
         rig.uninitEnv();
         rig.initEnv();
         rig.engine->detectFaces({face(9.0f, 5, 6, 7, 8)});
     },
     {"initEnv", "create 2086", "face callback on", "pendant /stickers/a", "create 4100", "table /luts/a",
      "intensity 30",
      // The engine's unInit removed the filters and the sticker; the controllers drop their handles.
      "uninitEnv", "delete handle", "delete handle",
      "initEnv", "create 2086", "face callback on", "pendant /stickers/a", "create 4100", "table /luts/a",
      "intensity 30", "host 1: 9 [5 6 7 8]"}},
    {"ChangesBetweenEnvironmentsWaitForTheNext",
     [](Rig& rig) {
         rig.initEnv();
         rig.pendant->setPendant("/stickers/a");
         rig.setFilter("/luts/a", 30);
         rig.uninitEnv();
         rig.pendant->setPendant("/stickers/b");
         rig.setFilter(" ", 50);
         rig.faces->enable(true);
         rig.initEnv();
     },
     {"initEnv", "remove pendant", "pendant /stickers/a", "create 4100", "table /luts/a", "intensity 30",
      "enable 1", "table /luts/a", "uninitEnv", "delete handle", "initEnv", "create 2086", "face callback on",
      "pendant /stickers/b"}},
};

class FeatureControllers : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(FeatureControllers, EngineReceivesTheseCalls) {
    Rig rig;
    GetParam().script(rig);
    EXPECT_EQ(rig.engine->take(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FeatureControllers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ControllerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EffectsMakeupPart, FollowsTheEnvironment) {
    Rig rig;
    EXPECT_EQ(rig.makeup->getState(), EffectsFeature::State_Idle);
    rig.initEnv();
    EXPECT_EQ(rig.makeup->getState(), EffectsFeature::State_Pending);
    rig.makeup->onEngineReady();
    EXPECT_EQ(rig.makeup->getState(), EffectsFeature::State_Pending) << "never created: it has no filter";
    rig.uninitEnv();
    EXPECT_EQ(rig.makeup->getState(), EffectsFeature::State_Idle);
}

// Another host thread sets "/luts/c" while "/luts/b" is on its way to the handle: the filter ends
// with "/luts/c". The other call runs inside the handle's setLookupTable, where the interleaving
// happens.
TEST(EffectsFilter, EndsWithTheTableSetLastWhenCallsOverlap) {
    Rig rig;
    rig.initEnv();
    rig.filter->setFilter("/luts/a");
    rig.engine->take();
    bool overlapped = false;
    rig.engine->during = [&](const std::string& call) {
        if (overlapped || call != "table /luts/b") return;
        overlapped = true;
        lumotest::launch([&] { rig.filter->setFilter("/luts/c"); }).wait();
    };
    rig.filter->setFilter("/luts/b");
    Calls tables;
    for (const std::string& call : rig.engine->take()) {
        if (call.rfind("table ", 0) == 0) tables.push_back(call);
    }
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables.back(), "table /luts/c");
}

// The instance makes one makeup-part controller per type; on a real engine they follow init_env
// and uninit_env and add no filter to the chain.
TEST(EffectsMakeupPart, OnePerTypeAndNoFilterInTheChain) {
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    ASSERT_TRUE(instance);
    const int types[] = {3101, 3102, 3103, 3104, 3105};
    std::vector<std::shared_ptr<EffectsFeature>> parts;
    for (int type : types) {
        auto part = std::dynamic_pointer_cast<EffectsMakeupPart>(instance->getFeature(type));
        ASSERT_TRUE(part) << type;
        for (const auto& other : parts) EXPECT_NE(part, other) << type;
        parts.push_back(part);
    }
    auto engine = std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine());
    ASSERT_TRUE(engine);
    auto chain = [&] {
        std::vector<int> types;
        engine->getFilterManager()->forEach(
            [&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) { types.push_back(filter->getType()); });
        return types;
    };
    quon_effects_init_env(handle, 64, 64);
    for (const auto& part : parts) EXPECT_EQ(part->getState(), EffectsFeature::State_Pending);
    EXPECT_EQ(chain(), (std::vector<int>{1010, 1011})) << "nothing switched on: the conversion filters alone";
    quon_effects_uninit_env(handle);
    for (const auto& part : parts) EXPECT_EQ(part->getState(), EffectsFeature::State_Idle);
    quon_effects_destroy(&handle);
}

}  // namespace
