// Test helpers for the 2D game engine: a bound colour target to draw into, the director launched
// on a view-less view (purged afterwards), standard error captured, and a scratch directory of
// files for search paths.
#pragma once

#include <GLES3/gl3.h>
#include <lua.hpp>

#include <string>

#include "support/GLTestSupport.h"

namespace cocos2d {
class Director;
class GLViewImpl;
class LuaEngine;
class LuaStack;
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

// A fresh Lua engine installed as the script engine, as the sticker host installs it at launch;
// the director's purge at the end closes its state.
class InstalledLuaEngine {
public:
    InstalledLuaEngine();
    ~InstalledLuaEngine();
    InstalledLuaEngine(const InstalledLuaEngine&) = delete;
    InstalledLuaEngine& operator=(const InstalledLuaEngine&) = delete;
    cocos2d::LuaEngine* engine() const { return mEngine; }
    cocos2d::LuaStack* stack() const;
    lua_State* state() const;

    // executeString, checking that the stack is as high afterwards as before.
    int run(const std::string& code);
    // Globals as a test reads them back (nil reads as "", 0 and false); the stack is left as it was.
    std::string globalString(const char* name) const;
    double globalNumber(const char* name) const;
    bool globalBoolean(const char* name) const;

private:
    cocos2d::LuaEngine* mEngine;
};

// Checks, when the scope ends, that the Lua stack is `change` slots higher than when it began.
class StackLevelCheck {
public:
    explicit StackLevelCheck(lua_State* L, int change = 0);
    ~StackLevelCheck();

private:
    lua_State* mState;
    int mExpected;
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

// The names GL hands out next on the current context (Mesa counts them up and does not hand a
// deleted one out again): made and deleted at once. Between two calls, every name a thread of the
// share group made shows as a step of more than one in `textures` and `buffers` (shared by the
// group), and one the current context made in `framebuffers` and `vertexArrays` (its own).
struct GLNames {
    GLuint textures = 0, buffers = 0, framebuffers = 0, vertexArrays = 0;
};
GLNames nextGLNames();

// How many sticker renderer threads ("MobileLuaRender" in the system's list) the process has.
int stickerRendererThreads();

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
