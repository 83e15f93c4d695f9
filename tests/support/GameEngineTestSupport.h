// Test helpers for the 2D game engine: a bound colour target to draw into, the director launched
// on a view-less view (purged afterwards), standard error captured, and a scratch directory of
// files for search paths.
#pragma once

#include <GLES3/gl3.h>

#include <string>

#include "support/GLTestSupport.h"

namespace cocos2d {
class Director;
class GLViewImpl;
}  // namespace cocos2d

namespace lumotest {

// An RGBA texture of width x height attached to a framebuffer that stays bound while the object
// lives, as the sticker renderer's thread has its framebuffer bound. Needs a current context.
class FrameTarget {
public:
    FrameTarget(int width, int height);
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;
    // The target's pixels, GL row order (row 0 at the bottom).
    Image read() const;

private:
    int mWidth, mHeight;
    GLuint mTexture = 0;
    GLuint mFramebuffer = 0;
};

// The director with a view-less view of width x height, as the sticker host launches it; purged
// when the object goes, so each test starts from scratch.
class LaunchedDirector {
public:
    LaunchedDirector(int width, int height);
    ~LaunchedDirector();
    LaunchedDirector(const LaunchedDirector&) = delete;
    LaunchedDirector& operator=(const LaunchedDirector&) = delete;
    cocos2d::Director* operator->() const { return mDirector; }
    cocos2d::Director* get() const { return mDirector; }
    cocos2d::GLViewImpl* view() const { return mView; }

private:
    cocos2d::Director* mDirector;
    cocos2d::GLViewImpl* mView;
};

// Everything written to standard error while the object lives. take() ends the capture.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string take();

private:
    bool mCapturing = true;
};

// A fresh directory under the test temporary directory, removed with everything in it.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& name);
    ~ScratchDirectory();
    const std::string& path() const { return mPath; }
    // Writes `content` to path()/relativePath, making the directories on the way; returns the
    // full path.
    std::string write(const std::string& relativePath, const std::string& content) const;

private:
    std::string mPath;
};

}  // namespace lumotest
