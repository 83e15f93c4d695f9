/*
 * Builds a Lua state on a counting allocator, loads chunks into it and runs them for the engine. A
 * chunk goes from executeString or executeScriptFile through luaLoadBuffer into callFunction,
 * which makes the protected call inside enter() and passes a failure to reportError. _scriptDepth
 * is raised around compiling and protected calls, and allocate() reads it to tell script memory
 * from the engine's own.
 */
#include "cocos/lua/LuaStack.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "cocos/lua/ChunkCipher.h"
#include "cocos/lua/LuaBindings.h"
#include "cocos/lua/LuaSandbox.h"
#include "cocos/platform/FileUtils.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {

const char* const kStackKey = "cc.luastack";
const char* const kTracebackName = "__G__TRACKBACK__";

// Thrown by the panic handler into the entry that made the unprotected call (LuaJIT would exit
// the process when the handler returns).
struct Panic {};

int unwindPanic(lua_State* L) {
    log("[LUA PANIC] %s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)");
    throw Panic();
}

// The volatile writes keep the compiler from dropping the zeroing as dead stores ahead of clear().
void wipe(std::string* text) {
    volatile char* bytes = text->empty() ? nullptr : &(*text)[0];
    for (size_t i = 0; i < text->size(); ++i) bytes[i] = 0;
    text->clear();
}

const char* errorText(lua_State* L) {
    return lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
}

}  // namespace

LuaStack* LuaStack::create() {
    auto* stack = new LuaStack();
    if (!stack->init()) {
        delete stack;
        return nullptr;
    }
    return stack;
}

LuaStack* LuaStack::fromState(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kStackKey);
    auto* stack = static_cast<LuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return stack;
}

void* LuaStack::allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* stack = static_cast<LuaStack*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        stack->_allocated -= old;
        return nullptr;
    }
    // Only growth is refused, so a script at the limit can still shrink its blocks. With 268435000
    // bytes counted, growing a block from 100 to 600 would make 268435500, 44 over the limit: null
    // is returned and the old block stays as it was.
    if (nsize > old && stack->_scriptDepth > 0 && stack->_allocated - old + nsize > kScriptMemoryLimit) return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (!block) return nullptr;
    stack->_allocated = stack->_allocated - old + nsize;
    return block;
}

ScriptLimits* LuaStack::limitsOf(lua_State* L) {
    void* owner = nullptr;
    // The allocator's address identifies a state made by init(). Neither the Lua stack nor the
    // registry is touched, which suits a call from the limits' hook.
    if (lua_getallocf(L, &owner) != allocate || !owner) return nullptr;
    return &static_cast<LuaStack*>(owner)->_limits;
}

bool LuaStack::init() {
    _state = lua_newstate(allocate, this);
    if (!_state) return false;
    lua_atpanic(_state, unwindPanic);
    lua_pushlightuserdata(_state, this);
    lua_setfield(_state, LUA_REGISTRYINDEX, kStackKey);
    openSandboxedLibraries(_state, this);
    register_all_cocos2dx(_state);
    lua_settop(_state, 0);
    _limits.install(_state);
    return true;
}

bool LuaStack::enter(ScriptLimits::Entry entry, const std::function<void()>& body) {
    if (_limits.stopped()) return false;
    const int top = lua_gettop(_state);
    _limits.enter(entry);
    bool ok = true;
    try {
        body();
    } catch (const std::exception& error) {
        log("[LUA ERROR] %s", error.what());
        ok = false;
    } catch (...) {
        // A Lua error that no protected call caught (LuaJIT hands those to C++ as exceptions), or
        // the panic handler's: the error value is on top.
        log("[LUA ERROR] %s", lua_gettop(_state) > top ? errorText(_state) : "(no message)");
        ok = false;
    }
    if (!ok) lua_settop(_state, top);
    _limits.leave();
    // A protected call inside the body can absorb the stop error, so the flag is tested again even
    // when the body returned normally.
    return ok && !_limits.stopped();
}

