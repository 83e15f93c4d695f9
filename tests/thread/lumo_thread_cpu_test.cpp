#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "support/TestSync.h"
#include "thread/LumoThread.h"

using lumotest::expectFinishes;
using lumotest::launch;
using lumotest::LogCapture;
using lumotest::Signal;

namespace {

class Events {
public:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back(event);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvents;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mEvents;
};

// Records its hooks into an event list that outlives it; the start and exit hooks can be held
// at a gate. Stops in its own destructor, as a subclass with hooks must.
class HookedThread : public LumoThread {
public:
    explicit HookedThread(std::shared_ptr<Events> events) : LumoThread("hooked"), mEvents(std::move(events)) {}
    ~HookedThread() override { finishThread(); }
    using LumoThread::waitForExit;

    Signal* startGate = nullptr;
    Signal* exitEntered = nullptr;
    Signal* exitGate = nullptr;
    Signal* exitDone = nullptr;

protected:
    void onThreadStart() override {
        if (startGate) startGate->wait();
        mEvents->add("start");
    }
    void onThreadExit() override {
        if (exitEntered) exitEntered->open();
        if (exitGate) exitGate->wait();
        mEvents->add("exit");
        if (exitDone) exitDone->open();
    }

private:
    std::shared_ptr<Events> mEvents;
};

// A task that opens `queued` when runOnThread copies it into the task list. The copy is made
// after the running and own-thread checks, so once it is open the post is committed to the
// queue: the interleaving a test wants has happened.
struct QueuedProbe {
    std::shared_ptr<Signal> queued;
    std::function<void()> body;
    QueuedProbe(std::shared_ptr<Signal> queued, std::function<void()> body)
        : queued(std::move(queued)), body(std::move(body)) {}
    QueuedProbe(const QueuedProbe& other) : queued(other.queued), body(other.body) { queued->open(); }
    QueuedProbe(QueuedProbe&&) = default;
    void operator()() const { body(); }
};

TEST(LumoThread, NamesEndInConsecutiveNumbers) {
    LumoThread first("worker");
    LumoThread second("worker");
    const std::string prefix = "worker-";
    ASSERT_EQ(first.getName().compare(0, prefix.size(), prefix), 0) << first.getName();
    ASSERT_EQ(second.getName().compare(0, prefix.size(), prefix), 0) << second.getName();
    int a = std::stoi(first.getName().substr(prefix.size()));
    int b = std::stoi(second.getName().substr(prefix.size()));
    EXPECT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
}

TEST(LumoThread, StartTwiceLogsReturnAndKeepsOneThread) {
    LogCapture log;
    auto events = std::make_shared<Events>();
    HookedThread thread(events);
    thread.start();
    thread.start();
    EXPECT_EQ(log.count("==== LumoThread::start begin"), 2);
    EXPECT_EQ(log.count("==== LumoThread::start end"), 1);
    EXPECT_EQ(log.count("==== LumoThread::start return"), 1);
    std::thread::id worker;
    thread.runOnThread([&] { worker = std::this_thread::get_id(); });
    EXPECT_NE(worker, std::this_thread::get_id());
    thread.stop();
    EXPECT_EQ(events->get(), (std::vector<std::string>{"start", "exit"}));
}

TEST(LumoThread, PostFromItsOwnThreadRunsInlineBeforeQueuedTasks) {
    LumoThread thread("inline");
    thread.start();
    std::vector<std::string> order;  // touched on the worker only, read after a synchronous post
    thread.runOnThread([&] {
        thread.runOnThreadAsync([&] { order.push_back("queued"); });
        thread.runOnThread([&] {
            // Nested once more: still inline, no dead-lock.
            thread.runOnThread([&] { order.push_back("inline"); });
        });
        order.push_back("after inline");
    });
    thread.runOnThread([] {});
    EXPECT_EQ(order, (std::vector<std::string>{"inline", "after inline", "queued"}));
    thread.stop();
}

TEST(LumoThread, PostWhileStartingWaitsForTheStartHookThenRuns) {
    auto events = std::make_shared<Events>();
    Signal startGate;
    HookedThread thread(events);
    thread.startGate = &startGate;
    thread.start();  // the start hook is held: the thread is still starting

    auto queued = std::make_shared<Signal>();
    std::function<void()> task = QueuedProbe(queued, [&] { events->add("task"); });
    auto poster = launch([&] {
        thread.runOnThread(task);
        events->add("returned");
    });
    queued->wait();
    EXPECT_TRUE(events->get().empty());
    startGate.open();
    expectFinishes(poster, "runOnThread made while the thread was starting");
    EXPECT_EQ(events->get(), (std::vector<std::string>{"start", "task", "returned"}));
    thread.stop();
}

TEST(LumoThread, AsyncTasksRunInPostingOrder) {
    LumoThread thread("order");
    thread.start();
    Signal hold;
    // Held first, so the tasks below pile up and run from one batch as well as from later ones.
    thread.runOnThreadAsync([&] { hold.wait(); });
    std::vector<int> ran;
    for (int i = 0; i < 100; ++i) {
        if (i == 50) hold.open();
        thread.runOnThreadAsync([&ran, i] { ran.push_back(i); });
    }
    thread.runOnThread([] {});
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected);
    thread.stop();
}

