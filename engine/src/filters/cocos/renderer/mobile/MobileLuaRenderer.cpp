#include "filters/cocos/renderer/mobile/MobileLuaRenderer.h"

#include <GLES3/gl3.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "cocos/lua/ScriptLimits.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "sticker_host/ICocosLuaApplication.h"
#include "thread/RenderThread.h"
#include "util/TimeUtil.h"

namespace lumo {

struct MobileLuaRenderer::ThreadSide {
    std::unique_ptr<ICocosLuaApplication> application;
    // The game engine draws into this frame buffer, with the frame's `out` attached.
    GLuint framebuffer = 0;
    // Written by each task, read by the engine once the task has run.
    bool scriptStopped = false;
};

namespace {

// The thread side of the one renderer that owns the process-wide game engine (see the header).
std::mutex gEngineOwnerMutex;
const void* gEngineOwner = nullptr;

bool claimGameEngine(const void* owner) {
    std::lock_guard<std::mutex> lock(gEngineOwnerMutex);
    if (gEngineOwner && gEngineOwner != owner) return false;
    gEngineOwner = owner;
    return true;
}

void releaseGameEngine(const void* owner) {
    std::lock_guard<std::mutex> lock(gEngineOwnerMutex);
    if (gEngineOwner == owner) gEngineOwner = nullptr;
}

// Threads left behind, and the textures their tasks may still draw into: never destroyed, never
// handed out again.
struct LeftBehind {
    std::mutex mutex;
    std::vector<std::unique_ptr<RenderThread>> threads;
    std::vector<std::shared_ptr<LumoTexture>> textures;
};
LeftBehind& leftBehind() {
    static LeftBehind* kept = new LeftBehind();  // reachable to the end, and never torn down
    return *kept;
}

// Joins the threads left behind that have come back and stopped.
void joinThreadsThatCameBack() {
    std::vector<std::unique_ptr<RenderThread>> ended;
    {
        std::lock_guard<std::mutex> lock(leftBehind().mutex);
        auto& threads = leftBehind().threads;
        for (auto it = threads.begin(); it != threads.end();) {
            if ((*it)->isRunning()) {
                ++it;
            } else {
                ended.push_back(std::move(*it));
                it = threads.erase(it);
            }
        }
    }
    // stop() joins a thread that stopped itself (destroying it alone would not).
    for (auto& thread : ended) thread->stop();
}

// The game engine's GL errors are its own business: read and dropped around each of its calls.
void dropGLErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// How long the engine waits for a hand-off that runs entries of the script: twice their budgets
// and a second, so that only a script stuck where no budget is checked meets it.
std::chrono::milliseconds waitLimit(int startEntries, int callEntries) {
    using cocos2d::ScriptLimits;
    return 2 * (startEntries * ScriptLimits::budget(ScriptLimits::Entry::Start) +
                callEntries * ScriptLimits::budget(ScriptLimits::Entry::Call)) +
           std::chrono::milliseconds(1000);
}

// Orders GL work across the share group: work issued before on this thread's context is complete
// before work issued after wait() on the other thread's context.
GLsync fence() {
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    return sync;
}

void wait(GLsync sync) {
    if (!sync) return;
    glWaitSync(sync, 0, GL_TIMEOUT_IGNORED);
    glDeleteSync(sync);
}

}  // namespace

MobileLuaRenderer::MobileLuaRenderer() = default;

MobileLuaRenderer::~MobileLuaRenderer() {
    if (mInitialized) stop();
}

void MobileLuaRenderer::init(const std::shared_ptr<LumoContext>& context, const std::string& rootPath, int width,
                             int height) {
    LUMO_LOGI(LogTag_Filter, "MobileLuaRenderer init");
    mContext = context;
    if (mInitialized) {
        LUMO_LOGE(LogTag_Filter, "LuaRenderer have already inited!");
        return;
    }
    joinThreadsThatCameBack();
    auto side = std::make_shared<ThreadSide>();
    if (!claimGameEngine(side.get())) {
        LUMO_LOGE(LogTag_Filter,
                  "MobileLuaRenderer another scripted sticker is running in this process; one runs at a time, this "
                  "one is not started");
        return;
    }
    mInitialized = true;
    mThreadSide = std::move(side);
    mThreadSide->application.reset(createCocosLuaApplication());
    mRenderThread = std::make_unique<RenderThread>("MobileLuaRenderer");
    mRenderThread->start(width, height);
    handOff("init", waitLimit(1, 0), [rootPath, width, height](ThreadSide& side) {
        // The system's thread list shows it by name too (cut to the 15 characters allowed).
        pthread_setname_np(pthread_self(), "MobileLuaRender");
        glGenFramebuffers(1, &side.framebuffer);
        side.application->init(rootPath, width, height);
    });
}

void MobileLuaRenderer::start(const std::shared_ptr<ILumoEngineHolder>& holder, const std::string& pendantPath) {
    if (!mInitialized) return;
    const double start = currentTimeMs();
    mHolder = holder;
    mFrameCount = 0;
    mNextFrameTasks.clear();
    handOff("start", waitLimit(1, 0), [holder, pendantPath](ThreadSide& side) {
        const double launch = currentTimeMs();
        side.application->start(holder, pendantPath);
        dropGLErrors();
        LUMO_LOGI_IN("start", LogTag_Filter, "MobileLuaRenderer cocos application init time cost:%.1f",
                     currentTimeMs() - launch);
    });
    switchOffIfStopped("start");
    LUMO_LOGI(LogTag_Filter, "MobileLuaRenderer start, time cost:%4.2f", currentTimeMs() - start);
}

void MobileLuaRenderer::runWithNextFrame(std::function<void()> task) { mNextFrameTasks.push_back(std::move(task)); }

std::shared_ptr<LumoTexture> MobileLuaRenderer::render(const std::shared_ptr<LumoTexture>& in,
                                                      const std::shared_ptr<LumoTexture>& out) {
    std::vector<std::function<void()>> tasks;
    tasks.swap(mNextFrameTasks);
    if (!mInitialized || mSwitchedOff || !out) return in;
    struct Frame {
        GLsync inputsDrawn = nullptr;  // this thread's draws of the frame, read by the game engine
        GLsync drawn = nullptr;        // the game engine's frame in `out`
        bool shown = false;
    };
    auto frame = std::make_shared<Frame>();
    frame->inputsDrawn = fence();
    const GLuint target = static_cast<GLuint>(out->id);
    const bool ran = handOff(
        "render", waitLimit(0, 2),
        [frame, tasks, target](ThreadSide& side) {
            wait(frame->inputsDrawn);
            for (const auto& task : tasks) task();
            glBindFramebuffer(GL_FRAMEBUFFER, side.framebuffer);
            // Attached every frame: a pool texture deleted and its name handed out again would
            // otherwise leave the old one attached.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
            dropGLErrors();
            frame->shown = side.application->render();
            dropGLErrors();
            frame->drawn = fence();
        },
        out);
    if (!ran) return in;
    wait(frame->drawn);
    if (switchOffIfStopped("render")) return in;
    // The game engine's first two frames are not shown (its scene may still be starting); the
    // chain's own picture stands in for them rather than whatever `out` last held, and for every
    // frame in which the game engine has no scene to show.
    if (mFrameCount++ < 2 || !frame->shown) return in;
    return out;
}

void MobileLuaRenderer::stop() {
    LUMO_LOGI(LogTag_Filter, "MobileLuaRenderer onDestroy");
    if (!mInitialized) return;
    mNextFrameTasks.clear();
    handOff("stop", waitLimit(0, 2), [](ThreadSide& side) {
        const double start = currentTimeMs();
        endApplication(side);
        LUMO_LOGI_IN("stop", LogTag_Filter, "cocos application destroy time cost:%.1f", currentTimeMs() - start);
    });
    mHolder.reset();
    mInitialized = false;
    if (mAbandoned) {
        // The thread ends the game engine itself once its task comes back (see handOff).
        std::lock_guard<std::mutex> lock(leftBehind().mutex);
        leftBehind().threads.push_back(std::move(mRenderThread));
        mThreadSide.reset();
        return;
    }
    mRenderThread->stop();
    mRenderThread.reset();
    releaseGameEngine(mThreadSide.get());
    mThreadSide.reset();
}

void MobileLuaRenderer::endApplication(ThreadSide& side) {
    if (!side.application) return;
    side.application->stop();
    side.application->destroy();
    side.application.reset();
    glDeleteFramebuffers(1, &side.framebuffer);
    side.framebuffer = 0;
}

bool MobileLuaRenderer::handOff(const char* operation, std::chrono::milliseconds limit,
                                const std::function<void(ThreadSide&)>& task,
                                const std::shared_ptr<LumoTexture>& target) {
    if (mAbandoned) return false;
    struct Done {
        std::mutex mutex;
        std::condition_variable signal;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    std::shared_ptr<ThreadSide> side = mThreadSide;
    mRenderThread->runOnThreadAsync([done, side, task] {
        task(*side);
        side->scriptStopped = side->application && side->application->scriptStopped();
        std::lock_guard<std::mutex> lock(done->mutex);
        done->done = true;
        done->signal.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    if (done->signal.wait_for(lock, limit, [&] { return done->done; })) return true;
    lock.unlock();
    mAbandoned = true;
    if (target) {
        std::lock_guard<std::mutex> kept(leftBehind().mutex);
        leftBehind().textures.push_back(target);
    }
    // Should the task ever come back, the thread ends the game engine, frees the slot for another
    // sticker and stops; nothing else is asked of it.
    RenderThread* thread = mRenderThread.get();
    mRenderThread->runOnThreadAsync([side, thread, operation] {
        endApplication(*side);
        releaseGameEngine(side.get());
        LUMO_LOGI_IN(operation, LogTag_Filter, "MobileLuaRenderer the thread left behind came back: the game engine is "
                                               "ended and the thread stops");
        thread->stop();
    });
    switchOff(operation, "the sticker's thread did not come back from its script: the sticker is off, its frames pass "
                         "through, its thread is left behind");
    return false;
}

bool MobileLuaRenderer::switchOffIfStopped(const char* operation) {
    if (mSwitchedOff) return true;
    if (mAbandoned || !mThreadSide || !mThreadSide->scriptStopped) return false;
    switchOff(operation, "the sticker's script ran past its time budget and was stopped: the sticker is off, its "
                         "frames pass through");
    return true;
}

void MobileLuaRenderer::switchOff(const char* operation, const char* why) {
    if (mSwitchedOff) return;
    mSwitchedOff = true;
    LUMO_LOGE_IN(operation, LogTag_Filter, "MobileLuaRenderer %s", why);
    mContext->reportError(EngineError_CreateFilterFailed, FilterType_Cocos);
}

}  // namespace lumo
