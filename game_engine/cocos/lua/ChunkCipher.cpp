/*
 * Turns a script chunk into cipher text and back. Encryption puts a two-word header before the
 * text, pads the block to whole words and mixes it in place. Decryption undoes the mixing, then
 * accepts the result only if the stored length fits and the checksum of the recovered text
 * matches. Bytes are packed into words lowest first on both ways, so the cipher text does not
 * depend on the host's byte order.
 */
#include "cocos/lua/ChunkCipher.h"

#include <cstdint>
#include <vector>

namespace cocos2d {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
// Even an empty chunk gives two words, and the rounds rely on that: they divide by the word count
// and read v[n - 1].
constexpr size_t kHeaderWords = 2;  // length, checksum

struct Key {
    uint32_t k[4] = {0, 0, 0, 0};
};

// Packs the bytes lowest first: "abcde" gives 0x64636261, 0x65, 0, 0. Bytes after the sixteenth
// are ignored.
Key makeKey(const std::string& key) {
    Key result;
    for (size_t i = 0; i < key.size() && i < 16; ++i)
        result.k[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(key[i])) << (8 * (i % 4));
    return result;
}

uint32_t mx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const Key& key) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key.k[(p & 3) ^ e] ^ z));
}

void encryptWords(std::vector<uint32_t>& v, const Key& key) {
    const size_t n = v.size();
    // Short blocks get more rounds: 2 words get 6 + 26 = 32, 53 words or more get 6.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n), sum = 0, z = v[n - 1], y;
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        // Declared outside the loop because the last word's step needs the p == n - 1 it ends
        // with.
        size_t p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mx(sum, y, z, p, e, key);
        }
        y = v[0];
        z = v[n - 1] += mx(sum, y, z, p, e, key);
    }
}

void decryptWords(std::vector<uint32_t>& v, const Key& key) {
    const size_t n = v.size();
    // Starts at the sum encryption ended with (modulo 2^32) and goes backwards, so each mx sees
    // the neighbours it saw then.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n), sum = rounds * kDelta, y = v[0], z;
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= mx(sum, y, z, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= mx(sum, y, z, p, e, key);
        sum -= kDelta;
    }
}

// FNV-1a.
uint32_t checksum(const char* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(data[i])) * 16777619u;
    return hash;
}

uint32_t readWord(const char* p) {
    return static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

void appendWord(std::string* out, uint32_t word) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
}

}  // namespace

std::string encryptChunk(const std::string& plain, const std::string& key) {
    std::string block;
    appendWord(&block, static_cast<uint32_t>(plain.size()));
    appendWord(&block, checksum(plain.data(), plain.size()));
    block += plain;
    // 5 bytes of text make 13 with the header, padded to 16.
    block.resize((block.size() + 3) / 4 * 4, '\0');
    std::vector<uint32_t> words(block.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) words[i] = readWord(&block[4 * i]);
    encryptWords(words, makeKey(key));
    std::string out;
    for (uint32_t word : words) appendWord(&out, word);
    return out;
}

bool decryptChunk(const char* data, size_t size, const std::string& key, std::string* plain) {
    if (!data || size % 4 != 0 || size < 4 * kHeaderWords || size > 0xFFFFFFFFu) return false;
    std::vector<uint32_t> words(size / 4);
    for (size_t i = 0; i < words.size(); ++i) words[i] = readWord(data + 4 * i);
    decryptWords(words, makeKey(key));
    const size_t length = words[0];
    // Must precede the resize: under a wrong key the length is arbitrary, and 16 bytes of cipher
    // text hold at most 8 of text.
    if (length > size - 4 * kHeaderWords) return false;
    std::string text;
    for (size_t i = kHeaderWords; i < words.size(); ++i) appendWord(&text, words[i]);
    text.resize(length);
    if (checksum(text.data(), text.size()) != words[1]) return false;
    *plain = std::move(text);
    return true;
}

}  // namespace cocos2d
