#include "cocos/lua/LuaSandbox.h"

#include <string>

#include "cocos/lua/LuaBindingSupport.h"
#include "cocos/lua/LuaStack.h"
#include "cocos/lua/ScriptLimits.h"
#include "cocos/platform/FileUtils.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {

// Marks a module whose chunk is running, to catch require loops.
const char kLoadingSentinel = 0;

LuaStack* stackOf(lua_State* L) { return static_cast<LuaStack*>(lua_touserdata(L, lua_upvalueindex(1))); }

void openLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void setGlobalNil(lua_State* L, const char* name) {
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

// Loads the file found for `name` through the search paths. Returns 0 with the function on the
// stack, or non-zero with a message.
int loadScriptFile(lua_State* L, LuaStack* stack, const std::string& name) {
    if (!lua::isScriptFilePathAllowed(name)) {
        lua_pushfstring(L, "cannot open %s: not a file name inside the package", name.c_str());
        return LUA_ERRFILE;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils->fullPathForFilename(name);
    if (fullPath.empty()) {
        lua_pushfstring(L, "cannot open %s: not found in the search paths", name.c_str());
        return LUA_ERRFILE;
    }
    const std::string data = fileUtils->getStringFromFile(fullPath);
    return stack->luaLoadBuffer(L, data.data(), data.size(), ("@" + name).c_str());
}

// The file of module "a.b": "a/b.lua"; empty for a name that is not a plain module path.
std::string moduleFileName(std::string name) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0) name.resize(name.size() - 4);
    if (name.empty()) return std::string();
    bool segmentStart = true;
    for (char& c : name) {
        const bool separator = c == '.' || c == '/';
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (separator) {
            if (segmentStart) return std::string();  // empty segment: "..", a leading or doubled separator
            c = '/';
            segmentStart = true;
        } else if (plain) {
            segmentStart = false;
        } else {
            return std::string();
        }
    }
    return segmentStart ? std::string() : name + ".lua";
}

// Returns the results of a load: the function, or nil and the message.
int loadResult(lua_State* L, int status) {
    if (status == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int sandboxLoadstring(lua_State* L) {
    size_t length = 0;
    const char* chunk = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, chunk);
    return loadResult(L, stackOf(L)->luaLoadBuffer(L, chunk, length, chunkName));
}

// load(string or reader function[, chunk name]): text only, whatever mode is asked for.
int sandboxLoad(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) return sandboxLoadstring(L);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    std::string chunk;
    for (;;) {
        // A reader that is a C function runs no Lua instruction the limits' hook could see.
        ScriptLimits::check(L);
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        size_t length = 0;
        const char* piece = lua_tolstring(L, -1, &length);
        if (length == 0) {
            lua_pop(L, 1);
            break;
        }
        if (chunk.size() + length > FileUtils::kMaxFileSize) return luaL_error(L, "chunk too large");
        chunk.append(piece, length);
        lua_pop(L, 1);
    }
    return loadResult(L, stackOf(L)->luaLoadBuffer(L, chunk.data(), chunk.size(), chunkName));
}

int sandboxLoadfile(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    return loadResult(L, loadScriptFile(L, stackOf(L), name));
}

