/*
 * Stands in for an engine and writes each create, handle change and handle deletion as a line of
 * text for tests to compare. Handles keep a pointer to the engine and report to it through record,
 * while take hands over the lines gathered so far. A face callback set through a face mesh handle
 * is kept in the engine, and detectFaces lets a test fire it.
 */
#include "support/RecordingEngine.h"

#include <utility>

#include "filters/FilterType.h"
#include "filters/lookup/LookupFilter.h"

namespace lumotest {
namespace {

// What every handle records; the two handle kinds below add their own operation.
template <typename Interface>
class RecordingRef : public Interface {
public:
    // The engine must outlive its handles, since even their destructor records through this
    // pointer.
    explicit RecordingRef(RecordingEngine* engine) : mEngine(engine) {}
    ~RecordingRef() override { mEngine->record("delete handle"); }
    // A bool prints as a digit, so switching on gives "enable 1".
    void setEnable(bool enable) override { mEngine->record("enable " + std::to_string(enable)); }
    bool isEnable() override { return true; }
    void setIntensity(int intensity) override { mEngine->record("intensity " + std::to_string(intensity)); }
    int getIntensity() override { return 0; }

protected:
    RecordingEngine* mEngine;
};

class RecordingLookupRef : public RecordingRef<lumo::ILookupFilterRef> {
public:
    using RecordingRef::RecordingRef;
    // A null path is spelled out because a std::string cannot be built from a null pointer.
    void setLookupTable(const char* path) override { mEngine->record(std::string("table ") + (path ? path : "(null)")); }
};

class RecordingFaceMeshRef : public RecordingRef<lumo::IFaceMeshFilterRef> {
public:
    using RecordingRef::RecordingRef;
    void setFaceDetectionCallback(lumo::IFaceDetectionCallback* callback) override {
        mEngine->setFaceCallback(callback);
    }
};

}  // namespace

// The call is recorded and onCreate run before `refuse` is checked, so refused calls appear too.
// The return value is 0 either way and `out` is left untouched on refusal, so callers must look at
// the handle. Types other than the face mesh get a lookup handle.
int RecordingEngine::createFilter(lumo::FilterType type, lumo::IFilterRef** out, lumo::FilterInitData*) {
    record("create " + std::to_string(type));
    if (onCreate) onCreate();
    if (refuse || !out) return 0;
    if (type == lumo::FilterType_FaceMesh) {
        *out = new RecordingFaceMeshRef(this);
    } else {
        *out = new RecordingLookupRef(this);
    }
    return 0;
}

void RecordingEngine::record(const std::string& call) {
    // The hook runs before the lock is taken, so it may call take or detectFaces without deadlock;
    // this call is not in the list yet.
    if (during) during(call);
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(call);
}

std::vector<std::string> RecordingEngine::take() {
    std::lock_guard<std::mutex> lock(mMutex);
    // The exchange empties the list, so the next take returns only newer calls.
    return std::exchange(mCalls, {});
}

void RecordingEngine::setFaceCallback(lumo::IFaceDetectionCallback* callback) {
    // Must come before the lock: record takes the same mutex, which is not recursive.
    record(callback ? "face callback on" : "face callback off");
    std::lock_guard<std::mutex> lock(mMutex);
    mFaceCallback = callback;
}

void RecordingEngine::detectFaces(const std::vector<lumo::FaceDetectionInfo>& faces) {
    lumo::IFaceDetectionCallback* callback = nullptr;
    {
        // The pointer is copied under the lock and called after its release, so the callback may
        // use the engine.
        std::lock_guard<std::mutex> lock(mMutex);
        callback = mFaceCallback;
    }
    if (callback) callback->onFaceDetected(static_cast<int>(faces.size()), faces.empty() ? nullptr : faces.data());
}

}  // namespace lumotest
