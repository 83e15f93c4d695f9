// The process-wide object of the SDK layer: the registry of instances by handle, the settings
// handed to the engine service when an instance is created (models, resources, advanced
// configuration, default inference engines), the lookup-table paths of the whitening, rosy and
// teeth-whitening effects, and the service's log sink and file reader. Made on first use and never
// deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "EffectsInstance.h"
#include "core/IFileIO.h"
#include "core/Log.h"
#include "core/LumoServiceSettings.h"

constexpr const char* kEffectsVersion = "1.1.0.393";

class EffectsManager : public lumo::ILog, public lumo::IFileIO {
public:
    static EffectsManager* getInstance();

    // Engine log lines, forwarded to the SDK log; called on any engine thread.
    void log(int level, const char* file, int line, const char* function, const char* message) override;
    ~EffectsManager() override;
    // Reads a whole regular file into a new[] buffer. Returns 0, or 5000008 with *buffer null and
    // *length 0 when the path is missing, not a regular file, too large or cannot be read.
    int readFile(const char* path, char** buffer, unsigned* length) override;
    // Not used by the engine; does nothing.
    int writeFile(const char* path, const char* buffer, unsigned length) override;
    bool isFileExist(const char* path) override;

    // Model directories, each with "config.json" or named after its model kind. Returns 0, or
    // 5000100 (reported to every instance) when a directory is not usable; the whole call is then
    // dropped. Errors of this call and of setResources made while no live instance exists are
    // held, and every instance created afterwards gets them (EffectsInstance::holdErrors), until
    // the next call of the same function. The log names the directory and the cause.
    int setModels(const std::vector<std::string>& directories);
    // Resource directories: the common sticker path and the lookup tables. Failures are reported
    // per directory and the others still apply. Returns 0.
    int setResources(const std::vector<std::string>& directories);
    // "key=value;" pairs applied in order: "resolution" (480p ... 1080p) and "performance" (true).
    int setAdvancedConfig(const std::string& config);

    std::shared_ptr<EffectsInstance> create(void** handle);
    void destroy(void** handle);
    std::shared_ptr<EffectsInstance> findInstance(void* handle);
    void broadcast(int code, const std::string& description);
    // Carries out what host callbacks deferred (EffectsInstance::runDeferred) on every instance
    // that has some; the C functions call it as they return, when hasDeferred says there is some.
    void runDeferred();

    // Read by the lookup controllers on other threads than setResources: copies, under a lock.
    std::string getWhiteningLookupPath() const;
    std::string getRosyLookupPath() const;
    std::string getTeethLookupPath() const;

    std::string getVersionBanner() const;
    // A copy of the settings the next create hands to the engine service.
    lumo::LumoServiceSettings getSettings() const;

    // Engine log level (0 debug ... 3 error) to SDK log level (1 ... 4); -1 drops the line.
    static int toSdkLogLevel(int engineLevel);

private:
    EffectsManager();
    // The one place engine lines leave for the SDK log (tag "vux-c-effects_manager", format "%s").
    void writeSdkLog(int sdkLevel, const std::string& text);
    std::vector<std::shared_ptr<EffectsInstance>> registeredInstances();

    enum SettingsKind : int { Settings_Models = 0, Settings_Resources = 1 };
    // Logs the cause, then reports the error to the live instances, or holds it for the next ones.
    void reportSettingsError(SettingsKind kind, int code, const std::string& description, const std::string& cause);
    void forgetHeldErrors(SettingsKind kind);
    std::vector<HeldError> heldErrors() const;

    mutable std::mutex mPathsMutex;
    std::string mWhiteningLookupPath;
    std::string mTeethLookupPath;
    std::string mRosyLookupPath;
    std::mutex mRegistryMutex;
    std::unordered_map<uint64_t, std::shared_ptr<EffectsInstance>> mRegistry;
    mutable std::mutex mHeldErrorsMutex;
    std::vector<HeldError> mHeldErrors[2];  // by SettingsKind
    mutable std::mutex mSettingsMutex;
    lumo::LumoServiceSettings mSettings;
};
