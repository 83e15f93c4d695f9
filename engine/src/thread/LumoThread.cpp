#include "thread/LumoThread.h"

#include "core/Log.h"

using namespace lumo;

namespace {
std::atomic<int> gThreadCounter{0};
}

LumoThread::LumoThread(const std::string& namePrefix)
    : mName(namePrefix + "-" + std::to_string(gThreadCounter.fetch_add(1))), mState(std::make_shared<State>()) {}

LumoThread::~LumoThread() { finishThread(); }

void LumoThread::start() {
    LUMO_LOGI(LogTag_Thread, "==== LumoThread::start begin");
    State& state = *mState;
    bool started = false;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        // On the thread itself the thread is still in its loop, even when asked to stop.
        if (!state.running.load() && !isCurrentThread()) {
            // A thread that stopped itself may still be finishing: one body at a time.
            state.wake.wait(lock, [&] { return !state.bodyAlive; });
            if (state.thread.joinable()) {
                joinEnded(lock, state);
                lock.lock();
            }
            if (!state.running.load() && !state.bodyAlive) {  // else another start came first
                state.running.store(true);
                state.bodyAlive = true;
                state.owner = this;
                state.thread = std::thread(&LumoThread::threadBody, mState);
                started = true;
            }
        }
    }
    if (!started) {
        LUMO_LOGI(LogTag_Thread, "==== LumoThread::start return");
        return;
    }
    LUMO_LOGI(LogTag_Thread, "==== LumoThread::start end");
}

void LumoThread::stop() {
    LUMO_LOGI(LogTag_Thread, "==== LumoThread::stop begin");
    State& state = *mState;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (isCurrentThread()) {
        // Waiting for ourselves would dead-lock: the loop ends after the current task.
        state.running.store(false);
        return;
    }
    if (!state.running.load() && !state.bodyAlive) {
        // A thread that stopped itself has ended its body; make sure it has ended altogether.
        if (state.thread.joinable()) joinEnded(lock, state);
        return;
    }
    if (state.running.load()) {
        // Tasks queued before this one still run; the body holds the state while it runs it.
        state.tasks.push_back(Task{[&state] {
                                       std::lock_guard<std::mutex> guard(state.mutex);
                                       state.running.store(false);
                                   },
                                   nullptr});
        state.wake.notify_all();
    }
    state.wake.wait(lock, [&] { return !state.bodyAlive; });
    joinEnded(lock, state);
    LUMO_LOGI(LogTag_Thread, "==== LumoThread::stop end");
}

void LumoThread::joinEnded(std::unique_lock<std::mutex>& lock, State& state) {
    std::thread ended = std::move(state.thread);
    lock.unlock();
    if (ended.joinable()) ended.join();
}

void LumoThread::finishThread() {
    State& state = *mState;
    LumoThread* owner = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.running.load() && !state.bodyAlive) return;
        if (isCurrentThread()) {
            state.running.store(false);
            owner = state.owner;
            state.owner = nullptr;
            // Destroyed from one of its own tasks: nobody is left to join the thread.
            if (state.thread.joinable()) state.thread.detach();
        }
    }
    if (!owner) {
        if (!isCurrentThread()) stop();
        return;
    }
    // The body skips its own exit hook now that the owner is gone.
    onThreadExit();
}

void LumoThread::waitForExit() {
    if (isCurrentThread()) return;
    State& state = *mState;
    std::unique_lock<std::mutex> lock(state.mutex);
    state.wake.wait(lock, [&] { return state.running.load() || !state.bodyAlive; });
}

void LumoThread::release(Task& task) {
    if (task.done) task.done->set_value();
    task.done.reset();
}

void LumoThread::runOnThread(const std::function<void()>& task) {
    State& state = *mState;
    if (!state.running.load()) {
        LUMO_LOGW(LogTag_Thread, "runOnThread thread not running");
        return;
    }
    if (isCurrentThread()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The thread may have been stopped since the check above.
        if (state.running.load()) {
            state.tasks.push_back(Task{task, std::move(done)});
            state.wake.notify_all();
            queued = true;
        }
    }
    if (!queued) {
        LUMO_LOGW(LogTag_Thread, "runOnThread thread not running");
        return;
    }
    finished.wait();
}

void LumoThread::runOnThreadAsync(const std::function<void()>& task) {
    State& state = *mState;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.running.load()) {
            state.tasks.push_back(Task{task, nullptr});
            state.wake.notify_all();
            queued = true;
        }
    }
    if (!queued) LUMO_LOGW(LogTag_Thread, "runOnThreadAsync thread not running");
}

void LumoThread::threadBody(std::shared_ptr<State> state) {
    state->threadId.store(std::this_thread::get_id());
    // While the body runs, `owner` changes only on this thread (here, or in finishThread called
    // from one of its tasks), so the body reads it without the lock.
    if (state->owner) state->owner->onThreadStart();
    while (state->running.load()) {
        std::deque<Task> batch;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            batch.swap(state->tasks);
        }
        for (auto& task : batch) {
            // Tasks queued behind the stop request are not run; their posters are released.
            if (state->running.load()) task.run();
            // Captures go here, so that a task holding the last reference to the object ends
            // it before the owner check below.
            task.run = nullptr;
            release(task);
        }
        batch.clear();
        if (!state->owner) break;  // destroyed by one of its own tasks
        state->owner->onLoop();
        std::unique_lock<std::mutex> lock(state->mutex);
        state->wake.wait(lock, [&] { return !state->running.load() || !state->tasks.empty(); });
    }
    LumoThread* owner = state->owner;
    // An exit hook that drops the last reference must not find its own exit still to run.
    state->owner = nullptr;
    if (owner) owner->onThreadExit();
    std::deque<Task> left;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        left.swap(state->tasks);
    }
    // Outside the lock: a capture may hold the last reference to the object.
    for (auto& task : left) {
        task.run = nullptr;
        release(task);
    }
    left.clear();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->threadId.store(std::thread::id());
    // The very last step: from here on a stopper may destroy the object; the state stays with us.
    state->bodyAlive = false;
    state->wake.notify_all();
}
