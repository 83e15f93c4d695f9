// The SDK log's file sink: spdlog's rotating file sink (which is final in spdlog 1.10, hence
// rebuilt here on base_sink) with two additions. Every new file opens with a head record, and
// every record is scrambled byte by byte with the key before it is written.
//
// Files: the base name ("VuxLog.txt"), then "VuxLog.1.txt" up to "VuxLog.<maxFiles>.txt",
// oldest last. An existing base file is appended to.
#pragma once

#include <spdlog/details/file_helper.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <mutex>
#include <string>

namespace quon {

class ScrambledRotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Opens (creating its directory, as spdlog does) the base file; throws spdlog::spdlog_ex
    // when maxSize is 0 or the file cannot be opened.
    ScrambledRotatingFileSink(std::string baseFileName, std::size_t maxSize, std::size_t maxFiles,
                              bool rotateOnOpen = false);

    // "logs/VuxLog.txt", 2 -> "logs/VuxLog.2.txt"; index 0 is the base name itself.
    static std::string calcFilename(const std::string& fileName, std::size_t index);

    void setKey(const std::string& key);
    // Stores the head text and writes one head record at once, at the end of the current file.
    void setHeadInfo(const std::string& text);

    std::string filename();

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    void rotate_();
    void writeScrambled_(spdlog::memory_buf_t& buffer);

    std::string baseFileName_;
    std::size_t maxSize_;
    std::size_t maxFiles_;
    std::size_t currentSize_ = 0;
    spdlog::details::file_helper fileHelper_;
    std::string headText_;
    std::string key_;
};

}  // namespace quon
