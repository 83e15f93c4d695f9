/*
 * Holds the build setting's text XORed with a mask computed at compile time and undoes it on
 * request; XOR with the same byte twice restores the text, so both directions must use the same
 * maskAt.
 */
#include "game_engine_changes/LuaChunkKey.h"

#ifndef LUMO_LUA_CHUNK_KEY
#error "LUMO_LUA_CHUNK_KEY is a build setting (game_engine/CMakeLists.txt)"
#endif

namespace cocos2d {

namespace {

static_assert(sizeof(LUMO_LUA_CHUNK_KEY) - 1 == kLuaChunkKeyLength, "the chunk key has six characters");

// The cast keeps the low eight bits: index 2 gives 167 + 106 = 273, stored as 17.
constexpr unsigned char maskAt(int index) { return static_cast<unsigned char>(0xA7u + 53u * index); }

struct HeldKey {
    unsigned char bytes[kLuaChunkKeyLength];
};

constexpr HeldKey holdKey(const char (&text)[kLuaChunkKeyLength + 1]) {
    HeldKey held{};
    for (int i = 0; i < kLuaChunkKeyLength; ++i)
        held.bytes[i] = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ maskAt(i));
    return held;
}

constexpr HeldKey kHeldKey = holdKey(LUMO_LUA_CHUNK_KEY);

}  // namespace

std::string luaChunkKey() {
    std::string key(kLuaChunkKeyLength, '\0');
    for (int i = 0; i < kLuaChunkKeyLength; ++i) key[i] = static_cast<char>(kHeldKey.bytes[i] ^ maskAt(i));
    return key;
}

}  // namespace cocos2d
