// The engine's one log routine. Every message is formatted into a fixed 1024-byte buffer,
// prefixed with its tag ("[lumo::engine] ..."), and handed to the service's log sink.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

namespace lumo {

// Log sink interface; the SDK layer implements it.
class ILog {
public:
    virtual void log(int level, const char* file, int line, const char* function, const char* message) = 0;
    virtual ~ILog() = default;
};

enum LogTag : int {
    LogTag_Engine = 1,
    LogTag_Filter = 2,
    LogTag_Thread = 3,
    LogTag_Config = 4,
    LogTag_Render = 5,
    LogTag_CreateFilter = 6,
    LogTag_AI = 7,
    LogTag_Pendant = 8,
    LogTag_Perf = 9,
};

enum LogLevel : int { LogLevel_Debug = 0, LogLevel_Info = 1, LogLevel_Warn = 2, LogLevel_Error = 3 };

std::string logTagName(int tag);

// Built-in sink used while no external sink is registered: prints to standard error.
class InnerLog : public ILog {
public:
    void log(int level, const char* file, int line, const char* function, const char* message) override;
};

// The warning or error this thread logged just before (one line more may come between), for an
// error report to carry as its reason; empty when there is none. Taking it forgets it, so a later
// report never carries an old reason.
std::string takeReportReason();

namespace detail {
void deliverLog(int level, const char* function, const char* message);
const char* tagNameC(int tag);
}  // namespace detail

constexpr int kLogBufferSize = 1024;

// Debug messages are dropped before formatting. The source file and line are not passed on: the
// sink receives an empty file name and line 0. A message longer than 1023 characters is cut.
template <typename... Args>
void writeLog(int level, const char* /*file*/, int /*line*/, const char* function, int tag, const char* format,
              Args... args) {
    // printf-style: a std::string or any other class object here would be undefined behaviour.
    static_assert((std::is_scalar<Args>::value && ...), "writeLog takes ints, doubles, C strings and enums only");
    if (level == LogLevel_Debug) return;
    std::string fullFormat = std::string("[%s] ") + (format ? format : "");
    const char* tagName = detail::tagNameC(tag);
    int length = std::snprintf(nullptr, 0, fullFormat.c_str(), tagName, args...);
    if (length <= 0) return;
    char buffer[kLogBufferSize];
    std::snprintf(buffer, sizeof(buffer), fullFormat.c_str(), tagName, args...);
    detail::deliverLog(level, function, buffer);
}

}  // namespace lumo

#define LUMO_LOG(level, tag, ...) ::lumo::writeLog((level), __FILE__, __LINE__, __func__, (tag), __VA_ARGS__)
#define LUMO_LOGD(tag, ...) LUMO_LOG(::lumo::LogLevel_Debug, tag, __VA_ARGS__)
#define LUMO_LOGI(tag, ...) LUMO_LOG(::lumo::LogLevel_Info, tag, __VA_ARGS__)
#define LUMO_LOGW(tag, ...) LUMO_LOG(::lumo::LogLevel_Warn, tag, __VA_ARGS__)
#define LUMO_LOGE(tag, ...) LUMO_LOG(::lumo::LogLevel_Error, tag, __VA_ARGS__)

// For messages written in a helper or a lambda: the record names `function`, the public
// operation the message belongs to ("init"), not the C++ function ("initLocked", "operator()").
#define LUMO_LOG_IN(function, level, tag, ...) \
    ::lumo::writeLog((level), __FILE__, __LINE__, (function), (tag), __VA_ARGS__)
#define LUMO_LOGI_IN(function, tag, ...) LUMO_LOG_IN(function, ::lumo::LogLevel_Info, tag, __VA_ARGS__)
#define LUMO_LOGW_IN(function, tag, ...) LUMO_LOG_IN(function, ::lumo::LogLevel_Warn, tag, __VA_ARGS__)
#define LUMO_LOGE_IN(function, tag, ...) LUMO_LOG_IN(function, ::lumo::LogLevel_Error, tag, __VA_ARGS__)
