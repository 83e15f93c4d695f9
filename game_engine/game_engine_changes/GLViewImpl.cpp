/*
 * Creates the views, converts the frame to design points and turns display refreshes into director
 * ticks. The views share no state, but the tick caller is one object held in s_caller, made on
 * first use and deleted when a view ends. Its ticks reach the director only between startMainLoop
 * and stopMainLoop, and only while the application is active.
 */
#include "game_engine_changes/GLViewImpl.h"

#include <algorithm>
#include <new>

#include "cocos/base/Director.h"

namespace cocos2d {

namespace {

GLViewImpl* makeView() {
    GLViewImpl* view = new (std::nothrow) GLViewImpl();
    if (view) view->autorelease();
    return view;
}

CCDirectorCaller* s_caller = nullptr;

}  // namespace

GLViewImpl* GLViewImpl::create(const std::string& /*viewName*/) { return makeView(); }

GLViewImpl* GLViewImpl::createWithRect(const std::string& /*viewName*/, const Rect& /*rect*/,
                                       float /*frameZoomFactor*/) {
    return makeView();
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& /*viewName*/) { return makeView(); }

bool GLViewImpl::isOpenGLReady() { return _screenSize.width != 0 && _screenSize.height != 0; }

bool GLViewImpl::setContentScaleFactor(float scaleFactor) {
    _scaleX = _scaleY = scaleFactor;
    return true;
}

// With a 720 x 1280 frame, a scale of 2 and a visible rectangle of 360 x 640 at the origin, the
// result is 360 x 640 at the origin. Where the two do not overlap, the size is 0, never negative.
Rect GLViewImpl::getSafeAreaRect() const {
    // The whole frame, from framebuffer pixels into design points, clamped to the visible rectangle.
    const Rect visible = getVisibleRect();
    const float x = std::max(0.0f, visible.getMinX());
    const float y = std::max(0.0f, visible.getMinY());
    const float right = std::min(_screenSize.width / _scaleX, visible.getMaxX());
    const float top = std::min(_screenSize.height / _scaleY, visible.getMaxY());
    return Rect(x, y, std::max(0.0f, right - x), std::max(0.0f, top - y));
}

void GLViewImpl::end() {
    CCDirectorCaller::destroy();
    // May delete this view, so nothing after it may touch a member.
    release();
}

CCDirectorCaller* CCDirectorCaller::getInstance() {
    if (!s_caller) s_caller = new CCDirectorCaller();
    return s_caller;
}

void CCDirectorCaller::destroy() {
    delete s_caller;
    s_caller = nullptr;
}

bool CCDirectorCaller::exists() { return s_caller != nullptr; }

void CCDirectorCaller::startMainLoop() {
    _running = true;
    _lastDisplayTime = -1.0;
}

void CCDirectorCaller::stopMainLoop() { _running = false; }

void CCDirectorCaller::doCaller(double timestamp) {
    if (!_running || !_appActive) return;
    // The negative start value marks "no tick yet": ticks at 5.0 and 5.5 after a start pass 0 and
    // then 0.5. Ticks skipped while the application is inactive do not move _lastDisplayTime, so
    // the next one passes the whole gap.
    const double dt = _lastDisplayTime < 0 ? 0.0 : timestamp - _lastDisplayTime;
    _lastDisplayTime = timestamp;
    Director::getInstance()->mainLoop(static_cast<float>(dt));
}

}  // namespace cocos2d
