// Runs the Lua sticker application on its own render thread "MobileLuaRenderer", whose GL
// context joins the engine's share group. Every call into the game engine and the Lua state
// (launch, start, one frame, the face event, stop and destroy) runs there while the engine's
// render thread waits, so the two never work at the same time.
//
// render: one main-loop step of the game engine into the thread's framebuffer, copied into a
// pooled texture and drawn (rows reversed, since the game engine draws with y up) into `out`.
// The first two frames after start hand back `in` unchanged, the sticker's picture follows from
// the third; so do frames in which the game engine has no scene to show.
//
// A script that runs past its time budget (cocos/lua/ScriptLimits.h) is stopped by the game
// engine; the renderer then switches the sticker off for good: reported once (engine error 1
// with the filter type 10011) and logged, every later frame handed back as it came, no further
// call into the script.
//
// The game engine's director, file search paths and Lua state exist once per process, so one
// scripted sticker runs at a time in a process: while one renderer is initialised, init of any
// other renderer (another engine instance's, or a second game-engine entry of one sticker) is
// refused with an error log line and leaves it uninitialised; its filter then passes frames
// through. The slot is free again once the running renderer has stopped.
#pragma once

#include <memory>
#include <string>

#include "filters/cocos/renderer/CocosRenderer.h"

class RenderThread;
class TextureMeshProgram;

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
    void runOnThread(const std::function<void()>& task) override;

private:
    // When the script was stopped: switches the sticker off, reporting it once. True when off.
    bool switchOffIfStopped(const char* operation);

    std::shared_ptr<LumoContext> mContext;
    std::unique_ptr<ICocosLuaApplication> mApplication;
    std::unique_ptr<RenderThread> mRenderThread;
    std::unique_ptr<TextureMeshProgram> mMeshProgram;
    bool mInitialized = false;
    int mWidth = 0;
    int mHeight = 0;
    int mFrameCount = 0;
    // Written by the renderer's thread in each task, read here once the task has run.
    bool mScriptStopped = false;
    bool mSwitchedOff = false;
    std::shared_ptr<ILumoEngineHolder> mHolder;
};

}  // namespace lumo
