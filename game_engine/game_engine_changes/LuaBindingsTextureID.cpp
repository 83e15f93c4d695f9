#include "game_engine_changes/LuaBindingsTextureID.h"

#include "cocos/3d/BillBoard.h"
#include "cocos/lua/LuaBindingSupport.h"
#include "cocos/renderer/Texture2D.h"

using namespace cocos2d;
using namespace cocos2d::lua;

namespace {

// The three arguments after the class, as ints.
bool textureArguments(lua_State* L, int base, int values[3]) {
    for (int i = 0; i < 3; ++i)
        if (!luaval_to_int32(L, base + i, &values[i])) return false;
    return true;
}

// The adopted texture, autoreleased (the node made from it holds it); null for a size that is not
// positive. Format 1 is stored by GL as RGBA with unsigned bytes, as the effects engine's textures.
Texture2D* adoptedTexture(const int values[3]) {
    auto* texture = new Texture2D(values[0]);
    texture->autorelease();
    return texture->initWithTextureID(backend::PixelFormat::BGRA8888, values[0], values[1], values[2], true) ? texture
                                                                                                            : nullptr;
}

}  // namespace

int lua_cocos2dx_Sprite_createWithTextureID(lua_State* L) {
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    int values[3];
    if (argc != 3 || !textureArguments(L, base, values))
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d", lua_tostring(L, lua_upvalueindex(1)),
                          argc, 3);
    Texture2D* texture = adoptedTexture(values);
    object_to_luaval(L, "cc.Sprite", texture ? Sprite::createWithTexture(texture) : nullptr);
    return 1;
}

int lua_cocos2dx_3d_BillBoard_createWithTextureID(lua_State* L) {
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    if (argc != 3)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ",
                          lua_tostring(L, lua_upvalueindex(1)), argc, 3);
    int values[3];
    if (!textureArguments(L, base, values)) return invalidArguments(L);
    Texture2D* texture = adoptedTexture(values);
    object_to_luaval(L, "cc.BillBoard",
                     texture ? BillBoard::createWithTexture(texture, BillBoard::Mode::VIEW_PLANE_ORIENTED) : nullptr);
    return 1;
}
