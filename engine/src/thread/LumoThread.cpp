#include "thread/LumoThread.h"

#include "core/Log.h"

using namespace lumo;

namespace {
std::atomic<int> gThreadCounter{0};
std::atomic<int64_t> gWaitLimitMs{30000};
}

void LumoThread::setWaitLimit(std::chrono::milliseconds limit) { gWaitLimitMs.store(limit.count()); }

std::chrono::milliseconds LumoThread::getWaitLimit() { return std::chrono::milliseconds(gWaitLimitMs.load()); }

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
        std::unique_lock<std::mutex> lock(state.mutex);
        if (!state.running.load() && !state.bodyAlive) {
            // A thread that stopped itself has ended its body, but nobody may have joined it yet:
            // a joinable thread left in the state would end the process when the state goes.
            if (state.thread.joinable() && !isCurrentThread()) joinEnded(lock, state);
            return;
        }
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

bool LumoThread::runOnThread(const std::function<void()>& task) { return post(task, false); }

bool LumoThread::runOwnedOnThread(const std::function<void()>& task) { return post(task, true); }

bool LumoThread::post(const std::function<void()>& task, bool owned) {
    State& state = *mState;
    if (!state.running.load()) {
        LUMO_LOGW_IN("runOnThread", LogTag_Thread, "runOnThread thread not running");
        return false;
    }
    if (isCurrentThread()) {
        task();
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto phase = std::make_shared<std::atomic<int>>(Phase_Queued);
    std::future<void> finished = done->get_future();
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The thread may have been stopped since the check above.
        if (state.running.load()) {
            state.tasks.push_back(Task{task, std::move(done), phase});
            state.wake.notify_all();
            queued = true;
        }
    }
    if (!queued) {
        LUMO_LOGW_IN("runOnThread", LogTag_Thread, "runOnThread thread not running");
        return false;
    }
    const std::chrono::milliseconds limit = getWaitLimit();
    // Released without running when the thread stopped first.
    if (finished.wait_for(limit) == std::future_status::ready) return phase->load() == Phase_Running;
    int queuedPhase = Phase_Queued;
    if (phase->compare_exchange_strong(queuedPhase, Phase_Dropped)) {
        LUMO_LOGE_IN("runOnThread", LogTag_Thread,
                     "runOnThread %s: gave up after %lld ms, the thread is still busy with an earlier task; "
                     "this one is dropped",
                     mName.c_str(), static_cast<long long>(limit.count()));
        return false;
    }
    if (owned) {
        LUMO_LOGE_IN("runOnThread", LogTag_Thread,
                     "runOnThread %s: gave up after %lld ms, the task has not finished; it is left to finish on "
                     "its own",
                     mName.c_str(), static_cast<long long>(limit.count()));
        return false;
    }
    // It runs now and may use what this caller holds: it is waited for to its end.
    finished.wait();
    return true;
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
            // Tasks queued behind the stop request are not run, nor those their posters gave up
            // on; their posters are released.
            int queued = Phase_Queued;
            const bool claimed = !task.phase || task.phase->compare_exchange_strong(queued, Phase_Running);
            if (state->running.load() && claimed) task.run();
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
