/*
 * Keeps the log sink, file reader and settings for the whole process and creates engines. Sink and
 * reader are atomic raw pointers the service never deletes, while settings are copied and swapped
 * in under a mutex. A file reader must be set before createEngine, which otherwise throws
 * std::logic_error.
 */
#include "core/LumoService.h"

#include <stdexcept>

#include "core/LumoEngine.h"

namespace lumo {

LumoService::LumoService() : mInnerLog(std::make_shared<InnerLog>()) {}

void LumoService::setLog(ILog* log) { mLog.store(log); }

void LumoService::setFileIO(IFileIO* fileIO) { mFileIO.store(fileIO); }

void LumoService::setSettings(const LumoServiceSettings& settings) {
    // Copied before locking, so readers wait only for a pointer move.
    auto copy = std::make_shared<const LumoServiceSettings>(settings);
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    mSettings = std::move(copy);
}

ILumoEngine* LumoService::createEngine() {
    if (!mFileIO.load()) throw std::logic_error("LumoService: Not set file io, begin to crash.");
    LUMO_LOGI(LogTag_Engine, "create new LumoEngine instance, lumo version=%s", kLumoVersion);
    return new LumoEngine();
}

ILog* LumoService::getLog() {
    ILog* log = mLog.load();
    // Falls back to the built-in log, so callers never get null.
    return log ? log : mInnerLog.get();
}

IFileIO* LumoService::getFileIO() { return mFileIO.load(); }

std::shared_ptr<const LumoServiceSettings> LumoService::getSettings() const {
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    return mSettings;
}

LumoService* getLumoService() {
    static std::shared_ptr<LumoService> service = std::make_shared<LumoService>();
    return service.get();
}

ILumoService* getService() { return getLumoService(); }

}  // namespace lumo
