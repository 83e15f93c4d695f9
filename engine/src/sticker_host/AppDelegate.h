// The game engine's application for scripted stickers.
//
// init also has the director draw flipped, rows top first, as the effects engine's textures run.
//
// Launch (the first init on a director without a GL view): a view-less GL view of the frame size,
// the Lua engine installed with the script modules and the chunk key, the search paths
// root/src/64bit, root/src and root/res, then "main.lua" run once. A later init on a director
// that still has its view only raises "event_renderer_recreated" and reloads textures.
//
// start(holder, pendant): the search paths become root/cache, root/src/64bit, root/src,
// root/res, pendant/src, pendant/res (so common files shadow a pendant's files of the same
// name), the holder builds the engine table and the script's "__onPendantStart" gets it.
// stop runs "__onPendantStop"; destroy runs "__onDestroy" and purges the director, so the next
// launch starts with a fresh Lua state. The launch and each start run on the start budget of
// the script's time limits, each frame on the call budget (cocos/lua/ScriptLimits.h). Relative directories are taken from the current directory
// and kept as absolute paths.
#pragma once

#include <memory>
#include <string>

#include "cocos/platform/Application.h"
#include "sticker_host/ICocosLuaApplication.h"

namespace lumo {

class AppDelegate : public cocos2d::Application, public ICocosLuaApplication {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Kept for the next launch.
    void setAnimationInterval(float interval) override { mAnimationInterval = interval; }

    void init(const std::string& rootPath, int width, int height) override;
    void start(std::shared_ptr<ILumoEngineHolder> holder, const std::string& pendantPath) override;
    bool render() override;
    void stop() override;
    void destroy() override;
    bool scriptStopped() override;

private:
    void updateSearchPaths();

    int mWidth = 0;
    int mHeight = 0;
    std::string mRootPath;
    std::string mPendantPath;
    float mAnimationInterval = 1.0f / 60;
    // The holder of the running pendant: its engine table is given back before the state closes.
    std::shared_ptr<ILumoEngineHolder> mHolder;
};

}  // namespace lumo
