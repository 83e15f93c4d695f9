#include "game_engine_changes/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace cocos2d {

namespace {

constexpr size_t kLogBufferSize = 16 * 1024;
// Room kept free after the text: the newline appended to it and the terminator.
constexpr size_t kLogReserve = 3;

std::string formatMessage(const char* format, va_list args) {
    std::vector<char> buffer(kLogBufferSize);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(buffer.data(), buffer.size() - kLogReserve, format, copy);
        va_end(copy);
        if (length < 0) {
            buffer.resize(buffer.size() * 2);
        } else if (static_cast<size_t>(length) >= buffer.size() - kLogReserve) {
            buffer.resize(static_cast<size_t>(length) + kLogReserve + 1);
        } else {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
    }
}

void printLine(const char* prefix, const char* format, va_list args) {
    const std::string text = formatMessage(format, args);
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatMessage(format, args);
    va_end(args);
    text += '\n';
    // One write per message, so lines from other threads do not land inside it. There is no
    // platform console listening here to hand the text to.
    std::fprintf(stderr, "INFO : [cocos]:%s\n", text.c_str());
}

void printInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printLine("INFO : ", format, args);
    va_end(args);
}

void printError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printLine("ERROR : ", format, args);
    va_end(args);
}

}  // namespace cocos2d
