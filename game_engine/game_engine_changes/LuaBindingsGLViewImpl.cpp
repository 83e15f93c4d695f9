// cc.GLViewImpl: the view-less view's three ways of being made.
#include <typeinfo>

#include "cocos/lua/LuaBindingTemplates.h"
#include "cocos/lua/LuaBindings.h"
#include "game_engine_changes/GLViewImpl.h"

using namespace cocos2d;
using namespace cocos2d::lua;

namespace {

// create(name) and createWithFullScreen(name).
template <GLViewImpl* (*Create)(const std::string&)>
int GLViewImpl_createNamed(lua_State* L) {
    // The stack index of the first real argument. With base 2 and one argument the top is 2, and
    // the count is 2 - 2 + 1 = 1.
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    std::string name;
    if (!luaval_to_std_string(L, base, &name)) return invalidArguments(L);
    // Create is a template argument, so each factory gets its own plain C function and needs no
    // upvalue to tell them apart.
    object_to_luaval(L, "cc.GLViewImpl", Create(name));
    return 1;
}

// createWithRect(name, rect[, frameZoomFactor])
int GLViewImpl_createWithRect(lua_State* L) {
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    if (argc != 2 && argc != 3) return wrongArgumentCount(L, argc, 2);
    std::string name;
    Rect rect;
    // Kept when the script leaves the third argument out, since the conversion below runs only for
    // a count of 3.
    float zoom = 1.0f;
    if (!luaval_to_std_string(L, base, &name) || !luaval_to_rect(L, base + 1, &rect) ||
        (argc == 3 && !luaval_to_float(L, base + 2, &zoom)))
        return invalidArguments(L);
    object_to_luaval(L, "cc.GLViewImpl", GLViewImpl::createWithRect(name, rect, zoom));
    return 1;
}

}  // namespace

// Names cc.GLView as the base class and ties the C++ runtime type name to the same Lua name that
// the functions above push. The three spellings of "cc.GLViewImpl" must stay equal.
int lua_register_cocos2dx_GLViewImpl(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"create", GLViewImpl_createNamed<&GLViewImpl::create>},
        {"createWithRect", GLViewImpl_createWithRect},
        {"createWithFullScreen", GLViewImpl_createNamed<&GLViewImpl::createWithFullScreen>},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.GLViewImpl", "cc.GLView", functions);
    registerTypeName(typeid(GLViewImpl).name(), "cc.GLViewImpl");
    return 0;
}
