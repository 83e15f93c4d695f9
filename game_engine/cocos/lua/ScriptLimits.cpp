/*
 * Stops a script that runs past its deadline and raises a Lua error when its C calls go too deep,
 * with the time and the stack use counted from the outermost enter(). hook() and check() find the
 * limits of a state through LuaStack::limitsOf. A missed deadline sets mStopped, which is never
 * cleared, while a stack overflow leaves the script free to go on once it has unwound.
 */
#include "cocos/lua/ScriptLimits.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "cocos/lua/LuaStack.h"

namespace cocos2d {

namespace {

std::atomic<long long> gStartBudgetMs{2000};
std::atomic<long long> gCallBudgetMs{500};

// The lowest address of the calling thread's stack (stacks grow down), 0 when it cannot be told.
uintptr_t stackLimitOfThisThread() {
    thread_local uintptr_t limit = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return uintptr_t{0};
        void* address = nullptr;
        size_t size = 0;
        const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0;
        pthread_attr_destroy(&attributes);
        return known ? reinterpret_cast<uintptr_t>(address) : uintptr_t{0};
    }();
    return limit;
}

}  // namespace

void ScriptLimits::setBudgets(std::chrono::milliseconds start, std::chrono::milliseconds call) {
    gStartBudgetMs = start.count();
    gCallBudgetMs = call.count();
}

std::chrono::milliseconds ScriptLimits::budget(Entry entry) {
    return std::chrono::milliseconds(entry == Entry::Start ? gStartBudgetMs.load() : gCallBudgetMs.load());
}

void ScriptLimits::install(lua_State* L) {
    mState = L;
    lua_sethook(L, hook, LUA_MASKCALL | LUA_MASKCOUNT, kCountInterval);
}

void ScriptLimits::enter(Entry entry) {
    // Only the first entry sets the deadline and the stack mark; a nested one would otherwise hand
    // the script fresh time.
    if (mDepth++ > 0) return;
    mDeadline = std::chrono::steady_clock::now() + budget(entry);
    const char here = 0;
    mEntryStack = reinterpret_cast<uintptr_t>(&here);
}

void ScriptLimits::leave() {
    if (mDepth > 0) --mDepth;
}

void ScriptLimits::check(lua_State* L) {
    ScriptLimits* limits = LuaStack::limitsOf(L);
    if (!limits) return;
    if (limits->mStopped) limits->raiseStopped(L);
    limits->checkDeadline(L);
    limits->checkCStack(L);
}

void ScriptLimits::hook(lua_State* L, lua_Debug* ar) {
    ScriptLimits* limits = LuaStack::limitsOf(L);
    if (!limits) return;
    if (limits->mStopped) limits->raiseStopped(L);
    // A call event is where the stack gets deeper, so depth is tested there and the clock is read
    // only on count events.
    if (ar->event == LUA_HOOKCOUNT)
        limits->checkDeadline(L);
    else
        limits->checkCStack(L);
}

void ScriptLimits::checkDeadline(lua_State* L) {
    if (mDepth == 0 || std::chrono::steady_clock::now() <= mDeadline) return;
    mStopped = true;
    // From now on every instruction raises: whatever the script catches, it gets no further.
    lua_sethook(mState, hook, LUA_MASKCALL | LUA_MASKCOUNT, 1);
    raiseStopped(L);
}

void ScriptLimits::checkCStack(lua_State* L) {
    // The lowest address the script's C calls may reach.
    uintptr_t floor = mDepth > 0 && mEntryStack > kCStackLimit ? mEntryStack - kCStackLimit : 0;
    if (const uintptr_t bottom = stackLimitOfThisThread()) floor = std::max(floor, bottom + kCStackReserve);
    if (floor == 0) return;
    const char here = 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
    const uintptr_t slack = kCStackReserve / 2;
    // The slack is 128 KiB. The first error comes just below floor; after it the limit is floor
    // minus 128 KiB, which leaves handlers room, and the normal limit returns once the stack
    // pointer is more than 128 KiB above floor.
    if (at > floor + slack) mOverflowing = false;
    if (at >= (mOverflowing ? floor - slack : floor)) return;
    mOverflowing = true;
    luaL_error(L, "C stack overflow");
}

void ScriptLimits::raiseStopped(lua_State* L) {
    luaL_error(L, "%s", kBudgetMessage);
    // luaL_error does not return, but it is declared as returning int.
    __builtin_unreachable();
}

}  // namespace cocos2d
