// The filter base without GL: life cycle, pass-through, the atomic settings, ids, names, the
// generic handle and the asynchronous filter's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "filters/Filter.h"
#include "support/LogCapture.h"
#include "support/TestSync.h"

using lumotest::expectFinishes;
using lumotest::launch;
using lumotest::LogCapture;
using lumotest::Signal;

namespace lumo {
namespace filter {

// Counts its hooks; never reaches GL in these tests (it is disabled, destroyed or never set up
// whenever it renders).
class CountingProbeFilter : public Filter {
public:
    explicit CountingProbeFilter(FilterType type = 3000) : Filter(nullptr, type) {}
    int inits = 0, renders = 0, destroys = 0;

protected:
    void onInit(FilterInitParams*) override { ++inits; }
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override {
        ++renders;
        return params->output;
    }
    void onDestroy() override { ++destroys; }
};

// Produces its work under the lock that consumers wait on.
class ProducingProbeFilter : public AsyncFilter {
public:
    ProducingProbeFilter() : AsyncFilter(nullptr, 3001) {}
    void produce(Signal& locked, Signal& finish, std::atomic<int>& step) {
        std::lock_guard<std::mutex> lock(mLock);
        locked.open();
        finish.wait();
        step = 1;
    }
    // Whether another thread is blocked on the lock while it is held: glibc marks a contended
    // mutex with 2 in its lock word, before the waiter sleeps on it.
    bool hasWaiter() {
        return reinterpret_cast<std::atomic<int>*>(&mLock.native_handle()->__data.__lock)->load() > 1;
    }

protected:
    void onInit(FilterInitParams*) override {}
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override { return params->input; }
};

}  // namespace filter
}  // namespace lumo

class BareProbeFilter : public lumo::filter::Filter {
public:
    BareProbeFilter() : Filter(nullptr, 3002) {}

protected:
    void onInit(lumo::FilterInitParams*) override {}
    std::shared_ptr<lumo::LumoTexture> onRender(lumo::filter::RenderParams* params) override { return params->input; }
};

