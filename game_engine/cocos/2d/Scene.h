// The root of what the director draws: a node the size of the window, positioned by its bottom
// left corner.
#pragma once

#include "cocos/2d/Node.h"

namespace cocos2d {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace cocos2d
