// The SDK layer's own log file: every public call, the engine messages the effects manager
// forwards, and the errors sent to the host. SDK code writes through SDK_LOG:
//
//   SDK_LOG(quon::SdkLogLevel_Info, quon::kSdkLogTagC, "[quon_effects_init_env] handle = %s width = %d", handle, w);
//
// Each two-character placeholder ("%s", "%d", "%f", anything after the '%') takes the next
// argument, written with a default-formatted output string stream: text as text (a null
// pointer as "(null)"), integers in decimal, bools as 1 or 0, floats with six significant
// digits, other pointers in hexadecimal. Levels 2 to 4 reach the file; 1 and anything else are
// dropped. Nothing is written until the first SDK create starts the log (startSdkLog).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

namespace quon {

// The tag of each layer that writes to the log.
constexpr const char* kSdkLogTagObjC = "vux-oc-QuonEffects";
constexpr const char* kSdkLogTagC = "vux-c-quon_effects";
constexpr const char* kSdkLogTagManager = "vux-c-effects_manager";
constexpr const char* kSdkLogTagUnnamed = "unnamed";

// Levels at the SDK boundary; they equal spdlog's level numbers.
enum SdkLogLevel : int { SdkLogLevel_Debug = 1, SdkLogLevel_Info = 2, SdkLogLevel_Warn = 3, SdkLogLevel_Error = 4 };

constexpr const char* kSdkLogDirectoryName = "VuxLogs";
constexpr const char* kSdkLogFileName = "VuxLog.txt";

class SdkLogger;

// The process-wide log holder (instance()); further holders can be made for tests. It holds
// no logger until init succeeds.
class SdkLog {
public:
    static SdkLog& instance();

    SdkLog();
    ~SdkLog();
    SdkLog(const SdkLog&) = delete;
    SdkLog& operator=(const SdkLog&) = delete;

    // Starts the log at logPath, or at <getDefaultLogDirectory()>/VuxLog.txt when logPath is
    // empty, with headText at the top of every new file. Only the first call does anything,
    // whether or not it succeeds: a log file that cannot be placed (no caches directory, a
    // directory that cannot be made, a file that cannot be opened) leaves logging off after one
    // message on standard error. Returns 0.
    int init(const std::string& logPath, const std::string& headText, std::uint64_t maxFileSize);

    // Queues the message when the log runs and the level is 1 to 4; drops it otherwise.
    // `tag` must have static storage (one of the tag constants).
    void write(int ignored, int line, int level, const char* tag, const std::string& message);

private:
    std::mutex initMutex_;
    bool started_ = false;
    std::shared_ptr<SdkLogger> logger_;  // read and published with the atomic shared_ptr functions
};

// Starts the process-wide log (SdkLog::init); returns 0.
int startSdkLog(const std::string& logPath, const std::string& headText, std::uint64_t maxFileSize);

// "$XDG_CACHE_HOME/VuxLogs", or "$HOME/.cache/VuxLogs" when XDG_CACHE_HOME is unset or not an
// absolute path; empty when neither variable gives an absolute path.
std::string getDefaultLogDirectory();

namespace detail {

// Copies the format up to its next placeholder into `out` and moves `cursor` past the
// placeholder. Returns false, with `cursor` at the format's end, when there is none left.
bool copyToPlaceholder(std::ostream& out, const char*& cursor);

inline void putArg(std::ostream& out, const char* text) { out << (text ? text : "(null)"); }
inline void putArg(std::ostream& out, char* text) { putArg(out, static_cast<const char*>(text)); }
template <typename T>
void putArg(std::ostream& out, const T& value) {
    out << value;
}

}  // namespace detail

// The text of one record: each argument in place of the next placeholder. Placeholders without
// an argument stay as written; arguments without a placeholder are left out. The stream and the
// text belong to this call alone, so records built on different threads never mix.
template <typename... Args>
std::string buildSdkLogMessage(const char* format, const Args&... args) {
    std::ostringstream out;
    const char* cursor = format ? format : "(null)";
    bool placeholderLeft = true;
    ((placeholderLeft = placeholderLeft && detail::copyToPlaceholder(out, cursor),
      placeholderLeft ? detail::putArg(out, args) : void()),
     ...);
    (void)placeholderLeft;
    out << cursor;
    return out.str();
}

// Builds one record and writes it to the process-wide log.
template <typename... Args>
void formatSdkLog(int ignored, int line, int level, const char* tag, const char* format, const Args&... args) {
    SdkLog::instance().write(ignored, line, level, tag, buildSdkLogMessage(format, args...));
}

}  // namespace quon

#define SDK_LOG(level, tag, ...) ::quon::formatSdkLog(0, __LINE__, (level), (tag), __VA_ARGS__)
