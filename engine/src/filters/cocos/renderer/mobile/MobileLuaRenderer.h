// Runs the Lua sticker application on its own render thread "MobileLuaRenderer", whose GL
// context joins the engine's share group. Every call into the game engine and the Lua state
// (launch, start, one frame with its face event, stop and destroy) runs there while the engine's
// render thread waits, so the two never work at the same time.
//
// render: one hand-off to the renderer's thread per frame. There the tasks queued with
// runWithNextFrame run (the face event), then one main-loop step of the game engine, drawn
// straight into `out` (the director draws flipped: `out`'s rows run top first, the game engine's
// world y up). Fences order the GL work across the share group: the chain's work on the frame
// (`in` itself, "segment") before the game engine reads it, the game engine's frame before the
// chain reads `out`. The first two frames after start hand back `in` unchanged, the sticker's picture follows
// from the third; so do frames in which the game engine has no scene to show.
//
// A script that runs past its time budget (cocos/lua/ScriptLimits.h) is stopped by the game
// engine; the renderer then switches the sticker off for good: reported once (engine error 1
// with the filter type 10011) and logged, every later frame handed back as it came, no further
// call into the script. A hand-off that has not come back well after its budget (the script is
// stuck where no budget is checked, inside one long C function) switches the sticker off the
// same way and leaves the renderer's thread behind: the engine never waits for it again, nor
// joins it. Should its task ever come back, the thread ends the game engine and stops by itself;
// until then the game engine stays taken.
//
// The game engine's director, file search paths and Lua state exist once per process, so one
// scripted sticker runs at a time in a process: while one renderer is initialised, init of any
// other renderer (another engine instance's, or a second game-engine entry of one sticker) is
// refused with an error log line and leaves it uninitialised; its filter then passes frames
// through. The slot is free again once the running renderer has stopped.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "filters/cocos/renderer/CocosRenderer.h"

class RenderThread;

namespace lumo {

class ICocosLuaApplication;

class MobileLuaRenderer : public CocosRenderer {
public:
    MobileLuaRenderer();
    ~MobileLuaRenderer() override;

    void init(const std::shared_ptr<LumoContext>& context, const std::string& rootPath, int width,
              int height) override;
    bool isInited() override { return mInitialized; }
    void start(const std::shared_ptr<ILumoEngineHolder>& holder, const std::string& pendantPath) override;
    void stop() override;
    std::shared_ptr<LumoTexture> render(const std::shared_ptr<LumoTexture>& in,
                                        const std::shared_ptr<LumoTexture>& out) override;
    void runWithNextFrame(std::function<void()> task) override;
    bool isSwitchedOff() override { return mSwitchedOff; }

private:
    // What the renderer's thread works on, shared with every task posted there: a task the engine
    // stopped waiting for still finds it.
    struct ThreadSide;

    // Runs `task` on the renderer's thread and waits for it, at most `limit`; true when it ran.
    // Past the limit the thread is left behind (see the header); `target`, a texture the task
    // may still draw into, is kept from the pool then.
    bool handOff(const char* operation, std::chrono::milliseconds limit, const std::function<void(ThreadSide&)>& task,
                 const std::shared_ptr<LumoTexture>& target = nullptr);
    // On the renderer's thread: the script's stop and destroy hooks, the game engine purged.
    static void endApplication(ThreadSide& side);
    // When the script was stopped: switches the sticker off, reporting it once. True when off.
    bool switchOffIfStopped(const char* operation);
    void switchOff(const char* operation, const char* why);

    std::shared_ptr<LumoContext> mContext;
    std::shared_ptr<ThreadSide> mThreadSide;
    std::unique_ptr<RenderThread> mRenderThread;
    bool mInitialized = false;
    int mFrameCount = 0;
    bool mSwitchedOff = false;
    bool mAbandoned = false;
    std::vector<std::function<void()>> mNextFrameTasks;
    std::shared_ptr<ILumoEngineHolder> mHolder;
};

}  // namespace lumo
