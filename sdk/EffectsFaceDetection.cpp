#include "EffectsFaceDetection.h"

#include <vector>

#include "DebugLine.h"
#include "HostCallback.h"
#include "filters/FilterType.h"

EffectsFaceDetection::~EffectsFaceDetection() {
    // The filter may outlive this controller: it must not call back into freed memory.
    if (mFaceMesh) mFaceMesh->setFaceDetectionCallback(nullptr);
}

void EffectsFaceDetection::onEngineReady() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!beginEnvironment()) return;
    }
    tryCreate();
}

void EffectsFaceDetection::tryCreate() {
    uint64_t environment = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mEnabled) return;
        environment = claimCreation();
    }
    if (!environment) return;
    int result = -1;
    // The engine hands out the face mesh filter's own handle for type 2086.
    auto faceMesh =
        std::dynamic_pointer_cast<lumo::IFaceMeshFilterRef>(createFilter(lumo::FilterType_FaceMesh, &result));
    if (faceMesh) faceMesh->setFaceDetectionCallback(this);
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        kept = faceMesh && isCurrent(environment);
        if (kept) mFaceMesh = faceMesh;
    }
    if (faceMesh && !kept) {
        // Made for an environment that ended meanwhile.
        faceMesh->setFaceDetectionCallback(nullptr);
        deleteFilter(faceMesh);
    }
    quon::printDebugLine("[DEBUG] create lumo face mesh filter: %d\n", result);
}

void EffectsFaceDetection::enable(bool on) {
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnabled = on;
        pending = state() == State_Pending;
    }
    if (pending) tryCreate();
    std::shared_ptr<lumo::IFaceMeshFilterRef> faceMesh;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        faceMesh = mFaceMesh;
    }
    // The face mesh filter cannot be switched off; the flag alone stops the results.
    if (faceMesh) faceMesh->setEnable(on);
}

void EffectsFaceDetection::setCallback(void* userData, quon_effects_face_detection_callback callback) {
    std::lock_guard<std::mutex> lock(mMutex);
    mUserData = userData;
    mCallback = callback;
}

void EffectsFaceDetection::onFaceDetected(int faceCount, const lumo::FaceDetectionInfo* faces) {
    // Empty while the last owner lets go of this controller; its destructor then unhooks it.
    std::shared_ptr<EffectsFeature> self = weak_from_this().lock();
    if (!self) return;
    quon_effects_face_detection_callback callback;
    void* userData;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mEnabled) return;
        callback = mCallback;
        userData = mUserData;
    }
    if (!callback || !userData) return;
    std::vector<quon_effects_face_detection_result> results;
    if (faceCount > 0 && faces) {
        results.resize(static_cast<size_t>(faceCount));
        for (int i = 0; i < faceCount; ++i) {
            results[i].score = faces[i].score;
            results[i].rect = {faces[i].rect.x, faces[i].rect.y, faces[i].rect.width, faces[i].rect.height};
        }
    }
    HostCallbackScope scope;
    callback(userData, results.empty() ? nullptr : results.data(), static_cast<int>(results.size()));
}

void EffectsFaceDetection::onEngineDestroyed() {
    std::shared_ptr<lumo::IFaceMeshFilterRef> dropped;
    std::lock_guard<std::mutex> lock(mMutex);
    endEnvironment();
    // The engine removed the filter in its unInit; only the handle is left to drop.
    dropped = std::move(mFaceMesh);
}
