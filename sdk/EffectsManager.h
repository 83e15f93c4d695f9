// The process-wide object of the SDK layer: the registry of instances by handle, the settings
// handed to the engine service when an instance is created, and the service's log sink and file
// reader. Made on first use and never deleted.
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

    void log(int level, const char* file, int line, const char* function, const char* message) override;
    ~EffectsManager() override;
    int readFile(const char* path, char** buffer, unsigned* length) override;
    int writeFile(const char* path, const char* buffer, unsigned length) override;
    bool isFileExist(const char* path) override;

    std::shared_ptr<EffectsInstance> create(void** handle);
    void destroy(void** handle);
    std::shared_ptr<EffectsInstance> findInstance(void* handle);
    void broadcast(int code, const std::string& description);

    std::string getVersionBanner() const;
    lumo::LumoServiceSettings& settings() { return mSettings; }

private:
    EffectsManager();

    std::mutex mRegistryMutex;
    std::unordered_map<uint64_t, std::shared_ptr<EffectsInstance>> mRegistry;
    lumo::LumoServiceSettings mSettings;
};