LuaStack::~LuaStack() {
    cleanupXXTEAKeyAndSign();
    // lua_close frees the blocks through allocate(), which still updates _allocated, so it has to
    // run while this object exists.
    if (_state) lua_close(_state);
}

void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) {
    // The old key goes first, so a call with a null pointer or a length of 0 switches decryption
    // off. An empty sign is never enabled, as it would match the start of every chunk.
    cleanupXXTEAKeyAndSign();
    if (!key || !sign || keyLen <= 0 || signLen <= 0) return;
    _xxteaKey.assign(key, static_cast<size_t>(keyLen));
    _xxteaSign.assign(sign, static_cast<size_t>(signLen));
    _xxteaEnabled = true;
}

void LuaStack::cleanupXXTEAKeyAndSign() {
    wipe(&_xxteaKey);
    _xxteaSign.clear();
    _xxteaEnabled = false;
}

int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, size_t chunkSize, const char* chunkName) {
    std::string decrypted;
    // With a 6-byte sign, a 106-byte chunk that starts with it passes 100 bytes on to
    // decryptChunk. A chunk shorter than the sign, or without it, is taken as it is.
    if (_xxteaEnabled && chunkSize >= _xxteaSign.size() &&
        std::memcmp(chunk, _xxteaSign.data(), _xxteaSign.size()) == 0) {
        if (!decryptChunk(chunk + _xxteaSign.size(), chunkSize - _xxteaSign.size(), _xxteaKey, &decrypted)) {
            lua_pushfstring(L, "%s: the encrypted chunk does not decrypt with this key", chunkName);
            // Not LUA_ERRFILE, which require would report as a module that was not found.
            return LUA_ERRSYNTAX;
        }
        chunk = decrypted.data();
        chunkSize = decrypted.size();
    }
    // A UTF-8 byte order mark is not Lua.
    if (chunkSize >= 3 && std::memcmp(chunk, "\xEF\xBB\xBF", 3) == 0) {
        chunk += 3;
        chunkSize -= 3;
    }
    // Tested after decryption and after the byte order mark is cut off, so neither can hide the
    // signature byte. An empty chunk passes and loads as a function that does nothing.
    if (chunkSize > 0 && chunk[0] == LUA_SIGNATURE[0]) {
        lua_pushfstring(L, "%s: precompiled chunks are not loaded", chunkName);
        return LUA_ERRSYNTAX;
    }
    // Compiling counts as script work, so a huge source fails with a memory status instead of
    // growing without bound.
    ++_scriptDepth;
    const int status = luaL_loadbufferx(L, chunk, chunkSize, chunkName, "t");
    --_scriptDepth;
    return status;
}

bool LuaStack::callFunction(int numArgs, int* result) {
    lua_State* L = _state;
    const int top = lua_gettop(L);
    // With 5 values on the stack and numArgs 2, the function is at 3, its arguments at 4 and 5,
    // and the height left behind is 2.
    const int functionIndex = top - numArgs;
    if (numArgs < 0 || functionIndex < 1 || !lua_isfunction(L, functionIndex)) {
        log("[LUA ERROR] value at stack [%d] is not function", -(numArgs + 1));
        lua_settop(L, numArgs < 0 ? top : (functionIndex > 1 ? functionIndex - 1 : 0));
        return false;
    }
    const int base = functionIndex - 1;  // the height to leave behind
    bool ok = false;
    enter(ScriptLimits::Entry::Call, [&] {
        ++_scriptDepth;
        const int error = lua_pcall(L, numArgs, 1, 0);
        --_scriptDepth;
        if (error != 0) {
            reportError();
            return;
        }
        ok = true;
        // lua_isnumber also accepts numeric strings, so "12" gives 12. A function without results
        // leaves nil here, hence 0.
        if (result)
            *result = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1))
                                          : lua_isboolean(L, -1) ? lua_toboolean(L, -1) : 0;
    });
    // Also drops the function and its arguments when enter() refused to run the body.
    lua_settop(L, base);
    return ok;
}

