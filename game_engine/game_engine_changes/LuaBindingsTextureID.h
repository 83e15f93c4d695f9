// cc.Sprite:createWithTextureID and cc.BillBoard:createWithTextureID(textureId, width, height): a
// sprite or a view-plane billboard over a GL texture the effects engine made (the "media",
// "segment" and "faceSegment" textures of the engine table), adopted as Texture2D(textureId). Each
// pushes the new node, or nil. Registered with the other functions of their classes.
#pragma once

#include <lua.hpp>

int lua_cocos2dx_Sprite_createWithTextureID(lua_State* L);
int lua_cocos2dx_3d_BillBoard_createWithTextureID(lua_State* L);
