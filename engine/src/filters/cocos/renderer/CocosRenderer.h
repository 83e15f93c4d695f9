// The renderer of a scripted sticker: runs the Lua sticker application of the game engine on a
// thread of its own and hands back the picture of each frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lumo {

class ILumoEngineHolder;
class LumoContext;
class LumoTexture;

class CocosRenderer {
public:
    virtual void init(const std::shared_ptr<LumoContext>& context, const std::string& rootPath, int width,
                      int height) = 0;
    virtual bool isInited() = 0;
    virtual void start(const std::shared_ptr<ILumoEngineHolder>& holder, const std::string& pendantPath) = 0;
    virtual void stop() = 0;
    virtual std::shared_ptr<LumoTexture> render(const std::shared_ptr<LumoTexture>& in,
                                                const std::shared_ptr<LumoTexture>& out) = 0;
    // Runs `task` on the renderer's thread with the next render, before the game engine's frame,
    // in the same hand-off (the frame's face event), after the tasks queued before it. A render
    // that draws nothing drops them.
    virtual void runWithNextFrame(std::function<void()> task) = 0;
    // The sticker was switched off (its script stopped): frames pass through from now on.
    virtual bool isSwitchedOff() = 0;
    virtual ~CocosRenderer() = default;
};

}  // namespace lumo
