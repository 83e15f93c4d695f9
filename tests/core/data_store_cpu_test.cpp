// The context's keyed data store and error report without GL: replacement and removal, items
// that outlive their replacement, and publishers and readers on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/EngineError.h"
#include "core/LumoContext.h"

namespace {

std::shared_ptr<lumo::LumoContext> makeContext() { return std::make_shared<lumo::LumoContext>(nullptr, nullptr); }

std::shared_ptr<lumo::LumoRectangle> stamped(int64_t seq) {
    auto item = std::make_shared<lumo::LumoRectangle>(static_cast<int>(seq), static_cast<int>(seq), 1, 1);
    item->seq = seq;
    return item;
}

TEST(DataStore, PublishReplaceRemove) {
    auto context = makeContext();
    EXPECT_FALSE(context->getOutputData(lumo::OutputDataKey_SegmentMask));

    auto first = stamped(1);
    context->setOutputData(lumo::OutputDataKey_SegmentMask, first);
    EXPECT_EQ(context->getOutputData(lumo::OutputDataKey_SegmentMask), first);  // the same item, not a copy

    std::shared_ptr<lumo::LumoDataItem> held = context->getOutputData(lumo::OutputDataKey_SegmentMask);
    std::weak_ptr<lumo::LumoRectangle> watch = first;
    first.reset();
    context->setOutputData(lumo::OutputDataKey_SegmentMask, stamped(2));
    EXPECT_EQ(context->getOutputData(lumo::OutputDataKey_SegmentMask)->seq, 2);
    EXPECT_FALSE(watch.expired()) << "a reader holding the first item keeps it";
    EXPECT_EQ(held->seq, 1);
    held.reset();
    EXPECT_TRUE(watch.expired());

    context->setOutputData(lumo::OutputDataKey_SegmentMask, nullptr);  // refused: the store keeps item 2
    EXPECT_EQ(context->getOutputData(lumo::OutputDataKey_SegmentMask)->seq, 2);
    EXPECT_FALSE(context->getOutputData(lumo::OutputDataKey_FaceLandmark)) << "keys are independent";

    context->removeOutputData(lumo::OutputDataKey_SegmentMask);
    EXPECT_FALSE(context->getOutputData(lumo::OutputDataKey_SegmentMask));
    context->removeOutputData(lumo::OutputDataKey_SegmentMask);  // nothing there: no effect
}

TEST(DataStore, ErrorReportsReachTheListenerOnlyWhenOneIsSet) {
    struct Listener : IEngineErrorListener {
        void onEngineError(int code, int filterType) override { calls.emplace_back(code, filterType); }
        std::vector<std::pair<int, int>> calls;
    } listener;
    auto context = makeContext();
    context->reportError(lumo::EngineError_BackgroundTextureFailed, 4013);  // dropped
    context->setErrorListener(&listener);
    context->reportError(lumo::EngineError_BackgroundTextureFailed, 4013);
    EXPECT_EQ(listener.calls, (std::vector<std::pair<int, int>>{{22, 4013}}));
    context->setErrorListener(nullptr);
}

// Writers publish and remove under shared keys while readers read; each item must arrive whole
// (its coordinates match its stamp) and each writer's stamps only grow on its own key.
TEST(DataStore, ConcurrentPublishersAndReaders) {
    auto context = makeContext();
    constexpr int kWriters = 3;
    constexpr int kReaders = 3;
    constexpr int kRounds = 2000;
    const int keys[kWriters] = {lumo::OutputDataKey_FaceLandmark, lumo::OutputDataKey_SegmentMask,
                                lumo::OutputDataKey_ForegroundRect};

    std::mutex gateMutex;
    std::condition_variable gate;
    bool go = false;
    auto waitForStart = [&] {
        std::unique_lock<std::mutex> lock(gateMutex);
        gate.wait(lock, [&] { return go; });
    };
    std::atomic<int> writersLeft{kWriters};
    std::atomic<int> torn{0};
    std::atomic<int> backwards{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            waitForStart();
            for (int seq = 1; seq <= kRounds; ++seq) {
                context->setOutputData(keys[w], stamped(seq));
                if (seq % 100 == 0) context->removeOutputData(keys[(w + 1) % kWriters]);
            }
            --writersLeft;
        });
    }
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&] {
            waitForStart();
            int64_t last[kWriters] = {0, 0, 0};
            // Bounded: the readers stop with the writers, and each reads at most a fixed number.
            for (int i = 0; i < kRounds * 4 && writersLeft.load() > 0; ++i) {
                int w = i % kWriters;
                auto item = std::static_pointer_cast<lumo::LumoRectangle>(context->getOutputData(keys[w]));
                if (!item) continue;
                if (item->x != item->seq || item->y != item->seq) ++torn;
                if (item->seq < last[w]) ++backwards;
                last[w] = item->seq;
            }
        });
    }
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        go = true;
    }
    gate.notify_all();
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
    for (int w = 0; w < kWriters; ++w) {
        auto item = context->getOutputData(keys[w]);
        // The last publication stands unless a neighbour removed it afterwards.
        if (item) {
            EXPECT_EQ(item->seq, kRounds);
        }
    }
}

}  // namespace
