// The director's life without drawing: launching through the application as the sticker host
// does, a second launch on the same director (the renderer-recreated path), purge and a clean
// relaunch, scene switches and the scheduler step of each main-loop call, stopped animation.
#include <gtest/gtest.h>

#include "cocos/cocos2d.h"
#include "support/GameEngineTestSupport.h"

using cocos2d::Director;
using cocos2d::MATRIX_STACK_TYPE;
using cocos2d::Mat4;
using cocos2d::Scene;

namespace {

// Launches the engine the way the sticker host's init does.
class HostLikeApplication : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        Director::getInstance()->setAnimationInterval(1.0f / 30);
        cocos2d::FileUtils::getInstance()->addSearchPath("/launch/path");
        return launchSucceeds;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }

    void init(float width, float height) {
        Director* director = Director::getInstance();
        if (director->getOpenGLView()) {
            director->resetMatrixStack();
            director->getEventDispatcher()->dispatchCustomEvent(cocos2d::EVENT_RENDERER_RECREATED);
            director->setGLDefaultValues();
            cocos2d::VolatileTextureMgr::reloadAllTextures();
            return;
        }
        cocos2d::GLViewImpl* view = cocos2d::GLViewImpl::create("Android app");
        view->setFrameSize(width, height);
        director->setOpenGLView(view);
        runResult = run();
    }

    int launches = 0;
    bool launchSucceeds = true;
    int runResult = -1;
};

class DirectorLifecycleTest : public ::testing::Test {
protected:
    void TearDown() override { Director::getInstance()->purgeDirector(); }
};

TEST_F(DirectorLifecycleTest, LaunchSetsTheViewAndStartsTheCaller) {
    HostLikeApplication app;
    EXPECT_EQ(cocos2d::Application::getInstance(), &app);
    app.init(320, 240);
    Director* director = Director::getInstance();
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.runResult, 0);
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getVisibleSize(), cocos2d::Size(320, 240));
    EXPECT_EQ(director->getWinSize(), cocos2d::Size(320, 240));
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30);
    EXPECT_TRUE(cocos2d::CCDirectorCaller::getInstance()->isMainLoopRunning());
    EXPECT_TRUE(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) ==
                Mat4::createOrthographicOffCenter(0, 320, 0, 240, -1024, 1024));
}

TEST_F(DirectorLifecycleTest, AFailedLaunchLeavesTheCallerStopped) {
    HostLikeApplication app;
    app.launchSucceeds = false;
    app.init(320, 240);
    EXPECT_EQ(app.runResult, 1);
    EXPECT_FALSE(cocos2d::CCDirectorCaller::getInstance()->isMainLoopRunning());
}

TEST_F(DirectorLifecycleTest, SecondInitOnTheSameDirectorTakesTheRendererRecreatedPath) {
    HostLikeApplication first;
    first.init(320, 240);
    int recreated = 0;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        cocos2d::EVENT_RENDERER_RECREATED, [&](cocos2d::EventCustom*) { ++recreated; });
    Director::getInstance()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, Mat4::createScale(3, 3, 3));
    Director::getInstance()->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    HostLikeApplication second;
    second.init(640, 480);

    EXPECT_EQ(second.launches, 0);  // nothing launched again
    EXPECT_EQ(recreated, 1);
    // The stacks are reset and the 2D projection over the unchanged window size is back.
    EXPECT_EQ(Director::getInstance()->getWinSize(), cocos2d::Size(320, 240));
    EXPECT_TRUE(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) ==
                Mat4::createOrthographicOffCenter(0, 320, 0, 240, -1024, 1024));
    EXPECT_EQ(cocos2d::FileUtils::getInstance()->getSearchPaths().size(), 1u);
}

TEST_F(DirectorLifecycleTest, PurgeThenRelaunchStartsClean) {
    Scene* kept = nullptr;
    {
        HostLikeApplication app;
        app.init(320, 240);
        kept = Scene::create();
        kept->retain();
        Director::getInstance()->runWithScene(kept);
        Director::getInstance()->mainLoop(0);
        ASSERT_EQ(Director::getInstance()->getRunningScene(), kept);
        EXPECT_TRUE(kept->isRunning());
        Director::getInstance()->purgeDirector();
    }
    EXPECT_FALSE(kept->isRunning());
    EXPECT_EQ(kept->getReferenceCount(), 1u);  // only ours is left
    kept->release();
    EXPECT_FALSE(cocos2d::CCDirectorCaller::exists());

    Director* fresh = Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getOpenGLView(), nullptr);
    EXPECT_TRUE(cocos2d::FileUtils::getInstance()->getSearchPaths().empty());
    EXPECT_EQ(cocos2d::ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);

    HostLikeApplication again;
    again.init(320, 240);
    EXPECT_EQ(again.launches, 1);  // a full launch, not the renderer-recreated path
    EXPECT_EQ(cocos2d::FileUtils::getInstance()->getSearchPaths().size(), 1u);
}

TEST_F(DirectorLifecycleTest, ScenesSwitchAtTheNextStepAndTheSchedulerStepsEachCall) {
    Director* director = Director::getInstance();
    Scene* first = Scene::create();
    first->retain();  // looked at after the director lets it go
    std::vector<float> steps;
    first->schedule([&](float dt) { steps.push_back(dt); }, 0, "tick");

    director->runWithScene(first);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    director->mainLoop(0.25f);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());
    // The scene was paused until it entered: its callback runs from the next step.
    director->mainLoop(0.5f);
    EXPECT_EQ(steps, (std::vector<float>{0.5f}));

    Scene* second = Scene::create();  // autoreleased: made after the pool was last emptied
    director->replaceScene(second);
    EXPECT_EQ(director->getRunningScene(), first);
    director->mainLoop(0.5f);
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_FALSE(first->isRunning());
    director->mainLoop(0.5f);
    // The replaced scene was cleaned up: its callback is gone. The step before the switch ran it.
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
}

TEST_F(DirectorLifecycleTest, StoppedAnimationSkipsTheStepButEmptiesTheAutoreleasePool) {
    Director* director = Director::getInstance();
    int calls = 0;
    director->getScheduler()->schedule([&](float) { ++calls; }, director, 0, false, "count");
    director->stopAnimation();
    cocos2d::Node* node = cocos2d::Node::create();
    node->retain();
    director->mainLoop(0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    director->startAnimation();
    director->mainLoop(0.1f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
