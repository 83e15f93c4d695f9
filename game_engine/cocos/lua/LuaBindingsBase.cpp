// cc.Director, cc.Scheduler, cc.FileUtils, cc.TextureCache, cc.Texture2D, cc.GLView and the
// built-in shader sources; register_all_cocos2dx.
#include <typeinfo>

#include "cocos/base/Director.h"
#include "cocos/base/Scheduler.h"
#include "cocos/2d/Scene.h"
#include "cocos/lua/LuaBindingTemplates.h"
#include "cocos/lua/LuaBindings.h"
#include "cocos/lua/LuaEngine.h"
#include "cocos/lua/LuaStack.h"
#include "cocos/platform/FileUtils.h"
#include "cocos/platform/GLView.h"
#include "cocos/renderer/Texture2D.h"
#include "cocos/renderer/TextureCache.h"
#include "cocos/renderer/backend/ProgramCache.h"
#include "cocos/renderer/backend/ShaderSources.h"

using namespace cocos2d;
using namespace cocos2d::lua;

namespace {

int noArguments(lua_State* L, int base) {
    const int argc = lua_gettop(L) - base + 1;
    return argc == 0 ? 0 : wrongArgumentCount(L, argc, 0);
}

int Director_getInstance(lua_State* L) {
    noArguments(L, staticArgumentBase(L));
    object_to_luaval(L, "cc.Director", Director::getInstance());
    return 1;
}

template <void (Director::*Method)(Scene*)>
int Director_setScene(lua_State* L) {
    Director* self = checkSelf<Director>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    Scene* scene = toObject<Scene>(L, 2);
    if (!scene) return invalidArguments(L);
    (self->*Method)(scene);
    return returnSelf(L);
}

int Director_getRunningScene(lua_State* L) {
    Director* self = checkSelf<Director>(L);
    noArguments(L, 2);
    object_to_luaval(L, "cc.Scene", self->getRunningScene());
    return 1;
}

int Director_getScheduler(lua_State* L) {
    Director* self = checkSelf<Director>(L);
    noArguments(L, 2);
    object_to_luaval(L, "cc.Scheduler", self->getScheduler());
    return 1;
}

int Director_getTextureCache(lua_State* L) {
    Director* self = checkSelf<Director>(L);
    noArguments(L, 2);
    object_to_luaval(L, "cc.TextureCache", self->getTextureCache());
    return 1;
}

// The stack of the script engine that the scheduler calls back, when it is this state's.
LuaStack* installedStackOf(lua_State* L) {
    auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
    LuaStack* stack = LuaStack::fromState(L);
    return engine && stack && engine->getLuaStack() == stack ? stack : nullptr;
}

// scheduleScriptFunc(function, interval, paused) -> entry id.
int Scheduler_scheduleScriptFunc(lua_State* L) {
    Scheduler* self = checkSelf<Scheduler>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) return wrongArgumentCount(L, argc, 3);
    float interval;
    bool paused;
    if (!lua_isfunction(L, 2) || !luaval_to_float(L, 3, &interval) || !luaval_to_boolean(L, 4, &paused))
        return invalidArguments(L);
    if (!installedStackOf(L)) return luaL_error(L, "%s: this Lua state is not the installed script engine's",
                                                lua_tostring(L, lua_upvalueindex(1)));
    lua_pushvalue(L, 2);
    const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushnumber(L, self->scheduleScriptFunc(static_cast<unsigned int>(handler), interval, paused));
    return 1;
}

int Scheduler_unscheduleScriptEntry(lua_State* L) {
    Scheduler* self = checkSelf<Scheduler>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    double id;
    if (!luaval_to_number(L, 2, &id) || !(id >= 0 && id <= 4294967295.0)) return invalidArguments(L);
    self->unscheduleScriptEntry(static_cast<unsigned int>(id));
    return returnSelf(L);
}

int FileUtils_getInstance(lua_State* L) {
    noArguments(L, staticArgumentBase(L));
    pushSingleton(L, "cc.FileUtils");
    return 1;
}

// The file name argument of a FileUtils method; empty when the name is refused.
std::string allowedFileName(lua_State* L) {
    if (!isUserType(L, 1, "cc.FileUtils")) invalidArguments(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) wrongArgumentCount(L, argc, 1);
    std::string name;
    if (!luaval_to_std_string(L, 2, &name)) invalidArguments(L);
    return isScriptFilePathAllowed(name) ? name : std::string();
}