TEST(LumoThread, SyncPostersOnSeveralThreadsEachWaitForTheirOwnTask) {
    constexpr int kPosters = 4;
    constexpr int kPosts = 50;
    LumoThread thread("posters");
    thread.start();
    std::thread::id worker;
    thread.runOnThread([&] { worker = std::this_thread::get_id(); });

    std::vector<std::pair<int, int>> ran;  // (poster, post), appended on the worker only
    int done[kPosters] = {};
    bool wrongThread = false;
    Signal go;
    std::vector<std::shared_future<void>> posters;
    std::vector<int> outOfStep(kPosters, 0);
    for (int p = 0; p < kPosters; ++p) {
        posters.push_back(launch([&, p] {
            go.wait();
            for (int i = 0; i < kPosts; ++i) {
                thread.runOnThread([&, p, i] {
                    if (std::this_thread::get_id() != worker) wrongThread = true;
                    ran.emplace_back(p, i);
                    done[p] = i + 1;
                });
                // The poster's own task has run by the time it returns.
                if (done[p] != i + 1) ++outOfStep[p];
            }
        }));
    }
    go.open();
    for (auto& poster : posters) expectFinishes(poster, "synchronous poster");
    thread.stop();

    EXPECT_FALSE(wrongThread);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kPosters * kPosts));
    int next[kPosters] = {};
    for (auto& [p, i] : ran) EXPECT_EQ(i, next[p]++) << "poster " << p;
    for (int p = 0; p < kPosters; ++p) EXPECT_EQ(outOfStep[p], 0) << "poster " << p;
}

// Keeps `thread` busy with a task of its own until `hold` opens; returns once that task runs.
void holdUntil(LumoThread& thread, Signal& hold) {
    auto holding = std::make_shared<Signal>();
    thread.runOnThreadAsync([holding, &hold] {
        holding->open();
        hold.wait();
    });
    holding->wait();
}

TEST(LumoThread, StopReturnsAndReleasesEveryPoster) {
    LumoThread thread("stopping");
    thread.start();
    Signal hold;
    holdUntil(thread, hold);

    // Posters queue behind the held task; the stop request and more posters come after them,
    // so some tasks land behind the stop request or find the thread stopped.
    std::atomic<int> ran{0};
    std::vector<std::shared_future<void>> waiters;
    auto post = [&] {
        auto queued = std::make_shared<Signal>();
        std::function<void()> task = QueuedProbe(queued, [&] { ++ran; });
        waiters.push_back(launch([&thread, task] { thread.runOnThread(task); }));
        return queued;
    };
    for (int i = 0; i < 3; ++i) post()->wait();
    waiters.push_back(launch([&] { thread.stop(); }));
    std::vector<std::shared_ptr<Signal>> late;
    for (int i = 0; i < 3; ++i) late.push_back(post());
    for (auto& queued : late) queued->wait();
    hold.open();

    for (auto& waiter : waiters) expectFinishes(waiter, "stop or a poster");
    EXPECT_FALSE(thread.isRunning());
    EXPECT_LE(ran.load(), 6);
    int before = ran.load();
    thread.runOnThread([&] { ++ran; });
    EXPECT_EQ(ran.load(), before);
}

