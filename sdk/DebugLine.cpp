#include "DebugLine.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace quon {

void printDebugLine(const char* format, ...) {
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    std::string line(buffer);
    if (line.empty() || line.back() != '\n') line += '\n';
    // One write per line, so lines of several threads do not run into one another.
    std::fputs(line.c_str(), stderr);
}

}  // namespace quon
