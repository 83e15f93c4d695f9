/*
 * Runs the frame cycle: each mainLoop step advances the scheduler, switches to a pending scene,
 * draws the running scene through the renderer and empties the autorelease pool. A scene waits in
 * _nextScene, which holds its own reference, until drawScene moves it to _runningScene.
 * setOpenGLView has to come before anything can be drawn, since it sets the window size,
 * initialises the renderer and builds the projection. The two matrix stacks feed scene drawing,
 * and purgeDirector takes everything down in a fixed order.
 */
#include "cocos/base/Director.h"

#include <algorithm>
#include <cmath>

#include "cocos/2d/Scene.h"
#include "cocos/base/EventDispatcher.h"
#include "cocos/base/Scheduler.h"
#include "cocos/base/ScriptSupport.h"
#include "cocos/platform/FileUtils.h"
#include "cocos/platform/GLView.h"
#include "cocos/renderer/Renderer.h"
#include "cocos/renderer/TextureCache.h"
#include "cocos/renderer/backend/ProgramCache.h"
#include "cocos/renderer/backend/Texture2DGL.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {
Director* s_sharedDirector = nullptr;
}

Director* Director::getInstance() {
    if (!s_sharedDirector) s_sharedDirector = new Director();
    return s_sharedDirector;
}

Director::Director()
    : _scheduler(new Scheduler()),
      _eventDispatcher(new EventDispatcher()),
      _renderer(new Renderer()),
      _textureCache(new TextureCache()) {
    resetMatrixStack();
}

// Drops the references the constructor's new expressions created; the renderer is not counted here
// and is deleted outright.
Director::~Director() {
    _scheduler->release();
    _eventDispatcher->release();
    _textureCache->release();
    delete _renderer;
}

void Director::reset() {
    // The running scene exits before it is cleaned up and released. A pending scene is merely
    // released, because onEnter is called only from setNextScene.
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    setRetained(_runningScene, static_cast<Scene*>(nullptr));
    setRetained(_nextScene, static_cast<Scene*>(nullptr));
    // Script entries give their handlers back to the script engine while it still exists.
    _scheduler->unscheduleAll();
    // Closing the script state releases every engine object scripts still hold.
    ScriptEngineManager::destroyInstance();
    // Emptied before the listeners and caches go, so objects still waiting in the pool are
    // destroyed while those are in place.
    PoolManager::getInstance()->getCurrentPool()->clear();
    _eventDispatcher->removeAllEventListeners();
    _textureCache->removeAllTextures();
    backend::ProgramCache::destroyInstance();
    backend::Texture2DGL::showAllAsThemselves();
    FileUtils::destroyInstance();
    // Empty stacks stay usable: getMatrix answers the identity, and pushMatrix and loadMatrix add
    // a first entry.
    _modelViewMatrixStack.clear();
    _projectionMatrixStack.clear();
}

void Director::purgeDirector() {
    reset();
    if (_openGLView) {
        // The member is nulled first because end() gives up the reference it stood for; nothing
        // here may use or release the view afterwards.
        GLView* view = _openGLView;
        _openGLView = nullptr;
        view->end();  // drops the director's reference
    }
    // Unpublished before release(), which may delete this object, so getInstance cannot hand out a
    // dead director. No member may be touched after that call.
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
    release();
}

// Setting the same view again does nothing, so the renderer is not initialised twice. Null
// releases the old view and keeps the last window size. The size must be stored before
// setGLDefaultValues, whose projection is computed from it.
void Director::setOpenGLView(GLView* view) {
    if (view == _openGLView) return;
    setRetained(_openGLView, view);
    if (!_openGLView) return;
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _renderer->init();
    setGLDefaultValues();
}

void Director::startAnimation() {
    _invalid = false;
    _nextDeltaTimeZero = true;
}

// The first step after startAnimation yields 0 instead of the time spent stopped: after a 5 second
// pause the timers see 0, not 5. _lastUpdate is refreshed on each call, so the following step
// measures from here.
float Director::calculateDeltaTime() {
    const auto now = std::chrono::steady_clock::now();
    float dt = 0;
    if (_nextDeltaTimeZero)
        _nextDeltaTimeZero = false;
    else
        dt = std::chrono::duration<float>(now - _lastUpdate).count();
    _lastUpdate = now;
    return dt;
}