TEST(LumoThread, StopFromItsOwnThreadFinishesAfterTheCurrentTask) {
    LogCapture log;
    auto events = std::make_shared<Events>();
    HookedThread thread(events);
    thread.start();
    Signal holding, hold;
    std::atomic<bool> ranBehind{false};
    std::atomic<bool> stopReturned{false};
    auto stopper = launch([&] {
        thread.runOnThread([&] {
            thread.runOnThreadAsync([&] { ranBehind = true; });
            holding.open();
            hold.wait();
            thread.stop();  // must not wait for itself
            stopReturned = true;
        });
    });
    holding.wait();
    // A synchronous post from another thread, queued behind the stop request or refused.
    auto queued = std::make_shared<Signal>();
    std::function<void()> task = QueuedProbe(queued, [&] { ranBehind = true; });
    auto poster = launch([&] { thread.runOnThread(task); });
    queued->wait();
    hold.open();

    expectFinishes(stopper, "the poster of the task that stops its own thread");
    expectFinishes(poster, "a poster queued behind a stop from the thread itself");
    EXPECT_TRUE(stopReturned);
    thread.stop();  // waits for the exit the thread began by itself
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(ranBehind);
    EXPECT_EQ(events->get(), (std::vector<std::string>{"start", "exit"}));
}

TEST(LumoThread, PostingToAThreadThatIsNotRunningLogsAndDropsTheTask) {
    struct Case {
        const char* name;
        bool everStarted;
        bool async;
        const char* warning;
    };
    const Case cases[] = {
        {"never started, sync", false, false, "runOnThread thread not running"},
        {"never started, async", false, true, "runOnThreadAsync thread not running"},
        {"stopped, sync", true, false, "runOnThread thread not running"},
        {"stopped, async", true, true, "runOnThreadAsync thread not running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LumoThread thread("stopped");
        if (c.everStarted) {
            thread.start();
            thread.stop();
        }
        bool ran = false;
        if (c.async) {
            thread.runOnThreadAsync([&] { ran = true; });
        } else {
            thread.runOnThread([&] { ran = true; });
        }
        EXPECT_FALSE(ran);
        EXPECT_EQ(log.count(c.warning), 1);
        EXPECT_EQ(log.levelOf(c.warning), lumo::LogLevel_Warn);
    }
}

TEST(LumoThread, StopOfANeverStartedThreadLogsTheBeginLineOnly) {
    LogCapture log;
    LumoThread thread("idle");
    thread.stop();
    EXPECT_EQ(log.count("==== LumoThread::stop begin"), 1);
    EXPECT_EQ(log.count("==== LumoThread::stop end"), 0);
}

TEST(LumoThread, StartsAgainAfterStoppingItself) {
    auto events = std::make_shared<Events>();
    Signal exitEntered, exitGate;
    HookedThread thread(events);
    thread.exitEntered = &exitEntered;
    thread.exitGate = &exitGate;
    const std::string name = thread.getName();
    thread.start();
    thread.runOnThread([&] { thread.stop(); });
    exitEntered.wait();
    // The old thread is still in its exit hook: start must wait for it, not revive it.
    auto starter = launch([&] { thread.start(); });
    exitGate.open();
    expectFinishes(starter, "start after a stop from the thread itself");
    bool ran = false;
    thread.runOnThread([&] { ran = true; });
    EXPECT_TRUE(ran);
    thread.stop();
    EXPECT_EQ(thread.getName(), name);
    EXPECT_EQ(events->get(), (std::vector<std::string>{"start", "exit", "start", "exit"}));
}

TEST(LumoThread, DestroyedAfterItStoppedItself) {
    auto events = std::make_shared<Events>();
    auto thread = std::make_unique<HookedThread>(events);
    thread->start();
    thread->runOnThread([&] { thread->stop(); });
    // Its body ends on its own; nobody has joined it before the destructor runs.
    thread->waitForExit();
    expectFinishes(launch([&] { thread.reset(); }), "the destructor of a thread that stopped itself");
    EXPECT_EQ(events->get(), (std::vector<std::string>{"start", "exit"}));
}

TEST(LumoThread, DestroyingARunningThreadStopsItFirst) {
    auto events = std::make_shared<Events>();
    auto thread = std::make_unique<HookedThread>(events);
    thread->start();
    Signal holding, hold;
    std::atomic<int> ran{0};
    thread->runOnThreadAsync([&] {
        holding.open();
        hold.wait();
        ++ran;
    });
    thread->runOnThreadAsync([&] { ++ran; });
    holding.wait();
    auto destroyer = launch([&] { thread.reset(); });
    hold.open();
    expectFinishes(destroyer, "the destructor of a running thread");
    EXPECT_EQ(ran.load(), 2);
    EXPECT_EQ(events->get(), (std::vector<std::string>{"start", "exit"}));

    // A plain worker with nothing queued, too.
    auto plain = std::make_unique<LumoThread>("plain");
    plain->start();
    expectFinishes(launch([&] { plain.reset(); }), "the destructor of a running plain thread");
}

TEST(LumoThread, DestroyedByOneOfItsOwnTasks) {
    auto events = std::make_shared<Events>();
    auto thread = std::make_shared<HookedThread>(events);
    Signal exitDone, hold;
    thread->exitDone = &exitDone;
    thread->start();
    std::weak_ptr<HookedThread> weak = thread;
    // The queued task holds the last reference once the test lets go of its own.
    thread->runOnThreadAsync([keep = thread, &hold]() mutable {
        hold.wait();
        keep.reset();
    });
    thread.reset();
    hold.open();
    // The destructor, running in the task, ran the exit hook itself.
    exitDone.wait();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(events->get(), (std::vector<std::string>{"start", "exit"}));
}

}  // namespace

