#include "log/SdkLogger.h"

#include "log/ScrambledRotatingFileSink.h"

#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>

namespace quon {

namespace {

constexpr const char* kLoggerName = "effects_log";
// Records name the logger's header as their source file, with the caller's line.
constexpr const char* kSourceFileName = "SdkLogger.h";

}  // namespace

SdkLogger::SdkLogger(const std::string& filePath, std::uint64_t maxFileSize)
    : pool_(std::make_shared<spdlog::details::thread_pool>(kQueueSize, 1)),
      sink_(std::make_shared<ScrambledRotatingFileSink>(filePath, static_cast<std::size_t>(maxFileSize),
                                                        kMaxRotatedFiles, false)),
      logger_(std::make_shared<spdlog::async_logger>(kLoggerName, sink_, pool_,
                                                     spdlog::async_overflow_policy::block)) {}

SdkLogger::~SdkLogger() {
    // The pool's destructor writes every queued record and joins the worker; only then are the
    // logger and the sink released, here, so no reference to them is dropped on the worker.
    pool_.reset();
    logger_.reset();
    sink_.reset();
}

void SdkLogger::setLevel(int level) { logger_->set_level(static_cast<spdlog::level::level_enum>(level)); }

// The logger has exactly one sink, ours.
void SdkLogger::setHeadInfo(const std::string& text) { sink_->setHeadInfo(text); }

void SdkLogger::setKey(const std::string& key) { sink_->setKey(key); }

void SdkLogger::log(int /*ignored*/, int level, const char* tag, int line, const std::string& message) {
    logger_->log(spdlog::source_loc{kSourceFileName, line, tag}, static_cast<spdlog::level::level_enum>(level),
                 spdlog::string_view_t(message));
}

}  // namespace quon
