// The process-wide director: it owns the scheduler, the event dispatcher, the renderer and the
// texture cache, holds the GL view and the running scene, and draws one frame per mainLoop call
// into the framebuffer bound on the calling thread.
//
// Scenes change at the start of the next main-loop step: after runWithScene or replaceScene,
// getRunningScene still answers the scene before it (null at first) until mainLoop runs.
// purgeDirector ends everything the director started (scene, script engine, caches, file search
// paths, GL view) and deletes it; the next getInstance starts from scratch.
#pragma once

#include <chrono>
#include <vector>

#include "cocos/base/Mat4.h"
#include "cocos/base/Ref.h"
#include "cocos/base/Types.h"

namespace cocos2d {

class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

enum class MATRIX_STACK_TYPE { MATRIX_STACK_MODELVIEW, MATRIX_STACK_PROJECTION };

// Dispatched (by the application) when the engine is launched again on a director that still has
// its GL view.
constexpr const char* EVENT_RENDERER_RECREATED = "event_renderer_recreated";

class Director : public Ref {
public:
    static Director* getInstance();
    void purgeDirector();

    void setAnimationInterval(float interval) { _animationInterval = interval; }
    float getAnimationInterval() const { return _animationInterval; }

    GLView* getOpenGLView() const { return _openGLView; }
    // Retains the view; the window size becomes its design size.
    void setOpenGLView(GLView* view);

    // One frame: the scheduler's step with the time since the last call, the scene switch if one
    // is pending, the running scene drawn, then the autorelease pool emptied.
    void mainLoop();
    void mainLoop(float dt);

    void stopAnimation() { _invalid = true; }
    // Drawing resumes, and the next step counts no time.
    void startAnimation();
    bool isAnimationRunning() const { return !_invalid; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }

    void resetMatrixStack();
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;

    // Depth test off and the 2D projection over the window size.
    void setGLDefaultValues();
    // Flipped, frames are drawn with the world's top in the framebuffer's first row: for a target
    // whose rows run top first, as the effects engine's textures do, which then needs no flipped
    // copy. Off at first.
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return _flippedY; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }

    Size getWinSize() const { return _winSizeInPoints; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    Scheduler* getScheduler() const { return _scheduler; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }

    float getDeltaTime() const { return _deltaTime; }

private:
    Director();
    ~Director() override;

    void reset();
    void drawScene();
    void setNextScene();
    void setProjection();
    float calculateDeltaTime();
    std::vector<Mat4>& stack(MATRIX_STACK_TYPE type);

    Scheduler* _scheduler;
    EventDispatcher* _eventDispatcher;
    Renderer* _renderer;
    TextureCache* _textureCache;
    GLView* _openGLView = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    Size _winSizeInPoints;
    Color4F _clearColor{0, 0, 0, 1};
    float _animationInterval = 1.0f / 60;
    float _deltaTime = 0;
    bool _invalid = false;
    bool _flippedY = false;
    bool _nextDeltaTimeZero = true;
    std::chrono::steady_clock::time_point _lastUpdate;
};

}  // namespace cocos2d
