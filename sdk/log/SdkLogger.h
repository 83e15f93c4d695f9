// The SDK log's logger "effects_log": spdlog's asynchronous logger on a private thread pool
// (8192 queued records, one worker, callers block when the queue is full) writing into one
// ScrambledRotatingFileSink. spdlog's async_logger is final, so the additions the SDK needs sit
// in this wrapper, which also owns the thread pool the logger only holds weakly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spdlog {
class async_logger;
namespace details {
class thread_pool;
}
}  // namespace spdlog

namespace quon {

class ScrambledRotatingFileSink;

class SdkLogger {
public:
    static constexpr std::size_t kQueueSize = 8192;
    static constexpr std::size_t kMaxRotatedFiles = 3;

    // Opens the log file; throws spdlog::spdlog_ex when it cannot.
    SdkLogger(const std::string& filePath, std::uint64_t maxFileSize);
    // Writes every queued record, then closes the file.
    ~SdkLogger();

    SdkLogger(const SdkLogger&) = delete;
    SdkLogger& operator=(const SdkLogger&) = delete;

    void setLevel(int level);
    void setHeadInfo(const std::string& text);
    void setKey(const std::string& key);
    // Queues one record at `level` (spdlog's numbering, 1 debug to 4 error). `tag` stands in the
    // record's function name; it travels to the worker as a pointer, so it must be a string
    // with static storage (the tag constants of SdkLog.h).
    void log(int ignored, int level, const char* tag, int line, const std::string& message);

private:
    std::shared_ptr<spdlog::details::thread_pool> pool_;
    std::shared_ptr<ScrambledRotatingFileSink> sink_;
    std::shared_ptr<spdlog::async_logger> logger_;
};

}  // namespace quon
