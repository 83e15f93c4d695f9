#include "sticker_host/LumoEngineHolderImpl.h"

#include <mutex>

#include "cocos/base/ScriptSupport.h"
#include "cocos/lua/LuaEngine.h"
#include "cocos/lua/LuaStack.h"
#include "game_engine_changes/Log.h"
#include "pendant/StickerPath.h"
#include "sticker_host/LuaFaceFilmFunctions.h"

namespace lumo {

namespace {

// The holder whose engine table was built last. Weak: the script's face-film functions must not
// keep a pendant's holder alive, nor reach one that is gone.
std::mutex gCurrentMutex;
std::weak_ptr<LumoEngineHolderImpl> gCurrent;

// The Lua stack of the installed script engine, or null when none is installed.
cocos2d::LuaStack* installedStack() {
    auto* engine = dynamic_cast<cocos2d::LuaEngine*>(cocos2d::ScriptEngineManager::getInstance()->getScriptEngine());
    return engine ? engine->getLuaStack() : nullptr;
}

// Tables built here are filled with raw sets: a script may give its own tables metatables, never
// these before it sees them, and raw access cannot raise an error outside a protected call.
void setNumber(lua_State* L, const char* key, double value) {
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

void pushTextureInfo(lua_State* L, const LuaTextureInfo& info) {
    lua_createtable(L, 0, 4);
    lua_pushstring(L, "available");
    lua_pushboolean(L, info.available);
    lua_rawset(L, -3);
    setNumber(L, "texID", info.texID);
    setNumber(L, "width", info.width);
    setNumber(L, "height", info.height);
}

void pushTextureParam(lua_State* L, const LuaTextureParam& param) {
    if (!param.isArray) {
        pushTextureInfo(L, param.textures[0]);
        return;
    }
    const int count = param.count < 0 ? 0 : (param.count > 2 ? 2 : param.count);
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        pushTextureInfo(L, param.textures[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

void pushFace(lua_State* L, const FaceRecord& face) {
    lua_createtable(L, 0, 6);
    setNumber(L, "xAngle", face.xAngle);
    setNumber(L, "yAngle", face.yAngle);
    setNumber(L, "zAngle", face.zAngle);
    setNumber(L, "width", face.width);
    setNumber(L, "height", face.height);
    const int points = face.points ? (face.pointCount > 0 ? face.pointCount : 0) : 0;
    lua_pushstring(L, "faceMesh");
    lua_createtable(L, points, 0);
    for (int i = 0; i < points; ++i) {
        const float* point = face.points + 3 * i;
        lua_createtable(L, 0, 3);
        setNumber(L, "x", point[0]);
        setNumber(L, "y", point[1]);
        setNumber(L, "z", point[2]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_rawset(L, -3);
}

void pushFaceEvent(lua_State* L, const FaceRecord* faces, int count) {
    lua_createtable(L, 0, 2);
    setNumber(L, "faceNum", count);
    lua_pushstring(L, "faces");
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        pushFace(L, faces[i]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_rawset(L, -3);
}

}  // namespace

LumoEngineHolderImpl::LumoEngineHolderImpl(int width, int height, std::string pendantPath, std::string commonPath)
    : mWidth(width), mHeight(height), mPendantPath(std::move(pendantPath)), mCommonPath(std::move(commonPath)) {}

// Never touches Lua: the last reference may drop on any thread. A registry reference still held
// here is given back by releaseLuaObject on the renderer's thread, or goes with its Lua state.
LumoEngineHolderImpl::~LumoEngineHolderImpl() = default;

std::shared_ptr<LumoEngineHolderImpl> LumoEngineHolderImpl::current() {
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    return gCurrent.lock();
}

int LumoEngineHolderImpl::createLuaObject() {
    cocos2d::LuaStack* stack = installedStack();
    if (!stack) {
        cocos2d::printError("cocos lumoEngine no Lua engine is installed, no engine table");
        return -1;
    }
    lua_State* L = stack->getLuaState();
    cocos2d::printInfo("lua stack size0:%d", lua_gettop(L));
    releaseLuaObject();
    stack->enter(cocos2d::ScriptLimits::Entry::Start, [&] { buildLuaObject(L); });
    return mTableRef;
}

void LumoEngineHolderImpl::buildLuaObject(lua_State* L) {
    lua_newtable(L);
    setNumber(L, "width", mWidth);
    setNumber(L, "height", mHeight);
    lua_pushstring(L, "face");
    lua_newtable(L);
    lua_rawset(L, -3);
    lua_pushstring(L, "faceFilm");
    pushFaceFilmFunctions(L, ScriptFilm::FaceFilm);
    lua_rawset(L, -3);
    lua_pushstring(L, "uvFaceFilm");
    pushFaceFilmFunctions(L, ScriptFilm::UVFaceFilm);
    lua_rawset(L, -3);
    for (const auto& param : mParams) {
        lua_pushlstring(L, param.first.data(), param.first.size());
        pushTextureParam(L, param.second);
        lua_rawset(L, -3);
    }
    mTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    mEngineGeneration = cocos2d::ScriptEngineManager::getEngineGeneration();
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    gCurrent = weak_from_this();
}

void LumoEngineHolderImpl::releaseLuaObject() {
    if (mTableRef < 0) return;
    cocos2d::LuaStack* stack = installedStack();
    if (stack && mEngineGeneration == cocos2d::ScriptEngineManager::getEngineGeneration())
        stack->enter(cocos2d::ScriptLimits::Entry::Call,
                     [&] { luaL_unref(stack->getLuaState(), LUA_REGISTRYINDEX, mTableRef); });
    mTableRef = -1;
}

void LumoEngineHolderImpl::onFaceLandmarks(const FaceRecord* faces, int count) {
    if (mTableRef < 0 || mEngineGeneration != cocos2d::ScriptEngineManager::getEngineGeneration()) return;
    cocos2d::LuaStack* stack = installedStack();
    if (!stack) return;
    // The event's tables are built inside the entry: the collector may run while they are.
    stack->enter(cocos2d::ScriptLimits::Entry::Call, [&] { callFaceHandler(stack, faces, count); });
}

void LumoEngineHolderImpl::callFaceHandler(cocos2d::LuaStack* stack, const FaceRecord* faces, int count) {
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, mTableRef);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_pushstring(L, "face");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_pushstring(L, "onFaceLandmarks");
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_replace(L, top + 1);  // only the handler stays above the old top
    lua_settop(L, top + 1);
    if (!faces) count = 0;
    count = count < 0 ? 0 : (count > kMaxScriptFaces ? kMaxScriptFaces : count);
    pushFaceEvent(L, faces, count);
    stack->executeFunction(1);
    lua_settop(L, top);
}

void LumoEngineHolderImpl::setParam(const std::string& name, LuaTextureParam value) { mParams.emplace(name, value); }

LuaTextureParam* LumoEngineHolderImpl::getParam(const std::string& name) {
    auto it = mParams.find(name);
    return it == mParams.end() ? nullptr : &it->second;
}

std::set<std::string> LumoEngineHolderImpl::getParamNames() {
    std::set<std::string> names;
    for (const auto& param : mParams) names.insert(param.first);
    return names;
}

bool LumoEngineHolderImpl::isFilmFileAllowed(const std::string& name, std::string* why) const {
    if (mPendantPath.empty()) {
        *why = "the sticker has no directory";
        return false;
    }
    if (name.empty()) {
        *why = "the name is empty";
        return false;
    }
    std::string resolved;
    return resolveInside(mPendantPath + "/res", name, {mPendantPath, mCommonPath}, &resolved, why);
}

}  // namespace lumo
