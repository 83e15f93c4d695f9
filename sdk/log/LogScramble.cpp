/*
 * XORs log bytes with a repeating key, in place for a record and into a copy for a whole file.
 * Both directions share one byte function that undoes itself. Records restart the key, so the
 * decoder finds each restart by testing the bytes after a newline for a time stamp.
 */
#include "log/LogScramble.h"

// The key is a build setting (sdk/CMakeLists.txt), so every build states the one it uses.
#ifndef QUON_SDK_LOG_KEY
#error "QUON_SDK_LOG_KEY must be defined by the build"
#endif

namespace quon {

namespace {

constexpr std::string_view kRecordStart = "[####-##-## ##:##:##.###] [";

unsigned char scrambleByte(unsigned char c, unsigned char d) {
    if (c == '\0' || c == '\n') return c;
    // With key byte 'K' (0x4B), 'A' (0x41) would become 0x0A, a newline, so it stays 'A', and
    // decoding meets the same test and keeps it too.
    if (c == d || (c ^ d) == '\n') return c;
    return static_cast<unsigned char>(c ^ d);
}

// True when the bytes at `at` decode, at key position 0, to the time stamp that opens a record.
bool startsRecord(std::string_view scrambled, std::size_t at, std::string_view key) {
    // `at` must not exceed the size, or this unsigned subtraction wraps.
    if (scrambled.size() - at < kRecordStart.size()) return false;
    for (std::size_t i = 0; i < kRecordStart.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(scrambled[at + i]);
        if (!key.empty()) c = scrambleByte(c, static_cast<unsigned char>(key[i % key.size()]));
        if (kRecordStart[i] == '#' ? (c < '0' || c > '9') : c != static_cast<unsigned char>(kRecordStart[i]))
            return false;
    }
    return true;
}

}  // namespace

const std::string& sdkLogScrambleKey() {
    static const std::string key = QUON_SDK_LOG_KEY;
    return key;
}

void scrambleRecord(char* data, std::size_t size, std::string_view key) {
    if (key.empty()) return;
    const std::size_t m = key.size();
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>(
            scrambleByte(static_cast<unsigned char>(data[i]), static_cast<unsigned char>(key[i % m])));
    }
}

std::string decodeSdkLog(std::string_view scrambled, std::string_view key) {
    std::string clear(scrambled);
    if (key.empty()) return clear;
    std::size_t position = 0;
    for (std::size_t i = 0; i < clear.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(scrambled[i]);
        clear[i] = static_cast<char>(scrambleByte(c, static_cast<unsigned char>(key[position % key.size()])));
        ++position;
        // Scrambling neither adds nor removes newlines, so one found here was in the clear text;
        // at the file's end the test fails and the position runs on.
        if (c == '\n' && startsRecord(scrambled, i + 1, key)) position = 0;
    }
    return clear;
}

}  // namespace quon
