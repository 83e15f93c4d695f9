// The filter chain of a running engine, built from test classes that make the declarations of
// real filter types: sorting by order, sharing of single-instance filters, several instances,
// automatic dependencies, refused types and creation while the engine is not running.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EffectsInstance.h"
#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "support/AITestSupport.h"
#include "support/GLTestSupport.h"
#include "support/TestFilters.h"

using lumotest::Declaration;
using lumotest::ScopedFilterClass;

namespace {

// The manager's answer (the filter's id, or -1); the engine itself always answers 0.
int createThroughManager(lumo::LumoEngine& engine, int type, lumo::IFilterRef** out, lumo::FilterInitData* data) {
    return engine.getFilterManager()->createFilter(engine.getContext(), type, out, data);
}


// Orders, dependencies and sharing as the real classes of these types declare them.
const Declaration kDeclarations[] = {
    {3004, 1000, 0, true, false},      // sharpening: one shared instance
    {10011, 2000, 0, true, true},      // game-engine sticker: several instances
    {10100, 1000, 0, true, true},      // face film: several instances
    {3003, 1002, 3050, true, false},   // big eye, through the face-shape warp
    {3050, 1002, 2086, true, false},   // face-shape warp, on the face mesh
    {2086, 999, 0, true, false},       // face mesh
    {4001, 1001, 2010, false, false},  // segmentation composite: never creates the segmentation
    {2010, 1000, 4001, true, false},   // segmentation: creates its composite
    {4013, 1010, 0, true, false},      // background replacement
    {4100, 5000, 0, true, false},      // colour lookup
};

using RecordingListener = lumotest::RecordingErrorListener;

class FilterManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok()) << "no GL context";
        for (const Declaration& declaration : kDeclarations) {
            classes.push_back(std::make_unique<ScopedFilterClass>(declaration, &events));
        }
        engine.setErrorListener(&listener);
    }
    void TearDown() override { engine.destroy(); }

    lumo::FilterManager& manager() { return *engine.getFilterManager(); }

    struct Entry {
        int type;
        int id;
        int refCount;
    };
    // The chain as the render thread sees it.
    std::vector<Entry> chain() {
        std::vector<Entry> entries;
        engine.getContext()->runOnThread([&] {
            manager().forEach([&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) {
                entries.push_back({filter->getType(), filter->getId(), filter->getRefCount()});
            });
        });
        return entries;
    }
    std::vector<int> chainTypes() {
        std::vector<int> types;
        for (const Entry& entry : chain()) types.push_back(entry.type);
        return types;
    }

    lumotest::HostContext host;
    lumotest::FilterEvents events;
    std::vector<std::unique_ptr<ScopedFilterClass>> classes;
    RecordingListener listener;
    lumo::LumoEngine engine;
};

TEST_F(FilterManagerTest, ChainOrderAndCreationOrder) {
    struct Case {
        const char* name;
        std::vector<int> create;
        std::vector<int> chain;    // between the internal convert (first) and transform (last) filters
        std::vector<int> created;  // order of the create steps
    };
    const Case cases[] = {
        {"face part brings its warp and the face mesh, dependencies first", {3003},
         {2086, 3050, 3003}, {2086, 3050, 3003}},
        {"composite does not create the segmentation", {4001}, {4001}, {4001}},
        {"segmentation creates its composite before itself", {2010}, {2010, 4001}, {4001, 2010}},
        {"sorted by order; equal orders in creation order, a newcomer after all of them",
         {4100, 10011, 4013, 3004, 2086, 10100, 10100},
         {2086, 3004, 10100, 10100, 4013, 10011, 4100},
         {4100, 10011, 4013, 3004, 2086, 10100, 10100}},
        {"a single-instance type created twice is in the chain once", {3004, 3004}, {3004}, {3004}},
        {"asking for an automatically created dependency shares it", {3003, 3050, 2086},
         {2086, 3050, 3003}, {2086, 3050, 3003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.init(64, 64);
        events.take();
        for (int type : c.create) EXPECT_GT(createThroughManager(engine, type, nullptr, nullptr), 0) << type;
        std::vector<int> expected = {1010};
        expected.insert(expected.end(), c.chain.begin(), c.chain.end());
        expected.push_back(1011);
        EXPECT_EQ(chainTypes(), expected);
        EXPECT_EQ(events.createdTypes(), c.created);
        engine.unInit();
        EXPECT_EQ(manager().size(), 0u);
    }
    EXPECT_TRUE(listener.take().empty());
}

TEST_F(FilterManagerTest, SharedHandlesKeepTheFilterUntilTheLastIsDeleted) {
    engine.init(64, 64);
    lumo::IFilterRef* first = nullptr;
    lumo::IFilterRef* second = nullptr;
    int firstId = createThroughManager(engine, 3004, &first, nullptr);
    int secondId = createThroughManager(engine, 3004, &second, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(firstId, secondId);
    EXPECT_EQ(first->id, firstId);
    EXPECT_EQ(second->id, firstId);
    EXPECT_EQ(manager().findById(firstId)->getRefCount(), 2);

    engine.deleteFilter(first);
    delete first;
    ASSERT_TRUE(manager().findById(firstId));
    EXPECT_EQ(manager().findById(firstId)->getRefCount(), 1);
    second->setEnable(false);  // the remaining handle still reaches the filter
    EXPECT_FALSE(manager().findById(firstId)->isEnable());
    events.take();

    engine.deleteFilter(second);
    EXPECT_FALSE(manager().findById(firstId));
    EXPECT_EQ(chainTypes(), (std::vector<int>{1010, 1011}));
    EXPECT_EQ(events.take(), std::vector<std::string>{"destroy 3004"});
    EXPECT_FALSE(second->isEnable());  // the filter is gone; the handle answers without it
    delete second;
}

TEST_F(FilterManagerTest, MultiInstanceTypesGetDistinctFilters) {
    engine.init(64, 64);
    lumo::IFilterRef* a = nullptr;
    lumo::IFilterRef* b = nullptr;
    int idA = createThroughManager(engine, 10011, &a, nullptr);
    int idB = createThroughManager(engine, 10011, &b, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(idA, idB);
    std::vector<Entry> entries = chain();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].id, idA);
    EXPECT_EQ(entries[2].id, idB);
    EXPECT_EQ(entries[1].refCount, 1);
    EXPECT_EQ(entries[2].refCount, 1);

    engine.deleteFilter(a);
    EXPECT_FALSE(manager().findById(idA));
    EXPECT_TRUE(manager().findById(idB));
    delete a;
    delete b;
}

TEST_F(FilterManagerTest, AutomaticDependenciesAreCountedOnceAndOutliveTheirFilter) {
    engine.init(64, 64);
    lumo::IFilterRef* bigEye = nullptr;
    createThroughManager(engine, 3003, &bigEye, nullptr);
    ASSERT_TRUE(bigEye);
    EXPECT_EQ(manager().findByType(3050)->getRefCount(), 1);
    EXPECT_EQ(manager().findByType(2086)->getRefCount(), 1);

    engine.deleteFilter(bigEye);
    delete bigEye;
    EXPECT_EQ(chainTypes(), (std::vector<int>{1010, 2086, 3050, 1011}));

    events.take();
    engine.unInit();
    EXPECT_EQ(manager().size(), 0u);
    std::vector<std::string> destroyed = events.take();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"destroy 2086", "destroy 3050"}));
}

