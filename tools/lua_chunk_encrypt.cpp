// Encrypts a Lua script for a sticker package: writes the sign "XXTEA" followed by the script
// encrypted with the chunk key, which the sticker host decrypts when it loads the chunk.
//
//     lua_chunk_encrypt [--key KEY] INPUT.lua OUTPUT.lua
//
// Without --key the build's key (LUMO_LUA_CHUNK_KEY) is used. Precompiled chunks are refused:
// the engine loads text only. This is obfuscation, not protection.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "cocos/lua/ChunkCipher.h"
#include "game_engine_changes/LuaChunkKey.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: lua_chunk_encrypt [--key KEY] INPUT OUTPUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string key = cocos2d::luaChunkKey();
    int arg = 1;
    if (argc > arg && std::strcmp(argv[arg], "--key") == 0) {
        if (argc <= arg + 1) return usage();
        key = argv[arg + 1];
        arg += 2;
    }
    if (argc - arg != 2) return usage();
    if (key.size() != static_cast<size_t>(cocos2d::kLuaChunkKeyLength)) {
        std::fprintf(stderr, "lua_chunk_encrypt: the key has %d characters\n", cocos2d::kLuaChunkKeyLength);
        return 2;
    }
    std::ifstream in(argv[arg], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lua_chunk_encrypt: cannot read %s\n", argv[arg]);
        return 1;
    }
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!script.empty() && script[0] == '\x1b') {
        std::fprintf(stderr, "lua_chunk_encrypt: %s is precompiled; the engine loads text chunks only\n", argv[arg]);
        return 1;
    }
    std::ofstream out(argv[arg + 1], std::ios::binary);
    const std::string encrypted = cocos2d::kLuaChunkSign + cocos2d::encryptChunk(script, key);
    out.write(encrypted.data(), static_cast<std::streamsize>(encrypted.size()));
    if (!out) {
        std::fprintf(stderr, "lua_chunk_encrypt: cannot write %s\n", argv[arg + 1]);
        return 1;
    }
    return 0;
}
