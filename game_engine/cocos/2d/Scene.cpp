/*
 * Makes a window-sized root node that scales and rotates about its centre, while its position
 * names the bottom left corner.
 */
#include "cocos/2d/Scene.h"

#include "cocos/base/Director.h"

namespace cocos2d {

Scene* Scene::create() {
    Scene* scene = new Scene();
    scene->init();
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace cocos2d