namespace {

using lumo::filter::CountingProbeFilter;

lumo::filter::RenderParams paramsWithTextures() {
    lumo::filter::RenderParams params;
    params.seq = 3;
    params.input = std::make_shared<lumo::LumoTexture>(11, 8, 8, 0);
    params.output = std::make_shared<lumo::LumoTexture>(12, 8, 8, 0);
    return params;
}

TEST(Filter, IntensityIsClampedToZeroToHundred) {
    const std::pair<int, int> cases[] = {{150, 100}, {-3, 0}, {0, 0}, {100, 100}, {37, 37}};
    CountingProbeFilter filter;
    EXPECT_EQ(filter.getIntensity(), 50);
    for (auto [given, stored] : cases) {
        filter.setIntensity(given);
        EXPECT_EQ(filter.getIntensity(), stored) << "set " << given;
    }
}

TEST(Filter, IdsAreConsecutiveAndStable) {
    CountingProbeFilter first, second;
    int a = first.getId();
    int b = second.getId();
    EXPECT_GE(a, 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(first.getId(), a);
    EXPECT_EQ(second.getId(), b);
}

TEST(Filter, FirstIdAskedFromSeveralThreadsAtOnceIsOneId) {
    CountingProbeFilter filter;
    constexpr int kThreads = 4;
    Signal go;
    std::vector<int> seen(kThreads, 0);
    std::vector<std::shared_future<void>> askers;
    for (int i = 0; i < kThreads; ++i) {
        askers.push_back(launch([&, i] {
            go.wait();
            seen[i] = filter.getId();
        }));
    }
    go.open();
    for (auto& asker : askers) expectFinishes(asker, "getId");
    for (int id : seen) EXPECT_EQ(id, seen[0]);
    // Only one id was taken from the counter.
    CountingProbeFilter next;
    EXPECT_EQ(next.getId(), seen[0] + 1);
}

TEST(Filter, MapIntensityInterpolatesInSinglePrecision) {
    EXPECT_FLOAT_EQ(lumo::filter::Filter::mapIntensity(50, 3, 20), 11.5f);
    EXPECT_FLOAT_EQ(lumo::filter::Filter::mapIntensity(0, 3, 20), 3.f);
    EXPECT_FLOAT_EQ(lumo::filter::Filter::mapIntensity(100, 3, 20), 20.f);
}

TEST(Filter, DisplayNameJoinsNamespacesWithSingleColons) {
    LogCapture log;
    {
        CountingProbeFilter namespaced(3000);
        BareProbeFilter bare;
        EXPECT_EQ(namespaced.getName(), "lumo:filter:CountingProbeFilter");
        EXPECT_EQ(bare.getName(), "BareProbeFilter");
        lumo::filter::ProducingProbeFilter async;
        EXPECT_EQ(async.getName(), "lumo:filter:ProducingProbeFilter");
    }
    // The destructor still names the subclass.
    EXPECT_TRUE(log.contains("Filter::~Filter delete resource type=3000, name=lumo:filter:CountingProbeFilter"));
    EXPECT_TRUE(log.contains("Filter::~Filter delete resource type=3002, name=BareProbeFilter"));
}

TEST(Filter, PassesItsInputThroughWhenItDoesNotRender) {
    struct Case {
        const char* name;
        bool init, disable, destroy;
    };
    const Case cases[] = {
        {"never initialised", false, false, false},
        {"disabled", true, true, false},
        {"destroyed", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingProbeFilter filter;
        if (c.init) filter.init(8, 8, nullptr);
        if (c.disable) filter.setEnable(false);
        if (c.destroy) filter.destroy();
        auto params = paramsWithTextures();
        std::shared_ptr<lumo::LumoTexture> result = filter.render(&params);
        EXPECT_EQ(result.get(), params.input.get());  // the very same object
        EXPECT_EQ(filter.renders, 0);
    }
}

TEST(Filter, InitAndDestroyRunOnceEach) {
    CountingProbeFilter filter;
    filter.destroy();  // not initialised: nothing to destroy
    EXPECT_EQ(filter.destroys, 0);
    filter.init(8, 8, nullptr);
    filter.init(8, 8, nullptr);
    EXPECT_EQ(filter.inits, 1);
    EXPECT_TRUE(filter.isInitialized());
    filter.destroy();
    filter.destroy();
    EXPECT_EQ(filter.destroys, 1);
    EXPECT_FALSE(filter.isInitialized());
    // A destroyed filter has left the chain for good.
    filter.init(8, 8, nullptr);
    EXPECT_EQ(filter.inits, 1);
    EXPECT_FALSE(filter.isInitialized());
}

TEST(FilterRef, ReachesTheFilterWhileItLivesAndDoesNothingAfter) {
    auto filter = std::make_shared<CountingProbeFilter>(3000);
    std::unique_ptr<lumo::IFilterRef> handle(filter->newFilterRef(nullptr, filter));
    EXPECT_EQ(handle->id, filter->getId());
    EXPECT_EQ(handle->type, 3000);

    handle->setIntensity(150);
    handle->setEnable(false);
    EXPECT_EQ(filter->getIntensity(), 100);
    EXPECT_FALSE(filter->isEnable());
    handle->setEnable(true);
    EXPECT_TRUE(handle->isEnable());
    EXPECT_EQ(handle->getIntensity(), 100);

    filter.reset();  // removed and released: the handle outlives it
    handle->setEnable(true);
    handle->setIntensity(70);
    EXPECT_FALSE(handle->isEnable());
    EXPECT_EQ(handle->getIntensity(), 0);
}

TEST(AsyncFilter, WaitLockWaitsForWorkInProgress) {
    lumo::filter::ProducingProbeFilter filter;
    EXPECT_TRUE(filter.isAsync());
    Signal locked, finish;
    std::atomic<int> step{0};
    auto producer = launch([&] { filter.produce(locked, finish, step); });
    locked.wait();
    std::atomic<int> stepSeenByWaiter{-1};
    auto waiter = launch([&] {
        filter.waitLock(7);
        stepSeenByWaiter = step.load();
    });
    // The work ends only once the waiter is blocked on the lock, or has returned without waiting.
    while (!filter.hasWaiter() && waiter.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        std::this_thread::yield();
    finish.open();
    expectFinishes(producer, "producer");
    expectFinishes(waiter, "waitLock");
    EXPECT_EQ(stepSeenByWaiter.load(), 1);  // it returned only after the work ended

    // With no work in progress it returns at once.
    expectFinishes(launch([&] { filter.waitLock(8); }), "waitLock without work in progress");
}

}  // namespace
