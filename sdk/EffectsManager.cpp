#include "EffectsManager.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "core/LumoService.h"

namespace {
std::atomic<EffectsManager*> gManager{nullptr};
std::mutex gManagerCreationMutex;

// Handles are instance addresses mixed with a constant, so a handle is never a usable pointer.
constexpr uint64_t kHandleMask = 0x5A3C96;

uint64_t handleValue(void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }
}  // namespace

EffectsManager* EffectsManager::getInstance() {
    EffectsManager* manager = gManager.load(std::memory_order_acquire);
    if (manager) return manager;
    std::lock_guard<std::mutex> lock(gManagerCreationMutex);
    manager = gManager.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new EffectsManager();
        gManager.store(manager, std::memory_order_release);
    }
    return manager;
}

EffectsManager::EffectsManager() {
    mRegistry.max_load_factor(1.0f);
    lumo::ILumoService* service = lumo::getService();
    service->setFileIO(this);
    service->setLog(this);
}

EffectsManager::~EffectsManager() {
    lumo::ILumoService* service = lumo::getService();
    service->setFileIO(nullptr);
    service->setLog(nullptr);
}

void EffectsManager::log(int /*level*/, const char* /*file*/, int /*line*/, const char* /*function*/,
                         const char* /*message*/) {}

int EffectsManager::readFile(const char* path, char** buffer, unsigned* length) {
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!path || !buffer || !length) return 5000008;
    // Only regular files: a directory or a device would give a bogus size or block.
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 5000008;
    FILE* file = std::fopen(path, "rb");
    if (!file) return 5000008;
    int result = 5000008;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= 0 && static_cast<unsigned long>(size) <= 0xFFFFFFFFul && std::fseek(file, 0, SEEK_SET) == 0) {
            char* data = size > 0 ? new (std::nothrow) char[static_cast<size_t>(size)] : nullptr;
            if (size == 0) {
                result = 0;
            } else if (data && std::fread(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)) {
                *buffer = data;
                *length = static_cast<unsigned>(size);
                result = 0;
            } else {
                delete[] data;
            }
        }
    }
    std::fclose(file);
    return result;
}

int EffectsManager::writeFile(const char* /*path*/, const char* /*buffer*/, unsigned /*length*/) { return 0; }

bool EffectsManager::isFileExist(const char* path) {
    if (!path) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

std::shared_ptr<EffectsInstance> EffectsManager::create(void** handle) {
    lumo::getService()->setSettings(mSettings);
    if (auto existing = findInstance(*handle)) return existing;
    auto instance = std::make_shared<EffectsInstance>();
    {
        std::lock_guard<std::mutex> lock(mRegistryMutex);
        uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(instance.get())) ^ kHandleMask;
        *handle = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
        mRegistry[value] = instance;
    }
    int result = instance->init();
    std::printf("vux init engine. error code: %d\n", result);
    return instance;
}

void EffectsManager::destroy(void** handle) {
    std::shared_ptr<EffectsInstance> instance = findInstance(*handle);
    if (!instance) return;
    // The entry stays: a destroyed handle stays dead rather than naming a new instance.
    instance->destroy();
    *handle = nullptr;
}

std::shared_ptr<EffectsInstance> EffectsManager::findInstance(void* handle) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> lock(mRegistryMutex);
    auto it = mRegistry.find(handleValue(handle));
    return it == mRegistry.end() ? nullptr : it->second;
}

void EffectsManager::broadcast(int code, const std::string& description) {
    std::vector<std::shared_ptr<EffectsInstance>> instances;
    {
        std::lock_guard<std::mutex> lock(mRegistryMutex);
        for (auto& entry : mRegistry) instances.push_back(entry.second);
    }
    for (auto& instance : instances) instance->OnError(code, description);
}

std::string EffectsManager::getVersionBanner() const {
    return std::string("EffectsVersion: ") + "1.1.0.393-release" + ", LumoVersion: " + lumo::kLumoVersion;
}
