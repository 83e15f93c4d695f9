// The process-wide application: constructing one makes it the application; run launches it
// (applicationDidFinishLaunching) and, when that succeeds, starts the display-link caller. The
// caller never ticks on its own here: frames come from whoever calls the director's mainLoop.
#pragma once

namespace cocos2d {

class Application {
public:
    Application();
    virtual ~Application();

    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval);

    // 0 when the launch succeeded, 1 when applicationDidFinishLaunching refused.
    int run();
};

}  // namespace cocos2d
