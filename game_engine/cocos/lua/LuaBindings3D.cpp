// cc.BillBoard, the 3D module's class.
#include <typeinfo>

#include "cocos/3d/BillBoard.h"
#include "cocos/lua/LuaBindingTemplates.h"
#include "cocos/lua/LuaBindings.h"
#include "cocos/renderer/Texture2D.h"
#include "game_engine_changes/LuaBindingsTextureID.h"

using namespace cocos2d;
using namespace cocos2d::lua;

namespace {

bool modeArgument(lua_State* L, int lo, BillBoard::Mode* mode) {
    int value;
    if (!luaval_to_int32(L, lo, &value) || value < 0 || value > 1) return false;
    *mode = static_cast<BillBoard::Mode>(value);
    return true;
}

int BillBoard_new(lua_State* L) {
    const int argc = lua_gettop(L) - staticArgumentBase(L) + 1;
    if (argc != 0) return wrongArgumentCount(L, argc, 0);
    auto* billboard = new BillBoard();
    billboard->autorelease();
    object_to_luaval(L, "cc.BillBoard", billboard);
    return 1;
}

// create(), create(mode), create(filename) or create(filename, mode).
int BillBoard_create(lua_State* L) {
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    BillBoard::Mode mode = BillBoard::Mode::VIEW_POINT_ORIENTED;
    BillBoard* billboard = nullptr;
    if (argc == 0) {
        billboard = BillBoard::create(mode);
    } else if (argc == 1 && lua_type(L, base) == LUA_TNUMBER) {
        if (!modeArgument(L, base, &mode)) return invalidArguments(L);
        billboard = BillBoard::create(mode);
    } else if (argc == 1 || argc == 2) {
        std::string filename;
        if (!luaval_to_std_string(L, base, &filename) || (argc == 2 && !modeArgument(L, base + 1, &mode)))
            return invalidArguments(L);
        if (isScriptFilePathAllowed(filename)) billboard = BillBoard::create(filename, mode);
    } else {
        return wrongArgumentCount(L, argc, 2);
    }
    object_to_luaval(L, "cc.BillBoard", billboard);
    return 1;
}

// createWithTexture(texture[, mode]).
int BillBoard_createWithTexture(lua_State* L) {
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    if (argc < 1 || argc > 2) return wrongArgumentCount(L, argc, 2);
    Texture2D* texture = toObject<Texture2D>(L, base);
    BillBoard::Mode mode = BillBoard::Mode::VIEW_POINT_ORIENTED;
    if (!texture || (argc == 2 && !modeArgument(L, base + 1, &mode))) return invalidArguments(L);
    object_to_luaval(L, "cc.BillBoard", BillBoard::createWithTexture(texture, mode));
    return 1;
}

int BillBoard_getMode(lua_State* L) {
    BillBoard* self = checkSelf<BillBoard>(L);
    if (lua_gettop(L) != 1) return wrongArgumentCount(L, lua_gettop(L) - 1, 0);
    lua_pushnumber(L, static_cast<int>(self->getMode()));
    return 1;
}

int BillBoard_setMode(lua_State* L) {
    BillBoard* self = checkSelf<BillBoard>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    BillBoard::Mode mode;
    if (!modeArgument(L, 2, &mode)) return invalidArguments(L);
    self->setMode(mode);
    return returnSelf(L);
}

}  // namespace

int lua_register_cocos2dx_3d_BillBoard(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"new", BillBoard_new},
        {"create", BillBoard_create},
        {"createWithTexture", BillBoard_createWithTexture},
        {"createWithTextureID", lua_cocos2dx_3d_BillBoard_createWithTextureID},
        {"getMode", BillBoard_getMode},
        {"setMode", BillBoard_setMode},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.BillBoard", "cc.Sprite", functions, "lua_cocos2dx_3d_");
    registerTypeName(typeid(BillBoard).name(), "cc.BillBoard");
    return 0;
}

int register_all_cocos2dx_3d(lua_State* L) { return lua_register_cocos2dx_3d_BillBoard(L); }
