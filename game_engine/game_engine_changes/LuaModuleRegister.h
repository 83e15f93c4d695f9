// The script modules the sticker host registers on its Lua state once at launch, after the
// engine's own classes (register_all_cocos2dx, run by every new stack). In order: cc.VideoPlayer
// in module "cc", then the 3D classes (register_all_cocos2dx_3d: cc.BillBoard). This engine has no
// 3D particle, audio or 3D physics classes, so the modules that would carry them are not there.
#pragma once

#include <lua.hpp>

int lua_module_register(lua_State* L);

// cc.VideoPlayer, base class cc.Sprite (game_engine_changes/VideoPlayer.h). Objects collected by
// Lua are released, never deleted: a scene may still hold them.
int lua_register_cocos2dx_VideoPlayer(lua_State* L);
