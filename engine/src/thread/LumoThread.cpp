#include "thread/LumoThread.h"

#include "core/Log.h"

using namespace lumo;

namespace {
std::atomic<int> gThreadCounter{0};
}

LumoThread::LumoThread(const std::string& namePrefix)
    : mName(namePrefix + "-" + std::to_string(gThreadCounter.fetch_add(1))) {}

LumoThread::~LumoThread() {
    stop();
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& task : mTasks) release(task);
    mTasks.clear();
}

void LumoThread::start() {
    LUMO_LOGI(LogTag_Thread, "==== LumoThread::start begin");
    std::lock_guard<std::mutex> lifecycle(mLifecycleMutex);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mRunning.load()) {
            LUMO_LOGI(LogTag_Thread, "==== LumoThread::start return");
            return;
        }
        mRunning.store(true);
    }
    // A thread that stopped itself may still be finishing its exit hook.
    if (mExited.valid()) mExited.wait();
    auto exited = std::make_shared<std::promise<void>>();
    mExited = exited->get_future().share();
    std::thread(&LumoThread::threadBody, this, exited).detach();
    LUMO_LOGI(LogTag_Thread, "==== LumoThread::start end");
}

void LumoThread::stop() {
    LUMO_LOGI(LogTag_Thread, "==== LumoThread::stop begin");
    if (isCurrentThread()) {
        // Waiting for ourselves would dead-lock: ask the loop to finish after the current task.
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRunning.store(false);
        }
        mWake.notify_all();
        return;
    }
    std::lock_guard<std::mutex> lifecycle(mLifecycleMutex);
    if (mRunning.load()) {
        runOnThread([this] {
            std::lock_guard<std::mutex> lock(mMutex);
            mRunning.store(false);
        });
    }
    if (mExited.valid()) {
        mExited.wait();
        mExited = std::shared_future<void>();
        LUMO_LOGI(LogTag_Thread, "==== LumoThread::stop end");
    }
}

bool LumoThread::enqueue(Task task) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mRunning.load()) return false;
        mTasks.push_back(std::move(task));
    }
    mWake.notify_all();
    return true;
}

void LumoThread::release(Task& task) {
    if (task.done) task.done->set_value();
    task.done.reset();
}

void LumoThread::runOnThread(const std::function<void()>& task) {
    if (!mRunning.load()) {
        LUMO_LOGW(LogTag_Thread, "runOnThread thread not running");
        return;
    }
    if (isCurrentThread()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    if (!enqueue(Task{task, done})) {
        LUMO_LOGW(LogTag_Thread, "runOnThread thread not running");
        return;
    }
    finished.wait();
}

void LumoThread::runOnThreadAsync(const std::function<void()>& task) {
    if (!enqueue(Task{task, nullptr})) LUMO_LOGW(LogTag_Thread, "runOnThreadAsync thread not running");
}

void LumoThread::threadBody(std::shared_ptr<std::promise<void>> exited) {
    mThreadId.store(std::this_thread::get_id());
    onThreadStart();
    while (mRunning.load()) {
        std::deque<Task> batch;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            batch.swap(mTasks);
        }
        for (auto& task : batch) {
            // Tasks queued behind the stop request are not run; their posters are released.
            if (mRunning.load()) task.run();
            release(task);
        }
        onLoop();
        std::unique_lock<std::mutex> lock(mMutex);
        mWake.wait(lock, [this] { return !mRunning.load() || !mTasks.empty(); });
    }
    onThreadExit();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& task : mTasks) release(task);
        mTasks.clear();
    }
    // Cleared before the thread ends: the system may hand this id to a new thread.
    mThreadId.store(std::thread::id());
    // The promise is held by this frame, so the owner may go away as soon as it is set.
    exited->set_value();
}
