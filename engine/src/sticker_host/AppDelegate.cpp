#include "sticker_host/AppDelegate.h"

#include <filesystem>

#include "cocos/base/Director.h"
#include "cocos/base/EventDispatcher.h"
#include "cocos/base/ScriptSupport.h"
#include "cocos/lua/LuaEngine.h"
#include "cocos/lua/LuaStack.h"
#include "cocos/platform/FileUtils.h"
#include "cocos/renderer/TextureCache.h"
#include "game_engine_changes/GLViewImpl.h"
#include "game_engine_changes/Log.h"
#include "game_engine_changes/LuaChunkKey.h"
#include "game_engine_changes/LuaModuleRegister.h"
#include "sticker_host/ILumoEngineHolder.h"

namespace lumo {

namespace {

// The game engine takes a found file's path as its full path, and resolves any path that is not
// absolute through the search paths again: search paths must be absolute ("." parts go too).
std::string absolutePath(const std::string& path) {
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error) return path;
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return absolute;
}

cocos2d::LuaEngine* installedLuaEngine() {
    return dynamic_cast<cocos2d::LuaEngine*>(cocos2d::ScriptEngineManager::getInstance()->getScriptEngine());
}

}  // namespace

ICocosLuaApplication* createCocosLuaApplication() { return new AppDelegate(); }

// No audio engine exists in this build, so there is none to end, pause or resume.
AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
    cocos2d::Director::getInstance()->setAnimationInterval(mAnimationInterval);
    cocos2d::LuaEngine* engine = cocos2d::LuaEngine::getInstance();
    if (!engine) {
        cocos2d::printError("AppDelegate no Lua state can be made");
        return false;
    }
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    cocos2d::LuaStack* stack = engine->getLuaStack();
    lua_module_register(stack->getLuaState());
    const std::string key = cocos2d::luaChunkKey();
    stack->setXXTEAKeyAndSign(key.data(), 6, cocos2d::kLuaChunkSign, cocos2d::kLuaChunkSignLength);

    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    files->addSearchPath(mRootPath + "/src/64bit");
    files->setWritablePath(mRootPath + "/cache");
    files->addSearchPath(mRootPath + "/src");
    files->addSearchPath(mRootPath + "/res");
    bool launched = false;
    stack->enter(cocos2d::ScriptLimits::Entry::Start, [&] { launched = engine->executeScriptFile("main.lua") == 0; });
    return launched;
}

void AppDelegate::applicationDidEnterBackground() { cocos2d::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { cocos2d::Director::getInstance()->startAnimation(); }

void AppDelegate::init(const std::string& rootPath, int width, int height) {
    mWidth = width;
    mHeight = height;
    mRootPath = absolutePath(rootPath);
    cocos2d::Director* director = cocos2d::Director::getInstance();
    // The picture goes into the effects engine's textures, whose rows run top first.
    director->setFlippedY(true);
    if (director->getOpenGLView()) {
        director->resetMatrixStack();
        director->getEventDispatcher()->dispatchCustomEvent(cocos2d::EVENT_RENDERER_RECREATED);
        director->setGLDefaultValues();
        cocos2d::VolatileTextureMgr::reloadAllTextures();
        return;
    }
    cocos2d::GLViewImpl* view = cocos2d::GLViewImpl::create("Android app");
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director->setOpenGLView(view);
    run();
}

void AppDelegate::updateSearchPaths() {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    files->setWritablePath(mRootPath + "/cache");
    files->setSearchPaths({mRootPath + "/cache", mRootPath + "/src/64bit", mRootPath + "/src", mRootPath + "/res",
                           mPendantPath + "/src", mPendantPath + "/res"});
}

void AppDelegate::start(std::shared_ptr<ILumoEngineHolder> holder, const std::string& pendantPath) {
    mPendantPath = absolutePath(pendantPath);
    updateSearchPaths();
    cocos2d::LuaEngine* engine = installedLuaEngine();
    if (!engine || !holder) {
        cocos2d::printError("AppDelegate start without %s", engine ? "an engine holder" : "a launched Lua engine");
        return;
    }
    if (mHolder && mHolder != holder) mHolder->releaseLuaObject();
    mHolder = std::move(holder);
    engine->getLuaStack()->enter(cocos2d::ScriptLimits::Entry::Start, [&] {
        const int ref = mHolder->createLuaObject();
        if (ref >= 0) engine->onPendantStart(ref);
    });
}

bool AppDelegate::render() {
    cocos2d::LuaEngine* engine = installedLuaEngine();
    cocos2d::Director* director = cocos2d::Director::getInstance();
    if (!engine) {
        director->mainLoop();
        return director->getRunningScene() != nullptr;
    }
    // The scheduler's script callbacks run inside the main-loop step: one entry for the frame.
    return engine->getLuaStack()->enter(cocos2d::ScriptLimits::Entry::Call, [&] { director->mainLoop(); }) &&
           director->getRunningScene() != nullptr;
}

bool AppDelegate::scriptStopped() {
    cocos2d::LuaEngine* engine = installedLuaEngine();
    return engine && engine->getLuaStack()->isStopped();
}

void AppDelegate::stop() {
    if (cocos2d::LuaEngine* engine = installedLuaEngine()) engine->onPendantStop();
}

void AppDelegate::destroy() {
    if (cocos2d::LuaEngine* engine = installedLuaEngine()) engine->onDestroy();
    if (mHolder) mHolder->releaseLuaObject();
    mHolder.reset();
    cocos2d::Director::getInstance()->purgeDirector();
}

}  // namespace lumo
