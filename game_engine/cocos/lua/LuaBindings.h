// The engine's Lua classes. register_all_cocos2dx is run by every new Lua stack: cc.Ref, cc.Node,
// cc.Scene, cc.Sprite, cc.Director, cc.Scheduler, cc.FileUtils, cc.TextureCache, cc.Texture2D,
// cc.GLView, cc.GLViewImpl and the built-in shader sources. The 3D classes (cc.BillBoard) are a
// module of their own, registered with the script modules (lua_module_register,
// game_engine_changes/LuaModuleRegister.h).
#pragma once

#include <lua.hpp>

int register_all_cocos2dx(lua_State* L);
int register_all_cocos2dx_3d(lua_State* L);

// Parts of register_all_cocos2dx, by source file.
int lua_register_cocos2dx_Node(lua_State* L);
int lua_register_cocos2dx_Scene(lua_State* L);
int lua_register_cocos2dx_Sprite(lua_State* L);
int lua_register_cocos2dx_GLViewImpl(lua_State* L);
int lua_register_cocos2dx_3d_BillBoard(lua_State* L);