void Director::mainLoop() { mainLoop(calculateDeltaTime()); }

void Director::mainLoop(float dt) {
    if (!_invalid) {
        // A NaN, infinite or negative step counts as 0, so timers never run backwards or collect a
        // NaN.
        _deltaTime = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0f;
        drawScene();
    }
    // Emptied even while animation is stopped, so autoreleased objects do not pile up.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Timers run before the switch, so a scene set by a timer callback is drawn in the same frame.
// Without a view, timers and scene switches still go on and only drawing is skipped.
void Director::drawScene() {
    _scheduler->update(_deltaTime);
    if (_nextScene) setNextScene();
    if (!_openGLView) return;
    const Rect& viewport = _openGLView->getViewPortRect();
    _renderer->setViewPort(static_cast<int>(viewport.origin.x), static_cast<int>(viewport.origin.y),
                           static_cast<unsigned int>(viewport.size.width),
                           static_cast<unsigned int>(viewport.size.height));
    _renderer->beginFrame();
    _renderer->clear(_clearColor);
    if (_runningScene) _runningScene->visit(_renderer, getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 0);
    _renderer->render();
    _renderer->endFrame();
    _openGLView->swapBuffers();
}

// _runningScene is already the new scene while the old one runs onExit, and the old one is
// finished before the new one enters. Replacing a scene with itself also works, because _nextScene
// held a separate reference that outlives previous->release().
void Director::setNextScene() {
    Scene* previous = _runningScene;
    _runningScene = _nextScene;  // the reference moves over
    _nextScene = nullptr;
    if (previous) {
        previous->onExit();
        previous->cleanup();
        previous->release();
    }
    if (_runningScene) _runningScene->onEnter();
}

// This and replaceScene hand over to each other under opposite conditions, so a call is passed on
// at most once. A second request before the next step displaces the pending scene, which is
// released without having been entered.
void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene || _nextScene) {
        log("Director::runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    setRetained(_nextScene, scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_runningScene && !_nextScene) {
        runWithScene(scene);
        return;
    }
    setRetained(_nextScene, scene);
}

std::vector<Mat4>& Director::stack(MATRIX_STACK_TYPE type) {
    return type == MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION ? _projectionMatrixStack : _modelViewMatrixStack;
}

void Director::resetMatrixStack() {
    _modelViewMatrixStack.assign(1, Mat4::IDENTITY);
    _projectionMatrixStack.assign(1, Mat4::IDENTITY);
}

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
    std::vector<Mat4>& matrices = stack(type);
    matrices.push_back(matrices.empty() ? Mat4::IDENTITY : matrices.back());
}

// The last matrix is never popped, so unbalanced pops leave the bottom entry in place.
void Director::popMatrix(MATRIX_STACK_TYPE type) {
    std::vector<Mat4>& matrices = stack(type);
    if (matrices.size() > 1) matrices.pop_back();
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    std::vector<Mat4>& matrices = stack(type);
    if (matrices.empty())
        matrices.push_back(mat);
    else
        matrices.back() = mat;
}

const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const {
    const std::vector<Mat4>& matrices = const_cast<Director*>(this)->stack(type);
    return matrices.empty() ? Mat4::IDENTITY : matrices.back();
}

void Director::setGLDefaultValues() {
    _renderer->setDepthTest(false);
    setProjection();
}

void Director::setFlippedY(bool flipped) {
    _flippedY = flipped;
    setProjection();
}

// Replaces the top of both stacks. Flipping swaps bottom and top: at height 200, y = 200 maps to
// clip y 1 normally and to -1 when flipped. An empty size gets the identity, which avoids dividing
// by zero in the orthographic matrix.
void Director::setProjection() {
    const Size size = _winSizeInPoints;
    const float bottom = _flippedY ? size.height : 0, top = _flippedY ? 0 : size.height;
    loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, Mat4::IDENTITY);
    loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION,
               size.width > 0 && size.height > 0
                   ? Mat4::createOrthographicOffCenter(0, size.width, bottom, top, -1024, 1024)
                   : Mat4::IDENTITY);
    _renderer->setFlippedY(_flippedY);
    if (_openGLView) _openGLView->setViewPortInPoints(0, 0, size.width, size.height);
}

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

}  // namespace cocos2d
