/*
 * Holds the settings as deep-copied values: lists of engine and filter model entries, the latter
 * with their own model lists and path strings. Setters copy the caller's arrays, while getters
 * lend pointers into the vectors, valid only until that list is replaced or its owner goes.
 */
#include "core/LumoServiceSettings.h"

#include <cstring>
#include <utility>

namespace lumo {

namespace {
char* duplicate(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    // The extra byte carries the terminator: "abc" copies 4 bytes.
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Builds the new list before the old one goes, so a list may be replaced by (a part of) itself.
template <typename T>
void replaceList(std::vector<T>& target, const T* source, int count) {
    // Callers have already ruled out a null source and a count below 1.
    std::vector<T> copy(source, source + count);
    target.swap(copy);
}
}  // namespace

CString::CString(const char* text) : mText(duplicate(text)) {}

CString::CString(const CString& other) : mText(duplicate(other.mText)) {}

CString& CString::operator=(const CString& other) {
    // Assigning a null string keeps the old text, whereas copy construction from one gives null.
    if (this == &other || !other.mText) return *this;
    char* copy = duplicate(other.mText);
    delete[] mText;
    mText = copy;
    return *this;
}

CString::~CString() { delete[] mText; }

void CString::swap(CString& other) noexcept { std::swap(mText, other.mText); }

void ModelSetting::setModelPath(const char* path) {
    // Null leaves the current path in place. The temporary is built first, so path may point into
    // the text being replaced.
    if (path) mModelPath = CString(path);
}

void ModelSetting::setMetalLibPath(const char* path) {
    if (path) mMetalLibPath = CString(path);
}

const char* ModelSetting::getMetalLibPath() {
    // A path set explicitly or derived earlier wins. Otherwise the model's directory is used:
    // "/data/m/face.mnn" gives "/data/m/mnn.ios.metallib", and a model path without a slash gives
    // null. The result is stored in the member so that the returned pointer outlives this call.
    if (!mMetalLibPath.isNull()) return mMetalLibPath.c_str();
    const char* model = mModelPath.c_str();
    if (!model) return nullptr;
    const char* slash = std::strrchr(model, '/');
    if (!slash) return nullptr;
    std::string derived(model, static_cast<size_t>(slash - model));
    derived += "/mnn.ios.metallib";
    mMetalLibPath = CString(derived.c_str());
    return mMetalLibPath.c_str();
}

FilterModelSettings& FilterModelSettings::operator=(const FilterModelSettings& other) {
    if (this == &other) return *this;
    // Copy and swap also carries over null paths, which element-wise assignment would skip because
    // of CString's operator=.
    std::vector<ModelSetting> copy(other.mModels);
    mModels.swap(copy);
    mFilterType = other.mFilterType;
    return *this;
}

void FilterModelSettings::setModelSettings(const ModelSetting* models, int count) {
    if (count <= 0 || !models) return;
    replaceList(mModels, models, count);
}

void FilterModelSettings::getModelSettings(const ModelSetting** models, int* count) const {
    if (models) *models = mModels.empty() ? nullptr : mModels.data();
    if (count) *count = static_cast<int>(mModels.size());
}

void EngineSetting::setBackends(const int* backends, int count) {
    // Unlike the other list setters, which ignore empty input, this one clears the list.
    if (count <= 0 || !backends) {
        mBackends.clear();
        return;
    }
    replaceList(mBackends, backends, count);
}

void EngineSetting::getBackends(const int** backends, int* count) const {
    if (backends) *backends = mBackends.empty() ? nullptr : mBackends.data();
    if (count) *count = static_cast<int>(mBackends.size());
}

LumoServiceSettings& LumoServiceSettings::operator=(const LumoServiceSettings& other) {
    if (this == &other) return *this;
    // Everything that can throw on allocation happens before the first swap, so a failure leaves
    // this object unchanged. Swapping the common path also lets a null one replace the old text.
    std::vector<EngineSetting> engines(other.mEngineSettings);
    std::vector<FilterModelSettings> filters(other.mFilterModelSettings);
    CString commonPath(other.mCommonPath);
    mEngineSettings.swap(engines);
    mFilterModelSettings.swap(filters);
    mCommonPath.swap(commonPath);
    mResolutionLevel = other.mResolutionLevel;
    mPerformance = other.mPerformance;
    return *this;
}

void LumoServiceSettings::setEngineSettings(const EngineSetting* settings, int count) {
    if (count <= 0 || !settings) return;
    replaceList(mEngineSettings, settings, count);
}

void LumoServiceSettings::getEngineSettings(const EngineSetting** settings, int* count) const {
    if (settings) *settings = mEngineSettings.empty() ? nullptr : mEngineSettings.data();
    if (count) *count = static_cast<int>(mEngineSettings.size());
}

void LumoServiceSettings::setFilterModelSettings(const FilterModelSettings* settings, int count) {
    if (count <= 0 || !settings) return;
    replaceList(mFilterModelSettings, settings, count);
}

void LumoServiceSettings::getFilterModelSettings(const FilterModelSettings** settings, int* count) const {
    if (settings) *settings = mFilterModelSettings.empty() ? nullptr : mFilterModelSettings.data();
    if (count) *count = static_cast<int>(mFilterModelSettings.size());
}

void LumoServiceSettings::setPerformance(bool performance) {
    mPerformance = performance;
    // Performance mode caps the level at 1: 3 becomes 1, 0 stays 0. Turning it off does not bring
    // the earlier level back.
    if (performance && mResolutionLevel > 1) mResolutionLevel = 1;
}

}  // namespace lumo
