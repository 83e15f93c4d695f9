/*
 * Takes over as the service's log sink and keeps each message for the test to query. A mutex
 * guards the records, so messages may come from other threads while a test waits or counts. The
 * destructor reinstates the earlier sink, so nested captures must end in reverse order.
 */
#include "support/LogCapture.h"

#include <chrono>

#include "core/LumoService.h"

namespace lumotest {

LogCapture::LogCapture() {
    lumo::ILog* current = lumo::getService()->getLog();
    // The service answers its built-in printer when no sink is set; that one is not given back.
    mPrevious = dynamic_cast<lumo::InnerLog*>(current) ? nullptr : current;
    lumo::getService()->setLog(this);
}

LogCapture::~LogCapture() { lumo::getService()->setLog(mPrevious); }

void LogCapture::log(int level, const char*, int, const char* function, const char* message) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.push_back({level, function ? function : "", message ? message : ""});
    mArrived.notify_all();
}

bool LogCapture::waitFor(const std::string& text) const {
    std::unique_lock<std::mutex> lock(mMutex);
    // Records already present are checked first, so an early message isn't missed; after 20
    // seconds without a match the result is false.
    return mArrived.wait_for(lock, std::chrono::seconds(20), [&] {
        for (const auto& record : mRecords) {
            if (record.message.find(text) != std::string::npos) return true;
        }
        return false;
    });
}

std::vector<LogCapture::Record> LogCapture::records() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecords;
}

int LogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mMutex);
    int n = 0;
    // Counts messages, not occurrences: text found twice in one message adds 1.
    for (const auto& record : mRecords) n += record.message.find(text) != std::string::npos ? 1 : 0;
    return n;
}

int LogCapture::levelOf(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& record : mRecords) {
        if (record.message.find(text) != std::string::npos) return record.level;
    }
    // No message matched; otherwise the earliest match decides.
    return -1;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.clear();
}

}  // namespace lumotest
