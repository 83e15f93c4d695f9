// A worker thread with a task list. Other threads post callables synchronously (the poster waits
// until its task has run) or asynchronously; a synchronous post from the thread itself runs inline.
//
// No synchronous post waits without bound for work that is not its own: a task that has not
// started within the wait limit (the thread is still busy with an earlier one, say a driver call
// that never returns) is dropped and never runs, and the poster is told. A task that has started
// is waited for to its end, as it may use what its poster holds, unless it owns everything it
// uses (runOwnedOnThread): then the poster leaves at the limit and the task finishes on its own.
#pragma once

#include <atomic>
#include <chrono>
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
    // Named "<prefix>-<n>", n counting every LumoThread made in the process from 0.
    explicit LumoThread(const std::string& namePrefix);
    // Stops the thread when it still runs. A subclass with hooks calls finishThread() first in
    // its own destructor, so that its exit hook runs while it still exists.
    virtual ~LumoThread();
    LumoThread(const LumoThread&) = delete;
    LumoThread& operator=(const LumoThread&) = delete;

    // Does not wait for the new thread to begin: tasks posted meanwhile wait in the list.
    void start();
    // Runs the tasks queued before the stop request, then onThreadExit, and returns once the
    // thread has finished. Tasks queued behind the request are dropped and their posters released.
    // Called from the thread itself, it only asks the thread to finish after the current task.
    void stop();

    // True when the task ran; false when the thread is not running or the task was dropped
    // because it had not started within the wait limit (logged).
    bool runOnThread(const std::function<void()>& task);
    // For a task that owns everything it uses (captures by value or by shared pointer; an object
    // it reaches through `this` must outlive it): false when it has not finished within the wait
    // limit, in which case it was dropped, or left running to finish on its own (logged).
    bool runOwnedOnThread(const std::function<void()>& task);
    void runOnThreadAsync(const std::function<void()>& task);

    // How long a synchronous post waits before it gives up (process-wide; 30 s unless set).
    static void setWaitLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds getWaitLimit();

    bool isRunning() const { return mState->running.load(); }
    bool isCurrentThread() const { return std::this_thread::get_id() == mState->threadId.load(); }
    const std::string& getName() const { return mName; }

protected:
    virtual void onThreadStart() {}
    virtual void onLoop() {}
    virtual void onThreadExit() {}

    // Stops for good before the object goes. From another thread this is stop(). From one of the
    // thread's own tasks (the last reference was dropped there, so nobody can wait for the
    // thread), the exit hook runs here, while the subclass still exists, and the thread body
    // ends after the task without touching the object again.
    void finishThread();
    // Waits until a thread that stopped itself has finished its exit hook; at once on the thread
    // itself. For subclasses that replace state the exit hook reads before starting again.
    void waitForExit();

private:
    // Where a synchronously posted task is: the body claims it before running it, a poster that
    // gives up drops it if it is still queued.
    enum Phase : int { Phase_Queued = 0, Phase_Running = 1, Phase_Dropped = 2 };

    struct Task {
        std::function<void()> run;
        std::shared_ptr<std::promise<void>> done;    // set for synchronous posts
        std::shared_ptr<std::atomic<int>> phase;     // likewise
    };

    bool post(const std::function<void()>& task, bool owned);

    // Everything the thread body touches lives here, shared with the body, so it lasts as long
    // as the body does; the body reaches the object only through `owner`.
    struct State {
        std::mutex mutex;  // the one lock: task list, running transitions, body life, owner
        std::condition_variable wake;
        std::deque<Task> tasks;
        std::atomic<bool> running{false};
        // Cleared as the body's very last step: stop and start wait for it.
        bool bodyAlive = false;
        // Cleared at exit: the system hands the ids of finished threads to new ones.
        std::atomic<std::thread::id> threadId{std::thread::id()};
        // The object whose hooks the body calls, set by start; null once the exit hook has begun
        // or the object was destroyed from one of its own tasks.
        LumoThread* owner = nullptr;
        // Joined by whoever waits for the body from another thread, so that the thread has really
        // ended (its thread-local state, the GL driver's included, torn down) before stop
        // returns; otherwise it could still be tearing down while the process exits.
        std::thread thread;
    };

    static void threadBody(std::shared_ptr<State> state);
    // With the lock held and the body finished: joins the ended thread outside the lock.
    static void joinEnded(std::unique_lock<std::mutex>& lock, State& state);
    static void release(Task& task);

    std::string mName;
    std::shared_ptr<State> mState;
};
