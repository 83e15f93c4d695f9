// A worker thread with a task list. Other threads post callables synchronously (the poster waits
// until its task has run) or asynchronously; a synchronous post from the thread itself runs inline.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class LumoThread {
public:
    explicit LumoThread(const std::string& namePrefix);
    // Stops the thread when it still runs. Subclasses with hooks stop in their own destructor.
    virtual ~LumoThread();
    LumoThread(const LumoThread&) = delete;
    LumoThread& operator=(const LumoThread&) = delete;

    void start();
    // Runs the tasks queued before the stop request, then onThreadExit, and returns once the
    // thread has finished. Tasks queued behind the request are dropped and their posters released.
    // Called from the thread itself, it only asks the thread to finish after the current task.
    void stop();

    void runOnThread(const std::function<void()>& task);
    void runOnThreadAsync(const std::function<void()>& task);

    bool isRunning() const { return mRunning.load(); }
    bool isCurrentThread() const { return std::this_thread::get_id() == mThreadId.load(); }
    const std::string& getName() const { return mName; }

protected:
    virtual void onThreadStart() {}
    virtual void onLoop() {}
    virtual void onThreadExit() {}

private:
    struct Task {
        std::function<void()> run;
        std::shared_ptr<std::promise<void>> done;  // set for synchronous posts
    };

    void threadBody(std::shared_ptr<std::promise<void>> exited);
    bool enqueue(Task task);
    static void release(Task& task);

    std::string mName;
    std::mutex mLifecycleMutex;  // serialises start and stop
    std::mutex mMutex;           // guards the task list and the running flag's transitions
    std::condition_variable mWake;
    std::deque<Task> mTasks;
    std::atomic<bool> mRunning{false};
    std::atomic<std::thread::id> mThreadId{std::thread::id()};
    // Fulfilled as the thread's very last action; stop waits on it.
    std::shared_future<void> mExited;
};
