// The platform GL view without a view: the game engine draws into whatever framebuffer the
// sticker renderer's thread has bound, so this view owns no window, surface or GL context. It
// carries the frame size and the scale factors; presenting a frame does nothing and the picture
// stays in the bound framebuffer for the renderer to copy.
#pragma once

#include <string>

#include "cocos/platform/GLView.h"

namespace cocos2d {

class GLViewImpl : public GLView {
public:
    // Each returns a new autoreleased view (null only when allocation fails). The name, the
    // rectangle and the zoom factor are ignored: the caller sets the frame size afterwards.
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);

    // True once the frame size has a non-zero width and height.
    bool isOpenGLReady() override;
    // Sets both scale factors.
    bool setContentScaleFactor(float scaleFactor) override;
    float getContentScaleFactor() const override { return _scaleX; }
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }
    // No system decoration covers any of the frame.
    Rect getSafeAreaRect() const override;

    // Destroys the display-link caller, then releases the view.
    void end() override;
    void swapBuffers() override {}
    void setIMEKeyboardState(bool /*open*/) override {}
};

// The display-link caller: on a device it ticks the director once per display refresh. Here no
// display link exists, so it never ticks on its own; frames come only from the sticker renderer's
// render call. doCaller is the tick, for a host that has a display link to drive it.
class CCDirectorCaller {
public:
    static CCDirectorCaller* getInstance();
    static void destroy();
    static bool exists();

    void startMainLoop();
    void stopMainLoop();
    bool isMainLoopRunning() const { return _running; }
    void setAppActive(bool active) { _appActive = active; }

    // One display refresh at `timestamp` seconds: while the main loop runs and the application is
    // active, runs the director's main loop with the time since the previous tick (0 for the
    // first). It makes no GL context current and flushes nothing.
    void doCaller(double timestamp);

private:
    CCDirectorCaller() = default;
    double _lastDisplayTime = -1.0;
    bool _running = false;
    bool _appActive = true;
};

}  // namespace cocos2d
