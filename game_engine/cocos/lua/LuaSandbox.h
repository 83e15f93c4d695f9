// The libraries a sticker script gets. Sticker packages are outside input, so the state is a
// sandbox:
// - base (with coroutine, without newproxy), table, string (without string.dump), math, bit, and
//   os with only time, clock and date; no io, debug, ffi, jit or package library, no C modules,
//   and the JIT off; no script can give anything a finalizer (ScriptLimits.h says why);
// - xpcall runs its handler after the error has unwound; tostring calls "__tostring" as a C call;
// - load, loadstring, loadfile, dofile and require load text chunks only (after decryption too:
//   no bytecode), and files only by names inside the search paths (no "..", no absolute paths
//   outside them); require finds "a.b" as "a/b.lua" through the search paths, and package.loaded
//   holds the loaded modules;
// - print goes to the game engine's log.
#pragma once

#include <lua.hpp>

namespace cocos2d {

class LuaStack;

void openSandboxedLibraries(lua_State* L, LuaStack* stack);

}  // namespace cocos2d
