// A mutex whose lock can give up after a while. Built on a plain mutex and a condition variable:
// std::timed_mutex's timed lock goes through a call that ThreadSanitizer does not see here, which
// would hide every lock of it from the race checks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class BoundedMutex {
public:
    // True with the lock taken; false when it was not free within `limit`.
    bool try_lock_for(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mFree.wait_for(lock, limit, [this] { return !mHeld; })) return false;
        mHeld = true;
        return true;
    }
    void lock() {
        std::unique_lock<std::mutex> lock(mMutex);
        mFree.wait(lock, [this] { return !mHeld; });
        mHeld = true;
    }
    bool try_lock() {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mHeld) return false;
        mHeld = true;
        return true;
    }
    void unlock() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mHeld = false;
        }
        mFree.notify_one();
    }

private:
    std::mutex mMutex;
    std::condition_variable mFree;
    bool mHeld = false;
};
