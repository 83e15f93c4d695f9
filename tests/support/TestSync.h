// Latches for forcing thread interleavings in tests, and a bounded wait that turns a hang into a
// clear failure instead of a test that never ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace lumotest {

// A one-shot signal: open() once, wait() any number of times from any thread.
class Signal {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mOpen; });
    }
    bool isOpen() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mOpen;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// Runs `body` on a detached thread; the future becomes ready when it returns.
inline std::shared_future<void> launch(std::function<void()> body) {
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> finished = done->get_future().share();
    std::thread([body = std::move(body), done] {
        body();
        done->set_value();
    }).detach();
    return finished;
}

// Fails and ends the test process when `future` is not ready within a generous bound: a thread
// that still waits then would wait forever, and the objects it uses cannot be torn down safely.
inline void expectFinishes(const std::shared_future<void>& future, const char* what) {
    if (future.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
    ADD_FAILURE() << what << " did not return: a waiter hangs";
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace lumotest