// ---- Bounded waits: a thread held by a task that does not come back ----

// Shortens the wait limit for one test.
class ShortWaitLimit : public ::testing::Test {
protected:
    void SetUp() override { LumoThread::setWaitLimit(std::chrono::milliseconds(200)); }
    void TearDown() override { LumoThread::setWaitLimit(previous); }
    std::chrono::milliseconds previous = LumoThread::getWaitLimit();
};

// A task queued behind the held one gives up at the limit, is never run, and says so; the thread
// itself goes on once released.
TEST_F(ShortWaitLimit, ATaskThatCannotStartIsDroppedAndNeverRuns) {
    LumoThread thread("held");
    thread.start();
    Signal hold;
    holdUntil(thread, hold);
    LogCapture log;
    auto ran = std::make_shared<std::atomic<int>>(0);
    bool result = true;
    auto poster = launch([&] { result = thread.runOnThread([ran] { ++*ran; }); });
    expectFinishes(poster, "the poster behind a held task");
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.contains("gave up after 200 ms, the thread is still busy with an earlier task"));
    hold.open();
    EXPECT_TRUE(thread.runOnThread([] {}));
    EXPECT_EQ(ran->load(), 0) << "a dropped task never runs, not even once the thread is free";
    thread.stop();
}

// A task that has started is waited for to its end, however long: it may use its poster's stack.
// One that owns what it uses is left to finish on its own at the limit.
TEST_F(ShortWaitLimit, OnlyAnOwnedTaskIsLeftWhileItRuns) {
    LumoThread thread("slow");
    thread.start();
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "borrowing");
        auto started = std::make_shared<Signal>();
        auto finish = std::make_shared<Signal>();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::function<void()> task = [started, finish, finished] {
            started->open();
            finish->wait();
            *finished = true;
        };
        std::atomic<bool> returned{false};
        bool result = true;
        auto poster = launch([&] {
            result = owned ? thread.runOwnedOnThread(task) : thread.runOnThread(task);
            returned = true;
        });
        started->wait();
        if (owned) {
            expectFinishes(poster, "the poster of an owned task");
            EXPECT_FALSE(result);
            EXPECT_FALSE(finished->load());
            finish->open();
        } else {
            // Twice the limit, measured by the poster's own wait: it has not given up.
            EXPECT_FALSE(poster.wait_for(std::chrono::milliseconds(400)) == std::future_status::ready);
            EXPECT_FALSE(returned.load());
            finish->open();
            expectFinishes(poster, "the poster of a borrowing task");
            EXPECT_TRUE(result);
            EXPECT_TRUE(finished->load());
        }
    }
    thread.stop();
}