int sandboxDofile(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (loadScriptFile(L, stackOf(L), name) != 0) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int sandboxRequire(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");  // 2
    lua_getfield(L, 2, name.c_str());
    if (lua_toboolean(L, -1)) {
        if (lua_touserdata(L, -1) == &kLoadingSentinel)
            return luaL_error(L, "loop or previous error loading module '%s'", name.c_str());
        return 1;
    }
    lua_pop(L, 1);
    const std::string fileName = moduleFileName(name);
    if (fileName.empty()) return luaL_error(L, "module '%s' not found: not a module name", name.c_str());
    const int status = loadScriptFile(L, stackOf(L), fileName);
    if (status == LUA_ERRFILE) return luaL_error(L, "module '%s' not found:\n\t%s", name.c_str(), lua_tostring(L, -1));
    if (status != 0) return luaL_error(L, "error loading module '%s':\n\t%s", name.c_str(), lua_tostring(L, -1));
    lua_pushlightuserdata(L, const_cast<char*>(&kLoadingSentinel));
    lua_setfield(L, 2, name.c_str());
    lua_pushstring(L, name.c_str());
    lua_call(L, 1, 1);
    if (!lua_isnil(L, -1)) lua_setfield(L, 2, name.c_str());
    lua_getfield(L, 2, name.c_str());
    if (lua_touserdata(L, -1) == &kLoadingSentinel) {
        lua_pushboolean(L, 1);
        lua_pushvalue(L, -1);
        lua_setfield(L, 2, name.c_str());
    }
    return 1;
}

// tostring calling "__tostring" as a C call: LuaJIT's own tail-calls it, so a "__tostring" that
// is tostring itself would loop inside the interpreter where no hook runs.
int sandboxTostring(lua_State* L) {
    luaL_checkany(L, 1);
    ScriptLimits::check(L);
    if (luaL_callmeta(L, 1, "__tostring")) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));  // LuaJIT's own, for a value without "__tostring"
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// xpcall whose handler runs once the error has unwound, not at the place of the error: there,
// for an error the limits' hook raised, LuaJIT would run the handler inside the hook, where it
// runs no hook, and the budget would not hold in the handler. (Scripts have no debug library, so
// no handler could look at that place anyway.)
int sandboxXpcall(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_checkany(L, 2);
    lua_pushvalue(L, 1);
    for (int i = 3; i <= n; ++i) lua_pushvalue(L, i);
    if (lua_pcall(L, n - 2, LUA_MULTRET, 0) == 0) {
        lua_pushboolean(L, 1);
        lua_insert(L, n + 1);
        return lua_gettop(L) - n;
    }
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushliteral(L, "error in error handling");
    }
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

int sandboxPrint(lua_State* L) {
    std::string line;
    const int n = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* text = lua_tostring(L, -1);
        if (!text) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) line += '\t';
        line += text;
        lua_pop(L, 1);
    }
    log("[LUA-print] %s", line.c_str());
    return 0;
}

void keepOnly(lua_State* L, const char* library, std::initializer_list<const char*> names) {
    lua_getfield(L, LUA_GLOBALSINDEX, library);
    lua_createtable(L, 0, static_cast<int>(names.size()));
    for (const char* name : names) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, library);
    lua_pop(L, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, library);
    lua_pop(L, 1);
}

void setStackFunction(lua_State* L, LuaStack* stack, const char* name, lua_CFunction function) {
    lua_pushlightuserdata(L, stack);
    lua_pushcclosure(L, function, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

}  // namespace

void openSandboxedLibraries(lua_State* L, LuaStack* stack) {
    openLibrary(L, luaopen_base, "");
    openLibrary(L, luaopen_table, LUA_TABLIBNAME);
    openLibrary(L, luaopen_string, LUA_STRLIBNAME);
    openLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    openLibrary(L, luaopen_bit, LUA_BITLIBNAME);
    openLibrary(L, luaopen_os, LUA_OSLIBNAME);
    // The jit library is never opened: opening it is what turns the compiler on, and compiled
    // code runs without the hook that holds scripts to their limits (ScriptLimits.h). Nothing of
    // it (jit, jit.opt, jit.util) exists in the state. newproxy would give a userdata a finalizer
    // of the script's, which LuaJIT runs without hooks.
    setGlobalNil(L, "newproxy");

    keepOnly(L, LUA_OSLIBNAME, {"time", "clock", "date"});
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);

    setStackFunction(L, stack, "load", sandboxLoad);
    setStackFunction(L, stack, "loadstring", sandboxLoadstring);
    setStackFunction(L, stack, "loadfile", sandboxLoadfile);
    setStackFunction(L, stack, "dofile", sandboxDofile);
    setStackFunction(L, stack, "require", sandboxRequire);
    lua_pushcfunction(L, sandboxPrint);
    lua_setfield(L, LUA_GLOBALSINDEX, "print");
    lua_pushcfunction(L, sandboxXpcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    lua_pushcclosure(L, sandboxTostring, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "tostring");

    lua_createtable(L, 0, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_setfield(L, -2, "loaded");
    lua_setfield(L, LUA_GLOBALSINDEX, "package");
}

}  // namespace cocos2d
