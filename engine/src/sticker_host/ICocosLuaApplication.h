// The Lua sticker application of the 2D game engine as the sticker renderer drives it, always
// from the renderer's own thread: init once with the Lua application's root (the common resource
// directory) and the frame size, start per pendant, one render per camera frame (drawn into the
// framebuffer bound on that thread), stop and destroy at the end.
//
// render answers whether the game engine drew a scene: a script that failed before it made one,
// or a sticker without a script, has nothing to show. scriptStopped answers whether a script ran
// past its time budget and was stopped for good (the state runs nothing any more).
#pragma once

#include <memory>
#include <string>

namespace lumo {

class ILumoEngineHolder;

class ICocosLuaApplication {
public:
    virtual void init(const std::string& rootPath, int width, int height) = 0;
    virtual void start(std::shared_ptr<ILumoEngineHolder> holder, const std::string& pendantPath) = 0;
    virtual bool render() = 0;
    virtual void stop() = 0;
    virtual void destroy() = 0;
    virtual bool scriptStopped() = 0;
    virtual ~ICocosLuaApplication() = default;
};

// A new application (it becomes the game engine's process-wide application); the caller deletes
// it through the interface.
ICocosLuaApplication* createCocosLuaApplication();

}  // namespace lumo
