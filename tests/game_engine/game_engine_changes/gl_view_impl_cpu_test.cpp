// The view-less GL view: readiness follows the frame size, the scale factors, the safe area, and
// the three ways of making one.
#include <gtest/gtest.h>

#include "cocos/base/Director.h"
#include "game_engine_changes/GLViewImpl.h"

using cocos2d::GLViewImpl;
using cocos2d::Rect;

namespace {

class GLViewImplTest : public ::testing::Test {
protected:
    void TearDown() override { cocos2d::Director::getInstance()->purgeDirector(); }
};

TEST_F(GLViewImplTest, ReadyOnceBothSidesOfTheFrameAreSet) {
    GLViewImpl* view = GLViewImpl::create("Android app");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isOpenGLReady());
    view->setFrameSize(320, 0);
    EXPECT_FALSE(view->isOpenGLReady());
    view->setFrameSize(320, 240);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getVisibleSize(), cocos2d::Size(320, 240));
    EXPECT_TRUE(view->getSafeAreaRect().equals(Rect(0, 0, 320, 240)));
}

TEST_F(GLViewImplTest, ContentScaleFactorSetsBothScales) {
    GLViewImpl* view = GLViewImpl::create("Android app");
    view->setFrameSize(640, 480);
    EXPECT_FALSE(view->isRetinaDisplay());
    EXPECT_TRUE(view->setContentScaleFactor(2));
    EXPECT_FLOAT_EQ(view->getScaleX(), 2);
    EXPECT_FLOAT_EQ(view->getScaleY(), 2);
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 2);
    EXPECT_TRUE(view->isRetinaDisplay());
    // The frame in design points: half of it, all inside the visible rectangle.
    EXPECT_TRUE(view->getSafeAreaRect().equals(Rect(0, 0, 320, 240)));
    view->setViewPortInPoints(0, 0, 320, 240);
    EXPECT_TRUE(view->getViewPortRect().equals(Rect(0, 0, 640, 480)));
}

TEST_F(GLViewImplTest, EveryCreateVariantGivesAnAutoreleasedView) {
    GLViewImpl* views[] = {GLViewImpl::create("a"), GLViewImpl::createWithRect("b", Rect(0, 0, 10, 10), 2.0f),
                           GLViewImpl::createWithFullScreen("c")};
    for (GLViewImpl* view : views) {
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getReferenceCount(), 1u);
        EXPECT_TRUE(cocos2d::PoolManager::getInstance()->getCurrentPool()->contains(view));
        EXPECT_EQ(view->getFrameSize(), cocos2d::Size(0, 0));  // the rectangle is ignored
    }
}

}  // namespace
