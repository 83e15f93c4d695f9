// What the Lua bindings are built from.
//
// Classes: each Lua class ("cc.Sprite") is a metatable registered under its name, with __index
// pointing at itself and its base class's metatable as its own metatable, so methods are looked
// up along the inheritance chain; it is also reachable from scripts as a field of its module
// table (cc.Sprite). Static functions are called on the class table (cc.Sprite:create()).
//
// Objects: an engine object is pushed as user data of its run-time class's Lua name (or the
// given class when its run-time class has none). The user data holds one reference: the object
// lives at least as long as Lua can reach it, and the collector releases it, never deletes it.
// Pushing an object Lua already holds gives back the same user data.
//
// Every binding function registered through registerClass carries its qualified name
// ("cc.Node:setRotation") and its function name ("lua_cocos2dx_Node_setRotation") for its error
// messages.
#pragma once

#include <lua.hpp>

#include <string>

#include "cocos/base/Ref.h"
#include "cocos/base/Types.h"

// Argument conversions: true when the value at `lo` converts; *outValue is untouched otherwise.
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* funcName = "");
bool luaval_to_number(lua_State* L, int lo, double* outValue, const char* funcName = "");
// Finite numbers only.
bool luaval_to_float(lua_State* L, int lo, float* outValue, const char* funcName = "");
// Booleans only.
bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char* funcName = "");
// Strings, and numbers as their text.
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char* funcName = "");
// Tables {x, y}, {width, height}, {x, y, width, height}, {r, g, b} (0..255, clamped).
bool luaval_to_vec2(lua_State* L, int lo, cocos2d::Vec2* outValue, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, cocos2d::Size* outValue, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, cocos2d::Rect* outValue, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, cocos2d::Color3B* outValue, const char* funcName = "");
// A table with any of "src", "dst", "operation" (ints) and "blendColorR", "blendColorG",
// "blendColorB", "blendColorA" (numbers): the keys present overwrite their fields, the others
// stay. False without a state or an output, or when the value is not a table.
bool luaval_to_blendfunc(lua_State* L, int lo, cocos2d::BlendFunc* outValue, const char* funcName = "");

void vec2_to_luaval(lua_State* L, const cocos2d::Vec2& value);
void size_to_luaval(lua_State* L, const cocos2d::Size& value);
void rect_to_luaval(lua_State* L, const cocos2d::Rect& value);
void color3b_to_luaval(lua_State* L, const cocos2d::Color3B& value);
void blendfunc_to_luaval(lua_State* L, const cocos2d::BlendFunc& value);

// Pushes `object` as user data of its class (`type` when its run-time class is not registered),
// or nil for null.
void object_to_luaval(lua_State* L, const char* type, cocos2d::Ref* object);

namespace cocos2d {
namespace lua {

// Registers (or extends) the class `luaName` with base `baseName` (null for none) and the
// functions of `functions` (ended by {nullptr, nullptr}). `functionPrefix` starts the function
// names of its error messages ("lua_cocos2dx_").
void registerClass(lua_State* L, const char* luaName, const char* baseName, const luaL_Reg* functions,
                   const char* functionPrefix = "lua_cocos2dx_");
// Objects whose run-time type has this name (typeid(T).name(), or a plain class name) are pushed
// as `luaName`.
void registerTypeName(const std::string& typeName, const std::string& luaName);
// Sets module.field (creating the module table) to the value on top of the stack, popping it.
void setModuleField(lua_State* L, const char* module, const char* field);

// The engine object of the user data at `index`; null for anything else or for user data whose
// reference was already given back.
Ref* toRef(lua_State* L, int index);
template <typename T>
T* toObject(lua_State* L, int index) {
    return dynamic_cast<T*>(toRef(L, index));
}
// True for user data of `luaName` or a class derived from it.
bool isUserType(lua_State* L, int index, const char* luaName);
// Pushes user data of `luaName` that stands for a process-wide object outside reference
// counting (FileUtils): it holds no reference and nothing is released when it is collected.
void pushSingleton(lua_State* L, const char* luaName);

// For functions registered through registerClass:
// self at index 1 as T, else a Lua error "invalid 'cobj' in function '<function name>'".
Ref* checkSelfRef(lua_State* L);
template <typename T>
T* checkSelf(lua_State* L) {
    T* self = dynamic_cast<T*>(checkSelfRef(L));
    if (!self) luaL_error(L, "invalid 'cobj' in function '%s'", lua_tostring(L, lua_upvalueindex(2)));
    return self;
}
// Index of the first argument of a static function: 2 when it was called on its class table
// (cc.Sprite:create()), 1 when called without one.
int staticArgumentBase(lua_State* L);
// Lua errors "<qualified name> has wrong number of arguments: <given>, was expecting <expected> \n"
// and "invalid arguments in function '<function name>'".
int wrongArgumentCount(lua_State* L, int given, int expected);
int invalidArguments(lua_State* L);
// Leaves only self on the stack and returns it, so calls chain.
int returnSelf(lua_State* L);

// A file name a script hands the engine: a relative path without "." or ".." components, or an
// absolute one of the same kind inside one of the current search paths. Anything else would let
// a sticker package reach files outside the package and the common directory.
bool isScriptFilePathAllowed(const std::string& path);

}  // namespace lua
}  // namespace cocos2d
