#include "log/SdkLog.h"

#include "log/LogScramble.h"
#include "log/SdkLogger.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

namespace quon {

namespace {

void reportDisabled(const std::string& reason) {
    std::fprintf(stderr, "SDK log disabled: %s\n", reason.c_str());
}

std::string withoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

namespace detail {

bool copyToPlaceholder(std::ostream& out, const char*& cursor) {
    const char* start = cursor;
    while (*cursor != '\0' && *cursor != '%') ++cursor;
    out.write(start, cursor - start);
    if (*cursor == '\0') return false;
    ++cursor;                       // the '%'
    if (*cursor != '\0') ++cursor;  // the letter after it, unless the format ends at the '%'
    return true;
}

}  // namespace detail

SdkLog& SdkLog::instance() {
    static SdkLog log;
    return log;
}

SdkLog::SdkLog() = default;

SdkLog::~SdkLog() {
    // A thread writing at this moment holds its own reference; the logger drains its queue
    // when the last reference goes.
    std::atomic_store(&logger_, std::shared_ptr<SdkLogger>());
}

int SdkLog::init(const std::string& logPath, const std::string& headText, std::uint64_t maxFileSize) {
    std::lock_guard<std::mutex> lock(initMutex_);
    if (started_) return 0;
    started_ = true;

    std::string path = logPath;
    if (path.empty()) {
        const std::string directory = getDefaultLogDirectory();
        // Without a caches directory the file would land in the file system root.
        if (directory.empty()) {
            reportDisabled("no caches directory (neither XDG_CACHE_HOME nor HOME is an absolute path)");
            return 0;
        }
        path = directory + "/" + kSdkLogFileName;
    }

    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (!std::filesystem::is_directory(directory, error)) {
            reportDisabled("cannot create the log directory \"" + directory.string() + "\"");
            return 0;
        }
    }

    try {
        auto logger = std::make_shared<SdkLogger>(path, maxFileSize);
        logger->setKey(sdkLogScrambleKey());
        logger->setLevel(SdkLogLevel_Info);
        if (!headText.empty()) logger->setHeadInfo(headText);
        // Published only now, so the head record comes before any other record of this start.
        std::atomic_store(&logger_, std::move(logger));
    } catch (const std::exception& e) {
        reportDisabled(e.what());
    }
    return 0;
}

void SdkLog::write(int ignored, int line, int level, const char* tag, const std::string& message) {
    if (level < SdkLogLevel_Debug || level > SdkLogLevel_Error) return;
    if (auto logger = std::atomic_load(&logger_)) logger->log(ignored, level, tag, line, message);
}

int startSdkLog(const std::string& logPath, const std::string& headText, std::uint64_t maxFileSize) {
    SdkLog::instance().init(logPath, headText, maxFileSize);
    return 0;
}

std::string getDefaultLogDirectory() {
    std::string caches;
    const char* xdgCache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // The XDG base directory rules ignore relative paths.
    if (xdgCache && xdgCache[0] == '/') {
        caches = withoutTrailingSlashes(xdgCache);
    } else if (home && home[0] == '/') {
        caches = withoutTrailingSlashes(home) + "/.cache";
    } else {
        return "";
    }
    return caches + "/" + kSdkLogDirectoryName;
}

}  // namespace quon
