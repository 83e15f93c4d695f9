#include "log/ScrambledRotatingFileSink.h"

#include "log/LogScramble.h"

#include <spdlog/details/os.h>
#include <spdlog/fmt/fmt.h>

#include <cerrno>
#include <tuple>
#include <utility>

namespace quon {

namespace {

constexpr const char* kHeadLoggerName = "headinfo";

spdlog::details::log_msg headRecord(const std::string& text) {
    return spdlog::details::log_msg(spdlog::source_loc{}, kHeadLoggerName, spdlog::level::info, text);
}

bool renameFile(const std::string& source, const std::string& target) {
    (void)spdlog::details::os::remove(target);
    return spdlog::details::os::rename(source, target) == 0;
}

}  // namespace

ScrambledRotatingFileSink::ScrambledRotatingFileSink(std::string baseFileName, std::size_t maxSize,
                                                     std::size_t maxFiles, bool rotateOnOpen)
    : baseFileName_(std::move(baseFileName)), maxSize_(maxSize), maxFiles_(maxFiles) {
    if (maxSize == 0) spdlog::throw_spdlog_ex("rotating sink constructor: max_size arg cannot be zero");
    if (maxFiles > 200000) spdlog::throw_spdlog_ex("rotating sink constructor: max_files arg cannot exceed 200000");
    fileHelper_.open(calcFilename(baseFileName_, 0));
    currentSize_ = fileHelper_.size();
    if (rotateOnOpen && currentSize_ > 0) {
        rotate_();
        currentSize_ = 0;
    }
}

std::string ScrambledRotatingFileSink::calcFilename(const std::string& fileName, std::size_t index) {
    if (index == 0) return fileName;
    std::string base, ext;
    std::tie(base, ext) = spdlog::details::file_helper::split_by_extension(fileName);
    return fmt::format("{}.{}{}", base, index, ext);
}

void ScrambledRotatingFileSink::setKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    key_ = key;
}

void ScrambledRotatingFileSink::setHeadInfo(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        headText_ = text;
    }
    log(headRecord(text));
}

std::string ScrambledRotatingFileSink::filename() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileHelper_.filename();
}

void ScrambledRotatingFileSink::writeScrambled_(spdlog::memory_buf_t& buffer) {
    scrambleRecord(buffer.data(), buffer.size(), key_);
    fileHelper_.write(buffer);
}

// Called under mutex_ (base_sink::log), on the logger's worker thread or, for the head record
// of setHeadInfo, on the caller's.
void ScrambledRotatingFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::size_t newSize = currentSize_ + formatted.size();

    if (newSize > maxSize_) {
        // As in spdlog: rotate only when the real file holds something, so a full disk does
        // not turn into a chain of empty rotated files.
        fileHelper_.flush();
        if (fileHelper_.size() > 0) {
            rotate_();
            newSize = formatted.size();
            // A head record that overflows the old file opens the new one itself.
            const bool isHeadRecord = msg.logger_name == kHeadLoggerName;
            if (!headText_.empty() && !isHeadRecord) {
                spdlog::memory_buf_t head;
                formatter_->format(headRecord(headText_), head);
                writeScrambled_(head);
                newSize += head.size();
            }
        }
    }
    writeScrambled_(formatted);
    currentSize_ = newSize;
}

void ScrambledRotatingFileSink::flush_() { fileHelper_.flush(); }

// VuxLog.txt -> VuxLog.1.txt -> ... -> VuxLog.<maxFiles>.txt, which is dropped.
void ScrambledRotatingFileSink::rotate_() {
    using spdlog::details::os::filename_to_str;
    fileHelper_.close();
    for (std::size_t i = maxFiles_; i > 0; --i) {
        const std::string source = calcFilename(baseFileName_, i - 1);
        if (!spdlog::details::os::path_exists(source)) continue;
        const std::string target = calcFilename(baseFileName_, i);
        if (!renameFile(source, target)) {
            // One retry after a pause, as spdlog does for renames that fail briefly.
            spdlog::details::os::sleep_for_millis(100);
            if (!renameFile(source, target)) {
                // Truncate anyway so the file cannot grow beyond its limit.
                fileHelper_.reopen(true);
                currentSize_ = 0;
                spdlog::throw_spdlog_ex(
                    "rotating_file_sink: failed renaming " + filename_to_str(source) + " to " + filename_to_str(target),
                    errno);
            }
        }
    }
    fileHelper_.reopen(true);
}

}  // namespace quon
