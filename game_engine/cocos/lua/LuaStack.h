// One Lua state (LuaJIT), opened as a sandbox (see LuaSandbox.h) with the engine's classes
// registered, and the calls the engine makes into it. Every call from C++ leaves the stack as
// high as it found it, less the function and arguments it was handed; a script error is logged
// (or handed to the script's "__G__TRACKBACK__") and never reaches the caller.
//
// Every entry of the engine into the state goes through enter(): a Lua error that no protected
// call catches (raised by the collector, say, during one of the engine's own pushes) is caught
// there and logged, and the script's time and C stack limits (ScriptLimits.h) run from the
// outermost entry. The state runs without the JIT, so that the limits' hook sees every
// instruction. Once a script ran past its budget the state is stopped: enter() runs nothing more.
//
// Chunks that begin with the sign are decrypted with the key before loading; every chunk is
// loaded as text, so precompiled bytecode is refused, also inside an encrypted chunk.
//
// Scripts may allocate up to kScriptMemoryLimit bytes; past it their allocations fail with a Lua
// memory error. Allocations the engine makes outside a script call always succeed, so that the
// engine's own pushes never meet an unprotected memory error.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <functional>
#include <string>

#include "cocos/lua/ScriptLimits.h"

namespace cocos2d {

class LuaStack {
public:
    static constexpr size_t kScriptMemoryLimit = 256u << 20;

    // A new stack, or null when no state can be made.
    static LuaStack* create();
    // The stack whose state (or a thread of it) `L` is; null for any other state.
    static LuaStack* fromState(lua_State* L);
    ~LuaStack();
    LuaStack(const LuaStack&) = delete;
    LuaStack& operator=(const LuaStack&) = delete;

    lua_State* getLuaState() const { return _state; }
    // The limits of the state `L` belongs to; null for a state no LuaStack made.
    static ScriptLimits* limitsOf(lua_State* L);

    // Runs `body`, which works on the state, as one entry of the engine into it (see above).
    // True when it ran through; false when the state is stopped (nothing runs) or a Lua error
    // escaped the body, which is then logged and the stack put back to its height at entry.
    bool enter(ScriptLimits::Entry entry, const std::function<void()>& body);
    // A script ran past its time budget: nothing runs in this state any more.
    bool isStopped() const { return _limits.stopped(); }

    // 0 when the chunk loaded and ran without error, 1 otherwise.
    int executeString(const char* codes);
    // The file found through FileUtils' search paths; 0 when it loaded and ran without error.
    int executeScriptFile(const char* filename);
    // Calls the global function of that name without arguments; 0 when it is missing, else as
    // executeFunction.
    int executeGlobalFunction(const char* functionName);
    // Calls the function below `numArgs` arguments on top of the stack and removes them all. The
    // call is protected; an error's message goes to "__G__TRACKBACK__" when that global is a
    // function, once the error has unwound (a handler run at the error's place would run inside
    // the limits' hook, where LuaJIT runs no hook, so no budget would hold in it). Returns the
    // function's first result as an int (a number, or 1 for true), 0 for anything else and on
    // error.
    int executeFunction(int numArgs);
    // The same for the function a handler id stands for (a registry reference).
    int executeFunctionByHandler(int handler, int numArgs);
    void removeScriptHandler(int handler);
    // Empties the stack.
    void clean() { lua_settop(_state, 0); }

    void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    void cleanupXXTEAKeyAndSign();

    // Loads a chunk (decrypting it when it carries the sign) as text. Returns 0 with the function
    // on the stack, or a Lua error status with the message on the stack.
    int luaLoadBuffer(lua_State* L, const char* chunk, size_t chunkSize, const char* chunkName);

private:
    LuaStack() = default;
    bool init();
    // The protected call behind executeFunction: true when the function ran without error.
    bool callFunction(int numArgs, int* result);
    // Hands the error message on top of the stack to the script's handler, or logs it; pops it.
    void reportError();
    static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize);

    lua_State* _state = nullptr;
    bool _xxteaEnabled = false;
    std::string _xxteaKey;
    std::string _xxteaSign;
    size_t _allocated = 0;
    // Protected calls in progress: while above zero, allocations are held to the limit.
    int _scriptDepth = 0;
    ScriptLimits _limits;
};

}  // namespace cocos2d
