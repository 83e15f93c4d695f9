#include "sticker_host/LuaFaceFilmFunctions.h"

#include <memory>
#include <string>
#include <vector>

#include "cocos/lua/LuaBindingSupport.h"
#include "game_engine_changes/Log.h"
#include "pendant/FaceFilmFilterRef.h"
#include "sticker_host/LumoEngineHolderImpl.h"

namespace lumo {

namespace {

// The film the function's upvalue names, on the current holder; null (with the message) when
// there is none.
std::shared_ptr<FaceFilmFilterRef> currentFilm(lua_State* L) {
    const auto film = static_cast<ScriptFilm>(lua_tointeger(L, lua_upvalueindex(1)));
    std::shared_ptr<LumoEngineHolderImpl> holder = LumoEngineHolderImpl::current();
    std::shared_ptr<FaceFilmFilterRef> handle;
    if (holder) handle = film == ScriptFilm::FaceFilm ? holder->getFaceFilm() : holder->getUVFaceFilm();
    if (!handle) cocos2d::printError("cocos lumoEngine impl obj is null");
    return handle;
}

bool hasArguments(lua_State* L, const char* function, int expected) {
    const int given = lua_gettop(L);
    if (given == expected) return true;
    cocos2d::printError("cocos lumoEngine %s has wrong number of arguments: %d, was expecting %d \n", function, given,
                        expected);
    return false;
}

int load_int(lua_State* L, int position) {
    int value = 0;
    if (luaval_to_int32(L, position, &value)) return value;
    cocos2d::printError("cocos lumoEngine load_int is not int at %d", position);
    return -1;
}

// Elements 1..n while they are strings; the first that is not ends the list.
std::vector<std::string> load_string_list(lua_State* L, int position) {
    std::vector<std::string> names;
    if (!lua_istable(L, position)) {
        cocos2d::printError("cocos lumoEngine load_string_list is not a table at %d", position);
        return names;
    }
    const int length = static_cast<int>(lua_objlen(L, position));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, position, i);
        const bool isString = lua_type(L, -1) == LUA_TSTRING;
        if (isString) {
            size_t size = 0;
            const char* text = lua_tolstring(L, -1, &size);
            names.emplace_back(text, size);
        }
        lua_pop(L, 1);
        if (!isString) {
            cocos2d::printError("cocos lumoEngine load_string_list is not string at %d", i - 1);
            break;
        }
    }
    return names;
}

int succeeded(lua_State* L) {
    lua_pushboolean(L, 1);
    return 1;
}

int setTargets(lua_State* L) {
    std::shared_ptr<FaceFilmFilterRef> film = currentFilm(L);
    if (!film || !hasArguments(L, "setTargets", 3)) return 0;
    const int filmId = load_int(L, 1);
    const std::vector<std::string> names = load_string_list(L, 2);
    const int fps = load_int(L, 3);
    std::shared_ptr<LumoEngineHolderImpl> holder = LumoEngineHolderImpl::current();
    for (const std::string& name : names) {
        std::string why;
        if (!holder || !holder->isFilmFileAllowed(name, &why)) {
            cocos2d::printError("cocos lumoEngine setTargets refused file name %s: %s", name.c_str(), why.c_str());
            return 0;
        }
    }
    film->setTargets(filmId, names, fps);
    return succeeded(L);
}

int setBlendType(lua_State* L) {
    std::shared_ptr<FaceFilmFilterRef> film = currentFilm(L);
    if (!film || !hasArguments(L, "setBlendType", 2)) return 0;
    const int filmId = load_int(L, 1);
    film->setBlendType(filmId, load_int(L, 2));
    return succeeded(L);
}

int start(lua_State* L) {
    std::shared_ptr<FaceFilmFilterRef> film = currentFilm(L);
    if (!film || !hasArguments(L, "start", 3)) return 0;
    const int first = load_int(L, 1);
    const int filmId = load_int(L, 2);
    film->start(first, filmId, load_int(L, 3));
    return succeeded(L);
}

int stop(lua_State* L) {
    std::shared_ptr<FaceFilmFilterRef> film = currentFilm(L);
    if (!film || !hasArguments(L, "stop", 2)) return 0;
    const int first = load_int(L, 1);
    film->stop(first, load_int(L, 2));
    return succeeded(L);
}

}  // namespace

void pushFaceFilmFunctions(lua_State* L, ScriptFilm film) {
    static const luaL_Reg kFunctions[] = {
        {"setTargets", setTargets}, {"setBlendType", setBlendType}, {"start", start}, {"stop", stop}};
    lua_createtable(L, 0, 4);
    for (const luaL_Reg& function : kFunctions) {
        lua_pushstring(L, function.name);
        lua_pushinteger(L, static_cast<lua_Integer>(film));
        lua_pushcclosure(L, function.func, 1);
        lua_rawset(L, -3);
    }
}

}  // namespace lumo
