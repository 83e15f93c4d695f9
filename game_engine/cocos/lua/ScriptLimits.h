// What keeps a script from taking its thread down with it: the time one entry of the engine into
// the script may take, and the C stack the script may use.
//
// Time: the engine enters a script for a launch or a sticker's start (the start budget) and for a
// frame, an event, a stop or a destroy (the call budget). The deadline runs from the outermost
// entry. A script still running past it is stopped: the Lua error kBudgetMessage is raised, and
// from then on every instruction and every call raises it again (a script's own pcall cannot keep
// it going) and the stack takes no further entries: the state is stopped for good.
//
// C stack: recursion through C functions (string.gsub calling back into Lua, coroutines resuming
// coroutines, metamethods called from C) raises the Lua error "C stack overflow" once it has
// used kCStackLimit bytes below the outermost entry, or sooner when fewer than kCStackReserve
// bytes of the thread's stack would be left. (Lua calls Lua without the C stack, so only such
// recursion meets the limit; a small limit also keeps the unwinding of the error short.) The
// error's handlers may then use half the reserve more before it is raised again.
//
// Both are checked in a hook (every call, and every kCountInterval instructions) that LuaJIT runs
// only for interpreted code: states with limits must keep the JIT off. C functions of the sandbox
// that loop without running Lua code call check(). LuaJIT runs no hook inside a finalizer (__gc)
// either, so scripts get no way to make one (see LuaSandbox.h and LuaBindingSupport.h).
#pragma once

#include <lua.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace cocos2d {

class ScriptLimits {
public:
    enum class Entry { Start, Call };

    static constexpr const char* kBudgetMessage = "the script ran past its time budget and was stopped";
    static constexpr size_t kCStackLimit = 1u << 20;
    static constexpr size_t kCStackReserve = 256u << 10;
    static constexpr int kCountInterval = 1000;

    // The budgets of every state in the process (2 s to start, 500 ms for each other entry, unless
    // set): tests shorten them.
    static void setBudgets(std::chrono::milliseconds start, std::chrono::milliseconds call);
    static std::chrono::milliseconds budget(Entry entry);

    // Installs the hook on `L`, a state of a LuaStack (the hook finds these limits through it).
    void install(lua_State* L);

    // Entries nest; the outermost one starts the deadline.
    void enter(Entry entry);
    void leave();
    bool stopped() const { return mStopped; }

    // Raises the Lua error of a stopped script, a missed deadline or a C stack overflow, as the
    // hook does; returns when none applies.
    static void check(lua_State* L);

private:
    static void hook(lua_State* L, lua_Debug* ar);
    void checkDeadline(lua_State* L);
    void checkCStack(lua_State* L);
    [[noreturn]] void raiseStopped(lua_State* L);

    lua_State* mState = nullptr;
    int mDepth = 0;
    std::chrono::steady_clock::time_point mDeadline;
    uintptr_t mEntryStack = 0;  // the stack pointer at the outermost entry
    bool mStopped = false;
    bool mOverflowing = false;
};

}  // namespace cocos2d