int FileUtils_fullPathForFilename(lua_State* L) {
    const std::string name = allowedFileName(L);
    const std::string path = name.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(name);
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

int FileUtils_isFileExist(lua_State* L) {
    const std::string name = allowedFileName(L);
    lua_pushboolean(L, !name.empty() && FileUtils::getInstance()->isFileExist(name));
    return 1;
}

int FileUtils_getSearchPaths(lua_State* L) {
    if (!isUserType(L, 1, "cc.FileUtils")) return invalidArguments(L);
    noArguments(L, 2);
    const std::vector<std::string>& paths = FileUtils::getInstance()->getSearchPaths();
    lua_createtable(L, static_cast<int>(paths.size()), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        lua_pushlstring(L, paths[i].data(), paths[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// addImage(filename) -> the texture, or nil.
int TextureCache_addImage(lua_State* L) {
    TextureCache* self = checkSelf<TextureCache>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    std::string name;
    if (!luaval_to_std_string(L, 2, &name)) return invalidArguments(L);
    object_to_luaval(L, "cc.Texture2D", isScriptFilePathAllowed(name) ? self->addImage(name) : nullptr);
    return 1;
}

int GLView_setFrameSize(lua_State* L) {
    GLView* self = checkSelf<GLView>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return wrongArgumentCount(L, argc, 2);
    float width, height;
    if (!luaval_to_float(L, 2, &width) || !luaval_to_float(L, 3, &height)) return invalidArguments(L);
    self->setFrameSize(width, height);
    return returnSelf(L);
}

int GLView_isOpenGLReady(lua_State* L) {
    GLView* self = checkSelf<GLView>(L);
    noArguments(L, 2);
    lua_pushboolean(L, self->isOpenGLReady());
    return 1;
}

void registerBaseClasses(lua_State* L) {
    static const luaL_Reg director[] = {
        {"getInstance", Director_getInstance},
        {"runWithScene", Director_setScene<&Director::runWithScene>},
        {"replaceScene", Director_setScene<&Director::replaceScene>},
        {"getRunningScene", Director_getRunningScene},
        {"getVisibleSize", getter<Director, Size, &Director::getVisibleSize>},
        {"getVisibleOrigin", getter<Director, Vec2, &Director::getVisibleOrigin>},
        {"getWinSize", getter<Director, Size, &Director::getWinSize>},
        {"getScheduler", Director_getScheduler},
        {"getTextureCache", Director_getTextureCache},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.Director", "cc.Ref", director);
    registerTypeName(typeid(Director).name(), "cc.Director");

    static const luaL_Reg scheduler[] = {
        {"scheduleScriptFunc", Scheduler_scheduleScriptFunc},
        {"unscheduleScriptEntry", Scheduler_unscheduleScriptEntry},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.Scheduler", "cc.Ref", scheduler);
    registerTypeName(typeid(Scheduler).name(), "cc.Scheduler");

    static const luaL_Reg fileUtils[] = {
        {"getInstance", FileUtils_getInstance},
        {"fullPathForFilename", FileUtils_fullPathForFilename},
        {"isFileExist", FileUtils_isFileExist},
        {"getSearchPaths", FileUtils_getSearchPaths},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.FileUtils", nullptr, fileUtils);

    static const luaL_Reg textureCache[] = {{"addImage", TextureCache_addImage}, {nullptr, nullptr}};
    registerClass(L, "cc.TextureCache", "cc.Ref", textureCache);
    registerTypeName(typeid(TextureCache).name(), "cc.TextureCache");

    static const luaL_Reg texture[] = {
        {"getPixelsWide", getter<Texture2D, int, &Texture2D::getPixelsWide>},
        {"getPixelsHigh", getter<Texture2D, int, &Texture2D::getPixelsHigh>},
        {"getContentSize", getter<Texture2D, const Size&, &Texture2D::getContentSize>},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.Texture2D", "cc.Ref", texture);
    registerTypeName(typeid(Texture2D).name(), "cc.Texture2D");

    static const luaL_Reg glView[] = {
        {"getFrameSize", getter<GLView, const Size&, &GLView::getFrameSize>},
        {"setFrameSize", GLView_setFrameSize},
        {"isOpenGLReady", GLView_isOpenGLReady},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.GLView", "cc.Ref", glView);
}

// The sources as the program cache builds its programs from them.
void exportShaderSources(lua_State* L) {
    backend::ProgramCache::getInstance();
    lua_pushstring(L, positionTextureColor_frag);
    setModuleField(L, "cc", "positionTextureColor_frag");
    lua_pushstring(L, etc1_frag);
    setModuleField(L, "cc", "etc1_frag");
}

}  // namespace

int register_all_cocos2dx(lua_State* L) {
    lua_register_cocos2dx_Node(L);
    lua_register_cocos2dx_Scene(L);
    lua_register_cocos2dx_Sprite(L);
    registerBaseClasses(L);
    lua_register_cocos2dx_GLViewImpl(L);
    exportShaderSources(L);
    return 0;
}
