// The cipher of encrypted script chunks: XXTEA (corrected block TEA) over the chunk, with a
// 128-bit key made of the key's bytes padded with zeros. The plain block is the chunk's length,
// a checksum of the chunk and the chunk itself, padded to whole 32-bit words, so a wrong key is
// detected instead of handing garbage to the Lua parser. This hides scripts from a casual look;
// anyone with the key (it ships inside the library) can read them.
#pragma once

#include <cstddef>
#include <string>

namespace cocos2d {

// The cipher text of `plain` (without any sign in front).
std::string encryptChunk(const std::string& plain, const std::string& key);
// False when `size` bytes at `data` are not a chunk encrypted with `key`.
bool decryptChunk(const char* data, size_t size, const std::string& key, std::string* plain);

}  // namespace cocos2d
