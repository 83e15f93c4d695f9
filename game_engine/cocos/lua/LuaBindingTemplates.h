// Binding functions for the common shapes of engine methods: a setter of one value and a getter
// without arguments. Used only by the binding sources.
#pragma once

#include <type_traits>

#include "cocos/lua/LuaBindingSupport.h"

namespace cocos2d {
namespace lua {

// setter picks the overload by the type of its local value, so a setter with a new parameter type
// needs an overload here to compile.
inline bool toValue(lua_State* L, int lo, float* out) { return luaval_to_float(L, lo, out); }
inline bool toValue(lua_State* L, int lo, int* out) { return luaval_to_int32(L, lo, out); }
inline bool toValue(lua_State* L, int lo, bool* out) { return luaval_to_boolean(L, lo, out); }
inline bool toValue(lua_State* L, int lo, std::string* out) { return luaval_to_std_string(L, lo, out); }
inline bool toValue(lua_State* L, int lo, Color3B* out) { return luaval_to_color3b(L, lo, out); }
inline bool toValue(lua_State* L, int lo, uint8_t* out) {
    double value;
    // Only NaN differs from itself. It is refused here because it would pass both range tests
    // below and has no integer value; other numbers are clamped, 300 to 255 and -5 to 0.
    if (!luaval_to_number(L, lo, &value) || !(value == value)) return false;
    *out = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    return true;
}

inline void pushValue(lua_State* L, float value) { lua_pushnumber(L, value); }
inline void pushValue(lua_State* L, int value) { lua_pushnumber(L, value); }
inline void pushValue(lua_State* L, unsigned int value) { lua_pushnumber(L, value); }
inline void pushValue(lua_State* L, uint8_t value) { lua_pushnumber(L, value); }
// Needed as its own overload: as an int, false would reach Lua as 0, which counts as true there.
inline void pushValue(lua_State* L, bool value) { lua_pushboolean(L, value); }
inline void pushValue(lua_State* L, size_t value) { lua_pushnumber(L, static_cast<double>(value)); }
inline void pushValue(lua_State* L, const Vec2& value) { vec2_to_luaval(L, value); }
inline void pushValue(lua_State* L, const Size& value) { size_to_luaval(L, value); }
inline void pushValue(lua_State* L, const Rect& value) { rect_to_luaval(L, value); }
inline void pushValue(lua_State* L, const Color3B& value) { color3b_to_luaval(L, value); }
inline void pushValue(lua_State* L, const BlendFunc& value) { blendfunc_to_luaval(L, value); }

// self:method(value): exactly one argument; returns self.
template <typename T, typename V, void (T::*Method)(V)>
int setter(lua_State* L) {
    // Raises a Lua error instead of returning null, so self must be at index 1 before arguments
    // are counted.
    T* self = checkSelf<T>(L);
    // Self is not counted: node:setX(1, 2) has three stack values and reports 2.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    // V may be a const reference; decay gives a plain variable that toValue can fill.
    typename std::decay<V>::type value;
    if (!toValue(L, 2, &value)) return invalidArguments(L);
    (self->*Method)(value);
    return returnSelf(L);
}

// self:method(): no argument; returns the value.
template <typename T, typename R, R (T::*Method)() const>
int getter(lua_State* L) {
    T* self = checkSelf<T>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return wrongArgumentCount(L, argc, 0);
    // The method's return type selects the pushValue overload, and each overload pushes one value,
    // matching the count returned.
    pushValue(L, (self->*Method)());
    return 1;
}

}  // namespace lua
}  // namespace cocos2d
