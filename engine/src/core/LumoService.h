// Process-wide entry object of the engine: log sink, file reader, settings and engine creation.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/IFileIO.h"
#include "core/Log.h"
#include "core/LumoServiceSettings.h"

namespace lumo {

class ILumoEngine;

constexpr const char* kLumoVersion = "1.2.5.191";

class ILumoService {
public:
    virtual ~ILumoService() = default;
    virtual void setLog(ILog* log) = 0;
    virtual void setFileIO(IFileIO* fileIO) = 0;
    virtual void setSettings(const LumoServiceSettings& settings) = 0;
    virtual ILumoEngine* createEngine() = 0;
    virtual ILog* getLog() = 0;
    virtual IFileIO* getFileIO() = 0;
};

class LumoService : public ILumoService {
public:
    LumoService();
    void setLog(ILog* log) override;
    void setFileIO(IFileIO* fileIO) override;
    void setSettings(const LumoServiceSettings& settings) override;
    ILumoEngine* createEngine() override;
    ILog* getLog() override;
    IFileIO* getFileIO() override;

    // The current settings copy, or null before the first setSettings. Readers hold the shared
    // reference while they read, so a concurrent setSettings never frees a copy in use.
    std::shared_ptr<const LumoServiceSettings> getSettings() const;

private:
    std::shared_ptr<InnerLog> mInnerLog;
    std::atomic<ILog*> mLog{nullptr};
    std::atomic<IFileIO*> mFileIO{nullptr};
    mutable std::mutex mSettingsMutex;
    std::shared_ptr<const LumoServiceSettings> mSettings;
};

// The process-wide service, made on first call and kept until process exit.
ILumoService* getService();
// The same object as its implementation class (for getSettings).
LumoService* getLumoService();

}  // namespace lumo
