/*
 * Keeps the sizes and the viewport rectangle that platform views share.
 */
#include "cocos/platform/GLView.h"

#include <cmath>

namespace cocos2d {

void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
    _viewPortRect = Rect(0, 0, width, height);
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    // With both scales at 2, the rectangle 10, 10, 100, 50 becomes 20, 20, 200, 100.
    _viewPortRect = Rect(x * _scaleX, y * _scaleY, w * _scaleX, h * _scaleY);
}

}  // namespace cocos2d