void LuaStack::reportError() {
    lua_State* L = _state;
    lua_pushstring(L, kTracebackName);
    lua_rawget(L, LUA_GLOBALSINDEX);  // raw: a script's metatable on _G must not run here
    // A stopped script's handler would not get past its first instruction.
    if (!lua_isfunction(L, -1) || _limits.stopped()) {
        lua_pop(L, 1);
        log("[LUA ERROR] %s", errorText(L));
        lua_pop(L, 1);
        return;
    }
    // The script's handler reports what it was given; when it fails, both messages are logged.
    lua_pushvalue(L, -2);
    // The handler runs within the entry that failed, on what is left of its time budget, and under
    // the script memory limit.
    ++_scriptDepth;
    const int error = lua_pcall(L, 1, 0, 0);
    --_scriptDepth;
    if (error != 0) {
        log("[LUA ERROR] %s", lua_isstring(L, -2) ? lua_tostring(L, -2) : "(error object is not a string)");
        log("[LUA ERROR] in __G__TRACKBACK__: %s", errorText(L));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

int LuaStack::executeFunction(int numArgs) {
    int result = 0;
    return callFunction(numArgs, &result) ? result : 0;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
    lua_State* L = _state;
    lua_rawgeti(L, LUA_REGISTRYINDEX, handler);  // raw, from an array part: nothing is allocated
    if (!lua_isfunction(L, -1)) {
        log("[LUA ERROR] function refid '%d' does not reference a Lua function", handler);
        lua_pop(L, 1 + numArgs);
        return 0;
    }
    lua_insert(L, -(numArgs + 1));
    return executeFunction(numArgs);
}

void LuaStack::removeScriptHandler(int handler) {
    // In a stopped state nothing runs, and the reference stays until the state is closed.
    enter(ScriptLimits::Entry::Call, [&] { luaL_unref(_state, LUA_REGISTRYINDEX, handler); });
}

int LuaStack::executeString(const char* codes) {
    if (!codes) return 1;
    bool ok = false;
    // One entry spans loading and running, so both share a deadline; the enter() inside
    // callFunction only nests.
    enter(ScriptLimits::Entry::Call, [&] {
        if (luaLoadBuffer(_state, codes, std::strlen(codes), codes) != 0) {
            log("[LUA ERROR] %s", errorText(_state));
            lua_pop(_state, 1);
            return;
        }
        ok = callFunction(0, nullptr);
    });
    return ok ? 0 : 1;
}

int LuaStack::executeScriptFile(const char* filename) {
    if (!filename) return 1;
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils->fullPathForFilename(filename);
    if (fullPath.empty()) {
        log("[LUA ERROR] can not find script file %s", filename);
        return 1;
    }
    // Read before enter(), so file access does not use up the script's time.
    const std::vector<uint8_t> data = fileUtils->getDataFromFile(fullPath);
    const std::string chunkName = std::string("@") + filename;
    bool ok = false;
    enter(ScriptLimits::Entry::Call, [&] {
        if (luaLoadBuffer(_state, reinterpret_cast<const char*>(data.data()), data.size(), chunkName.c_str()) != 0) {
            log("[LUA ERROR] %s", errorText(_state));
            lua_pop(_state, 1);
            return;
        }
        ok = callFunction(0, nullptr);
    });
    return ok ? 0 : 1;
}

int LuaStack::executeGlobalFunction(const char* functionName) {
    int result = 0;
    enter(ScriptLimits::Entry::Call, [&] {
        lua_pushstring(_state, functionName);
        // Raw, so a missing name does not call an __index of the script's.
        lua_rawget(_state, LUA_GLOBALSINDEX);
        if (!lua_isfunction(_state, -1)) {
            lua_pop(_state, 1);
            return;
        }
        result = executeFunction(0);
    });
    return result;
}

}  // namespace cocos2d