TEST_F(FilterManagerTest, RefusedTypesReportErrorOneAndTouchNothing) {
    engine.init(64, 64);
    createThroughManager(engine, 3004, nullptr, nullptr);
    listener.take();
    // 1015 and 3101 are SDK feature codes, not filter types; 9999 is nothing at all.
    for (int type : {9999, 1015, 3101, 0}) {
        SCOPED_TRACE(type);
        lumo::IFilterRef* const untouched = reinterpret_cast<lumo::IFilterRef*>(uintptr_t{0x10});
        lumo::IFilterRef* ref = untouched;
        EXPECT_EQ(createThroughManager(engine, type, &ref, nullptr), -1);
        EXPECT_EQ(ref, untouched);
        EXPECT_EQ(listener.take(), (std::vector<std::pair<int, int>>{{1, type}}));
        EXPECT_EQ(chainTypes(), (std::vector<int>{1010, 3004, 1011}));
    }
}

TEST_F(FilterManagerTest, CreationWhileTheEngineIsNotRunningMakesNothing) {
    auto attempt = [&](const char* when) {
        SCOPED_TRACE(when);
        lumo::IFilterRef* ref = nullptr;
        EXPECT_EQ(createThroughManager(engine, 3003, &ref, nullptr), -1);
        EXPECT_EQ(ref, nullptr);
        EXPECT_EQ(manager().size(), 0u);
        EXPECT_TRUE(events.take().empty());
        EXPECT_TRUE(listener.take().empty());
    };
    attempt("before init");
    engine.init(64, 64);
    engine.unInit();
    events.take();
    attempt("after unInit");
    engine.init(64, 64);
    EXPECT_GT(createThroughManager(engine, 3003, nullptr, nullptr), 0);
}

// Creations and deletions of one shared type from two threads: every creation either shares a
// listed filter or lists a new one, so the filter a caller was just given is always in the chain.
TEST_F(FilterManagerTest, ConcurrentCreateAndDeleteOfASharedType) {
    engine.init(64, 64);
    constexpr int kRounds = 40;
    std::atomic<int> missing{0};
    std::mutex gateMutex;
    std::condition_variable gate;
    bool go = false;
    auto worker = [&] {
        {
            std::unique_lock<std::mutex> lock(gateMutex);
            gate.wait(lock, [&] { return go; });
        }
        for (int round = 0; round < kRounds; ++round) {
            lumo::IFilterRef* ref = nullptr;
            int id = createThroughManager(engine, 3004, &ref, nullptr);
            if (id <= 0 || !ref || !manager().findById(id)) ++missing;
            engine.deleteFilter(ref);
            delete ref;
        }
    };
    std::thread a(worker), b(worker);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        go = true;
    }
    gate.notify_all();
    a.join();
    b.join();
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(chainTypes(), (std::vector<int>{1010, 1011}));
}

// The SDK instance turns the manager's error 1 into its own code for the host's callback.
TEST(FilterManagerSdk, UnknownTypeReachesTheHostAs5000109) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    EffectsManager::getInstance();  // the service's file reader, needed to make an engine
    struct Received {
        std::mutex mutex;
        std::vector<int> codes;
    } received;
    EffectsInstance instance;
    instance.init();
    instance.setErrorCallback(&received, [](void* userData, int code, const char*) {
        auto* r = static_cast<Received*>(userData);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->codes.push_back(code);
    });
    instance.initEnv(64, 64);
    lumo::IFilterRef* ref = nullptr;
    // The engine always answers 0; the untouched handle tells the failure.
    EXPECT_EQ(instance.getEngine()->createFilter(9999, &ref, nullptr), 0);
    EXPECT_EQ(ref, nullptr);
    std::lock_guard<std::mutex> lock(received.mutex);
    EXPECT_EQ(received.codes, std::vector<int>{5000109});
}

}  // namespace
