/*
 * Keeps the pointer to the current application and runs its launch, handing over to the
 * display-link caller only when the launch callback returns true.
 */
#include "cocos/platform/Application.h"

#include "cocos/base/Director.h"
#include "game_engine_changes/GLViewImpl.h"

namespace cocos2d {

namespace {
Application* s_sharedApplication = nullptr;
}

Application::Application() { s_sharedApplication = this; }

Application::~Application() {
    // A later instance may have taken the slot, so only the current one clears it.
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

Application* Application::getInstance() { return s_sharedApplication; }

void Application::setAnimationInterval(float interval) { Director::getInstance()->setAnimationInterval(interval); }

int Application::run() {
    if (!applicationDidFinishLaunching()) return 1;
    CCDirectorCaller::getInstance()->startMainLoop();
    return 0;
}

}  // namespace cocos2d
