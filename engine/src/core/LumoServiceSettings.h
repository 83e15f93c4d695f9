// Settings handed from the SDK layer to the engine service: inference engines, the models of each
// filter type, resolution level, performance flag and the root of built-in resources. Every type
// owns its text and lists and copies them deeply, so the SDK's object and the service's copy never
// share memory.
#pragma once

#include <string>
#include <vector>

#include "filters/FilterType.h"

namespace lumo {

// A minimal owned text that may be null.
class CString {
public:
    CString() = default;
    CString(const char* text);  // NOLINT: converts from C text on purpose
    CString(const CString& other);
    // Copies only a non-null source: assigning a null CString keeps the current text.
    CString& operator=(const CString& other);
    ~CString();

    const char* c_str() const { return mText; }
    bool isNull() const { return mText == nullptr; }
    void swap(CString& other) noexcept;

private:
    char* mText = nullptr;
};

// One model file of a filter.
class ModelSetting {
public:
    ModelSetting() = default;
    ModelSetting(const ModelSetting& other) = default;
    // A null text in the source keeps this object's text (the texts' own assignment).
    ModelSetting& operator=(const ModelSetting& other) = default;
    ~ModelSetting() = default;

    // A null argument is ignored.
    void setModelPath(const char* path);
    const char* getModelPath() const { return mModelPath.c_str(); }
    void setMetalLibPath(const char* path);
    // The shader library beside the model when none was set ("/a/b/m.mnn" gives
    // "/a/b/mnn.ios.metallib"). The derived path is stored, so it outlives later model path
    // changes; a model path without "/" gives null.
    const char* getMetalLibPath();
    void setEngineType(int type) { mEngineType = type; }
    int getEngineType() const { return mEngineType; }
    void setBackend(int backend) { mBackend = backend; }
    int getBackend() const { return mBackend; }

private:
    CString mModelPath;
    CString mMetalLibPath;
    int mEngineType = 0;
    int mBackend = 1;
};

// The models of one filter type.
class FilterModelSettings {
public:
    FilterModelSettings() = default;
    FilterModelSettings(const FilterModelSettings& other) = default;
    // Replaces the whole list: models are copy-constructed, so no text of the old list survives.
    FilterModelSettings& operator=(const FilterModelSettings& other);
    ~FilterModelSettings() = default;

    void setFilterType(FilterType type) { mFilterType = type; }
    FilterType getFilterType() const { return mFilterType; }
    // A count of 0 or less keeps the current list; otherwise the models are copied.
    void setModelSettings(const ModelSetting* models, int count);
    // The stored list, not copied; valid until the next change of this object.
    void getModelSettings(const ModelSetting** models, int* count) const;

private:
    FilterType mFilterType = 0;
    std::vector<ModelSetting> mModels;
};

// One inference engine and the back ends it may use, in order of preference.
class EngineSetting {
public:
    EngineSetting() = default;
    EngineSetting(const EngineSetting& other) = default;
    EngineSetting& operator=(const EngineSetting& other) = default;
    ~EngineSetting() = default;

    void setEngineType(int type) { mEngineType = type; }
    int getEngineType() const { return mEngineType; }
    // A count of 0 or less (or a null list) leaves the engine without back ends.
    void setBackends(const int* backends, int count);
    void getBackends(const int** backends, int* count) const;
    void setThreadCount(int count) { mThreadCount = count; }
    int getThreadCount() const { return mThreadCount; }

private:
    int mEngineType = 0;
    std::vector<int> mBackends;
    int mThreadCount = 4;
};

class LumoServiceSettings {
public:
    LumoServiceSettings() = default;
    LumoServiceSettings(const LumoServiceSettings& other) = default;
    // Makes this object an exact copy, the common path included.
    LumoServiceSettings& operator=(const LumoServiceSettings& other);
    ~LumoServiceSettings() = default;

    // A count of 0 or less keeps the current list; otherwise the list is copied (it may be this
    // object's own list).
    void setEngineSettings(const EngineSetting* settings, int count);
    void getEngineSettings(const EngineSetting** settings, int* count) const;
    void setFilterModelSettings(const FilterModelSettings* settings, int count);
    void getFilterModelSettings(const FilterModelSettings** settings, int* count) const;

    // Index into the engine's candidate sizes, 0 (640 x 480) to 4 (1920 x 1080).
    void setResolutionLevel(int level) { mResolutionLevel = level; }
    int getResolutionLevel() const { return mResolutionLevel; }
    // Performance mode caps the resolution level at 1 when it is switched on; a later
    // setResolutionLevel may raise it again.
    void setPerformance(bool performance);
    bool getPerformance() const { return mPerformance; }

    // A null source keeps the current path.
    void setCommonPath(const CString& path) { mCommonPath = path; }
    const CString& getCommonPath() const { return mCommonPath; }

private:
    std::vector<EngineSetting> mEngineSettings;
    std::vector<FilterModelSettings> mFilterModelSettings;
    int mResolutionLevel = 2;
    bool mPerformance = false;
    CString mCommonPath;
};

}  // namespace lumo
