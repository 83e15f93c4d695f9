#include "EffectsManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <new>

#include "DebugLine.h"
#include "SdkMappings.h"
#include "core/LumoService.h"
#include "log/SdkLog.h"
#include "util/JsonUtil.h"

namespace {
std::atomic<EffectsManager*> gManager{nullptr};
std::mutex gManagerCreationMutex;

// Handles are instance addresses mixed with a constant, so a handle is never a usable pointer.
constexpr uint64_t kHandleMask = 0x5A3C96;

constexpr const char* kErrorFileNotFound = "FileIO: File not found";
constexpr const char* kErrorJsonParse = "Json Parse Error";
constexpr const char* kErrorResourceRead = "file read failure, please check your path";

uint64_t handleValue(void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

std::string withTrailingSlash(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Reads a whole file through the service's file reader (the manager itself unless replaced).
bool readText(lumo::IFileIO* reader, const std::string& path, std::string* text) {
    char* buffer = nullptr;
    unsigned length = 0;
    int result = reader->readFile(path.c_str(), &buffer, &length);
    if (result == 0 && buffer) text->assign(buffer, length);
    else text->clear();
    delete[] buffer;
    return result == 0;
}

int engineTypeOf(const std::string& engine) { return engine == "mnn" ? 2 : 1; }

int backendOf(const std::string& backend) {
    if (backend == "opencl") return 4;
    if (backend == "opengl") return 2;
    if (backend == "metal") return 5;
    if (backend == "vulkan") return 3;
    return 1;
}

// The face micro-adjust filter serves every face-shape effect, so their models are filed under it.
int normaliseFilterType(int filter) {
    switch (filter) {
        case 2010:
        case 2086:
        case 3001:
        case 3002:
        case 4011:
            return filter;
        case 3000:
        case 3003:
        case 3051:
        case 3052:
        case 3053:
            return 3050;
        default:
            return 0;
    }
}

std::string stringOf(const rapidjson::Value& value) { return std::string(value.GetString(), value.GetStringLength()); }

// Fills one entry from a model directory's configuration. Every member is optional; a member of
// the wrong type makes the whole configuration unusable, like text that is not JSON.
bool parseModelConfig(const std::string& text, const std::string& directory, lumo::FilterModelSettings* entry) {
    rapidjson::Document document;
    if (!lumo::parseJson(text.data(), text.size(), &document) || !document.IsObject()) return false;

    auto member = [&](const char* name) -> const rapidjson::Value* {
        auto it = document.FindMember(name);
        return it == document.MemberEnd() ? nullptr : &it->value;
    };
    const rapidjson::Value* engine = member("engine");
    const rapidjson::Value* backend = member("backend");
    const rapidjson::Value* models = member("models");
    const rapidjson::Value* filter = member("filter");
    if ((engine && !engine->IsString()) || (backend && !backend->IsString()) || (models && !models->IsArray()) ||
        (filter && !filter->IsInt()))
        return false;

    lumo::ModelSetting model;
    model.setEngineType(engine ? engineTypeOf(stringOf(*engine)) : 1);
    model.setBackend(backend ? backendOf(stringOf(*backend)) : 1);
    std::vector<lumo::ModelSetting> list;
    if (models) {
        for (const rapidjson::Value& name : models->GetArray()) {
            if (!name.IsString()) return false;
            model.setModelPath((directory + stringOf(name)).c_str());
            list.push_back(model);
        }
    }
    entry->setModelSettings(list.data(), static_cast<int>(list.size()));
    entry->setFilterType(filter ? normaliseFilterType(filter->GetInt()) : 0);
    return true;
}

// The resource a directory holds, by its "filter" value; nullptr for values that hold none.
const char* resourceKeyOf(int filter) {
    switch (filter) {
        case 1015: return "commonPath";
        case 3001: return "whitening_lookup";
        case 3005: return "rosy_lookup";
        case 3030: return "teeth_beauty_lookup";
        default: return nullptr;
    }
}

int resolutionLevelOf(const std::string& value) {
    static const char* const kNames[] = {"480p", "540p", "720p", "960p", "1080p"};
    for (int level = 0; level < 5; ++level) {
        if (value == kNames[level]) return level;
    }
    return 0;
}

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

    const int glBackends[] = {2, 1};      // OpenGL, CPU
    const int mnnBackends[] = {4, 5, 1};  // OpenCL, Metal, CPU
    lumo::EngineSetting engines[2];
    engines[0].setEngineType(1);
    engines[0].setBackends(glBackends, 2);
    engines[0].setThreadCount(4);
    engines[1].setEngineType(2);
    engines[1].setBackends(mnnBackends, 3);
    engines[1].setThreadCount(4);
    mSettings.setEngineSettings(engines, 2);
}

EffectsManager::~EffectsManager() {
    lumo::ILumoService* service = lumo::getService();
    service->setFileIO(nullptr);
    service->setLog(nullptr);
}

int EffectsManager::toSdkLogLevel(int engineLevel) {
    if (engineLevel < lumo::LogLevel_Debug || engineLevel > lumo::LogLevel_Error) return -1;
    return engineLevel + 1;
}

void EffectsManager::log(int level, const char* /*file*/, int /*line*/, const char* function, const char* message) {
    int sdkLevel = toSdkLogLevel(level);
    if (sdkLevel < 0) return;
    writeSdkLog(sdkLevel, std::string(function ? function : "") + ": " + (message ? message : ""));
}

void EffectsManager::writeSdkLog(int sdkLevel, const std::string& text) {
    quon::formatSdkLog(0, __LINE__, sdkLevel, quon::kSdkLogTagManager, "%s", text.c_str());
}

int EffectsManager::readFile(const char* path, char** buffer, unsigned* length) {
    constexpr int kReadFailure = quon::kSdkErrorFileRead;
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!path || !buffer || !length) return kReadFailure;
    // Only regular files: a directory gives a bogus size, and opening a FIFO would block.
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return kReadFailure;
    FILE* file = std::fopen(path, "rb");
    if (!file) return kReadFailure;
    int result = kReadFailure;
    // Checked again on the open file: the path may have been replaced in between.
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<unsigned long long>(info.st_size) <= UINT_MAX) {
        size_t size = static_cast<size_t>(info.st_size);
        if (size == 0) {
            result = 0;
        } else if (char* data = new (std::nothrow) char[size]) {
            if (std::fread(data, 1, size, file) == size) {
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

int EffectsManager::setModels(const std::vector<std::string>& directories) {
    forgetHeldErrors(Settings_Models);
    lumo::IFileIO* reader = lumo::getService()->getFileIO();
    if (!reader) reader = this;
    std::vector<lumo::FilterModelSettings> entries(directories.size());
    for (size_t i = 0; i < directories.size(); ++i) {
        const std::string& directory = directories[i];
        std::string base = withTrailingSlash(directory);
        std::string text;
        if (!readText(reader, base + "config.json", &text)) {
            // Directories without a configuration are model bundles, recognised by their name.
            int type = contains(directory, "FaceDetection") ? 2086 : contains(directory, "Segmentation") ? 2010 : 0;
            if (type == 0) {
                // The description names the directory: the host may have handed over several.
                reportSettingsError(Settings_Models, quon::kSdkErrorModelSetting,
                                    std::string(kErrorFileNotFound) + ": " + directory,
                                    "model directory " + directory +
                                        ": no readable config.json, and its name is no model kind "
                                        "(FaceDetection, Segmentation)");
                return quon::kSdkErrorModelSetting;
            }
            lumo::ModelSetting bundle;
            bundle.setModelPath(directory.c_str());
            entries[i].setFilterType(type);
            entries[i].setModelSettings(&bundle, 1);
            continue;
        }
        if (!parseModelConfig(text, base, &entries[i])) {
            reportSettingsError(Settings_Models, quon::kSdkErrorModelSetting,
                                std::string(kErrorJsonParse) + ": " + base + "config.json",
                                "model directory " + directory + ": config.json is not a model configuration");
            return quon::kSdkErrorModelSetting;
        }
    }
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    mSettings.setFilterModelSettings(entries.data(), static_cast<int>(entries.size()));
    return 0;
}

int EffectsManager::setResources(const std::vector<std::string>& directories) {
    forgetHeldErrors(Settings_Resources);
    lumo::IFileIO* reader = lumo::getService()->getFileIO();
    if (!reader) reader = this;
    for (const std::string& directory : directories) {
        std::string base = withTrailingSlash(directory);
        std::string text;
        const bool read = readText(reader, base + "config.json", &text);
        if (!read) {
            reportSettingsError(Settings_Resources, quon::kSdkErrorFileRead, base,
                                "resource directory " + directory + ": no readable config.json");
        }
        // What a configuration that cannot be used reports, with the cause in the log.
        auto unusable = [&](const char* why) {
            reportSettingsError(Settings_Resources, quon::kSdkErrorFileRead, kErrorResourceRead,
                                "resource directory " + directory + ": " + why);
        };

        rapidjson::Document document;
        if (!lumo::parseJson(text.data(), text.size(), &document) || !document.IsObject()) {
            unusable(read ? "config.json is not a JSON object" : "nothing read");
            continue;
        }
        auto filter = document.FindMember("filter");
        if (filter == document.MemberEnd()) continue;
        if (!filter->value.IsInt()) {
            unusable("\"filter\" is not an integer");
            continue;
        }
        const char* key = resourceKeyOf(filter->value.GetInt());
        if (!key) continue;
        auto resources = document.FindMember("resources");
        if (resources == document.MemberEnd()) continue;
        if (!resources->value.IsObject()) {
            unusable("\"resources\" is not an object");
            continue;
        }
        auto value = resources->value.FindMember(key);
        if (value == resources->value.MemberEnd()) continue;
        if (!value->value.IsString()) {
            unusable("its resource path is not a string");
            continue;
        }
        std::string path = base + stringOf(value->value);
        switch (filter->value.GetInt()) {
            case 1015: {
                std::lock_guard<std::mutex> lock(mSettingsMutex);
                mSettings.setCommonPath(lumo::CString(path.c_str()));
                break;
            }
            case 3001: {
                std::lock_guard<std::mutex> lock(mPathsMutex);
                mWhiteningLookupPath = path;
                break;
            }
            case 3005: {
                std::lock_guard<std::mutex> lock(mPathsMutex);
                mRosyLookupPath = path;
                break;
            }
            case 3030: {
                std::lock_guard<std::mutex> lock(mPathsMutex);
                mTeethLookupPath = path;
                break;
            }
        }
    }
    return 0;
}

int EffectsManager::setAdvancedConfig(const std::string& config) {
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    size_t start = 0;
    while (start <= config.size()) {
        size_t end = config.find(';', start);
        if (end == std::string::npos) end = config.size();
        std::string piece = config.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        // "a=b=c" has the key a and the value c; a piece without "=" is both.
        std::string key = piece.substr(0, piece.find('='));
        std::string value = piece.substr(piece.rfind('=') + 1);
        if (key == "resolution") mSettings.setResolutionLevel(resolutionLevelOf(value));
        else if (key == "performance") mSettings.setPerformance(value == "true");
    }
    return 0;
}

lumo::LumoServiceSettings EffectsManager::getSettings() const {
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    return mSettings;
}

std::string EffectsManager::getWhiteningLookupPath() const {
    std::lock_guard<std::mutex> lock(mPathsMutex);
    return mWhiteningLookupPath;
}

std::string EffectsManager::getRosyLookupPath() const {
    std::lock_guard<std::mutex> lock(mPathsMutex);
    return mRosyLookupPath;
}

std::string EffectsManager::getTeethLookupPath() const {
    std::lock_guard<std::mutex> lock(mPathsMutex);
    return mTeethLookupPath;
}

std::shared_ptr<EffectsInstance> EffectsManager::create(void** handle) {
    {
        std::lock_guard<std::mutex> lock(mSettingsMutex);
        lumo::getService()->setSettings(mSettings);
    }
    if (auto existing = findInstance(*handle)) return existing;
    auto instance = std::make_shared<EffectsInstance>();
    instance->holdErrors(heldErrors());
    {
        std::lock_guard<std::mutex> lock(mRegistryMutex);
        uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(instance.get())) ^ kHandleMask;
        *handle = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
        mRegistry[value] = instance;
    }
    int result = instance->init();
    quon::printDebugLine("vux init engine. error code: %d\n", result);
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

std::vector<std::shared_ptr<EffectsInstance>> EffectsManager::registeredInstances() {
    std::lock_guard<std::mutex> lock(mRegistryMutex);
    std::vector<std::shared_ptr<EffectsInstance>> instances;
    for (auto& entry : mRegistry) instances.push_back(entry.second);
    return instances;
}

void EffectsManager::broadcast(int code, const std::string& description) {
    for (auto& instance : registeredInstances()) instance->OnError(code, description);
}

void EffectsManager::reportSettingsError(SettingsKind kind, int code, const std::string& description,
                                         const std::string& cause) {
    writeSdkLog(quon::SdkLogLevel_Warn, std::string(kind == Settings_Models ? "[setModels] " : "[setResources] ") +
                                            cause);
    const auto instances = registeredInstances();
    const bool heard = std::any_of(instances.begin(), instances.end(), [](const auto& instance) {
        return instance->getState() != EffectsInstance::State_Destroyed;
    });
    if (heard) {
        broadcast(code, description);
        return;
    }
    std::lock_guard<std::mutex> lock(mHeldErrorsMutex);
    mHeldErrors[kind].push_back(HeldError{code, description});
}

void EffectsManager::forgetHeldErrors(SettingsKind kind) {
    std::lock_guard<std::mutex> lock(mHeldErrorsMutex);
    mHeldErrors[kind].clear();
}

std::vector<HeldError> EffectsManager::heldErrors() const {
    std::lock_guard<std::mutex> lock(mHeldErrorsMutex);
    std::vector<HeldError> errors = mHeldErrors[Settings_Models];
    errors.insert(errors.end(), mHeldErrors[Settings_Resources].begin(), mHeldErrors[Settings_Resources].end());
    return errors;
}

void EffectsManager::runDeferred() {
    for (auto& instance : registeredInstances()) instance->runDeferred();
}

std::string EffectsManager::getVersionBanner() const {
    return std::string("EffectsVersion: ") + "1.1.0.393-release" + ", LumoVersion: " + lumo::kLumoVersion;
}
