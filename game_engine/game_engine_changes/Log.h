// The game engine's log output. It writes to standard error rather than to a platform console:
// "INFO : " or "ERROR : " and then the text. These lines never go through the effects engine's
// log sink.
#pragma once

namespace cocos2d {

// The engine's log function: "INFO : [cocos]:<text>" and an empty line after it. Messages of any
// length are written whole.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line "INFO : <text>" or "ERROR : <text>".
void printInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cocos2d
