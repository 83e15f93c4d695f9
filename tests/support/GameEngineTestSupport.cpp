/*
 * Sets up the state a game engine test needs and undoes it when the helper goes out of scope.
 * LaunchedDirector and InstalledLuaEngine work on process-wide singletons, and both end by purging
 * the same Director, so ending either one tears down what the other relies on. The Lua readers
 * reach the interpreter through the engine's LuaStack and push and pop in pairs, while run()
 * leaves its height check to StackLevelCheck.
 */
#include "support/GameEngineTestSupport.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cocos/base/Director.h"
#include "cocos/base/ScriptSupport.h"
#include "cocos/lua/LuaEngine.h"
#include "cocos/lua/LuaStack.h"
#include "game_engine_changes/GLViewImpl.h"

namespace fs = std::filesystem;

namespace lumotest {

FrameTarget::FrameTarget(int width, int height) : mWidth(width), mHeight(height) {
    glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &mFramebuffer);
    // GL_FRAMEBUFFER sets the draw and the read binding together. read() relies on this binding,
    // so a test that binds another framebuffer must put this one back first.
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
}

FrameTarget::~FrameTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteTextures(1, &mTexture);
}

Image FrameTarget::read() const {
    Image image(mWidth, mHeight);
    glFinish();
    // Rows are packed tightly, as Image expects: 3 RGBA pixels take 12 bytes, which an alignment
    // of 8 would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

LaunchedDirector::LaunchedDirector(int width, int height) : mDirector(cocos2d::Director::getInstance()) {
    mView = cocos2d::GLViewImpl::create("test");
    mView->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    mDirector->setOpenGLView(mView);
}

LaunchedDirector::~LaunchedDirector() { mDirector->purgeDirector(); }

InstalledLuaEngine::InstalledLuaEngine() : mEngine(cocos2d::LuaEngine::getInstance()) {
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(mEngine);
}

InstalledLuaEngine::~InstalledLuaEngine() { cocos2d::Director::getInstance()->purgeDirector(); }

cocos2d::LuaStack* InstalledLuaEngine::stack() const { return mEngine->getLuaStack(); }

lua_State* InstalledLuaEngine::state() const { return stack()->getLuaState(); }

int InstalledLuaEngine::run(const std::string& code) {
    // Its destructor runs after executeString has returned, so the check sees the height the
    // script left.
    StackLevelCheck level(state());
    return stack()->executeString(code.c_str());
}

std::string InstalledLuaEngine::globalString(const char* name) const {
    lua_getglobal(state(), name);
    const char* text = lua_tostring(state(), -1);
    // Copied before the pop, because Lua owns the characters and may collect the string once it is
    // off the stack.
    std::string value = text ? text : "";
    lua_pop(state(), 1);
    return value;
}

double InstalledLuaEngine::globalNumber(const char* name) const {
    lua_getglobal(state(), name);
    // A numeric string converts too: "12" reads as 12.
    const double value = lua_tonumber(state(), -1);
    lua_pop(state(), 1);
    return value;
}

bool InstalledLuaEngine::globalBoolean(const char* name) const {
    lua_getglobal(state(), name);
    // Only nil and false count as false in Lua, so 0 and "" read as true.
    const bool value = lua_toboolean(state(), -1) != 0;
    lua_pop(state(), 1);
    return value;
}

// With 3 slots in use and a change of 1, the scope must end at 4.
StackLevelCheck::StackLevelCheck(lua_State* L, int change) : mState(L), mExpected(lua_gettop(L) + change) {}

StackLevelCheck::~StackLevelCheck() { EXPECT_EQ(lua_gettop(mState), mExpected) << "the Lua stack height changed"; }

StderrCapture::StderrCapture() { ::testing::internal::CaptureStderr(); }

StderrCapture::~StderrCapture() {
    // GoogleTest allows one capture of standard error at a time, so one left open would break the
    // next.
    if (mCapturing) take();
}

std::string StderrCapture::take() {
    mCapturing = false;
    return ::testing::internal::GetCapturedStderr();
}

GLNames nextGLNames() {
    GLNames names;
    glGenTextures(1, &names.textures);
    // If this call gets 7 and another thread then makes 8 and 9, the next call gets 10.
    glDeleteTextures(1, &names.textures);
    glGenBuffers(1, &names.buffers);
    glDeleteBuffers(1, &names.buffers);
    glGenFramebuffers(1, &names.framebuffers);
    glDeleteFramebuffers(1, &names.framebuffers);
    glGenVertexArrays(1, &names.vertexArrays);
    glDeleteVertexArrays(1, &names.vertexArrays);
    return names;
}

int stickerRendererThreads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    // -1 tells an unreadable task list from a count of 0.
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        // A thread that ends during the scan leaves the name empty and isn't counted.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        // Linux keeps 15 characters of a thread name, and this one has exactly 15.
        if (name == "MobileLuaRender") ++count;
    }
    closedir(tasks);
    return count;
}

ScratchDirectory::ScratchDirectory(const std::string& name) {
    // The process id keeps parallel test runs apart; within one process, reusing a name wipes the
    // earlier directory.
    mPath = ::testing::TempDir() + "game_engine_" + name + "_" + std::to_string(::getpid());
    fs::remove_all(mPath);
    fs::create_directories(mPath);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the process.
    fs::remove_all(mPath, ignored);
}

std::string ScratchDirectory::write(const std::string& relativePath, const std::string& content) const {
    // An absolute relativePath would replace mPath here instead of extending it.
    const fs::path full = fs::path(mPath) / relativePath;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full.string();
}

}  // namespace lumotest
