// Collects the engine log for the life of the object, in place of the sink that was registered
// before (restored at the end). Declare it before the threads that log, so it outlives them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/LumoService.h"

namespace lumotest {

class LogCapture : public lumo::ILog {
public:
    struct Entry {
        int level;
        std::string message;
    };

    LogCapture() : mPrevious(lumo::getService()->getLog()) { lumo::getService()->setLog(this); }
    ~LogCapture() override { lumo::getService()->setLog(mPrevious); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void log(int level, const char*, int, const char*, const char* message) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.push_back({level, message ? message : ""});
    }

    // Messages that contain `text`.
    int count(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mMutex);
        int n = 0;
        for (auto& entry : mEntries) n += entry.message.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    // The level of the first message that contains `text`, or -1.
    int levelOf(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& entry : mEntries) {
            if (entry.message.find(text) != std::string::npos) return entry.level;
        }
        return -1;
    }
    std::vector<Entry> entries() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEntries;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.clear();
    }

private:
    lumo::ILog* mPrevious;
    mutable std::mutex mMutex;
    std::vector<Entry> mEntries;
};

}  // namespace lumotest
