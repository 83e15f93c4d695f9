// The key and sign of encrypted sticker scripts. The key is a build setting
// (LUMO_LUA_CHUNK_KEY, six ASCII characters; packages must be encrypted with the same key, see
// tools/lua_chunk_encrypt). Never log it. It only hides scripts from a casual look: the key ships
// inside the library.
#pragma once

#include <string>

namespace cocos2d {

constexpr const char* kLuaChunkSign = "XXTEA";
constexpr int kLuaChunkSignLength = 5;
constexpr int kLuaChunkKeyLength = 6;

// The key; it is held masked in the binary and only assembled here.
std::string luaChunkKey();

}  // namespace cocos2d
