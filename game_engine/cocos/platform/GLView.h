// What the director knows of the surface it draws on: the frame size in pixels, the design size
// in points (the frame size unless a platform view changes it), the scale factors between the two
// and the viewport. The platform view (GLViewImpl) supplies presentation and readiness.
#pragma once

#include "cocos/base/Ref.h"
#include "cocos/base/Types.h"

namespace cocos2d {

class GLView : public Ref {
public:
    // Tells the platform that the view goes away and releases it.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;

    // Sets the frame size, and the design size with it.
    virtual void setFrameSize(float width, float height);
    virtual const Size& getFrameSize() const { return _screenSize; }
    const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    virtual Size getVisibleSize() const { return _designResolutionSize; }
    virtual Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    Rect getVisibleRect() const;
    // The part of the visible rectangle that no system decoration covers, in design points.
    virtual Rect getSafeAreaRect() const { return getVisibleRect(); }

    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // A rectangle in design points, set as the GL viewport in framebuffer pixels.
    void setViewPortInPoints(float x, float y, float w, float h);
    const Rect& getViewPortRect() const { return _viewPortRect; }

protected:
    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

}  // namespace cocos2d
