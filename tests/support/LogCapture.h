// Collects the engine's log messages for the life of the object (on any thread), then gives the
// service back the sink it had.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"

namespace lumotest {

class LogCapture : public lumo::ILog {
public:
    struct Record {
        int level;
        std::string function;
        std::string message;
    };
    using Entry = Record;

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void log(int level, const char* file, int line, const char* function, const char* message) override;

    std::vector<Record> records() const;
    std::vector<Record> entries() const { return records(); }
    // The level of the first message that contains `text`, or -1.
    int levelOf(const std::string& text) const;
    // Messages that contain `text`.
    int count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    // Waits until a message that contains `text` has arrived, as a latch on another thread's
    // progress; false (a failure of the caller's test) when none came within 20 seconds.
    bool waitFor(const std::string& text) const;
    void clear();

private:
    lumo::ILog* mPrevious = nullptr;
    mutable std::mutex mMutex;
    mutable std::condition_variable mArrived;
    std::vector<Record> mRecords;
};

}  // namespace lumotest
