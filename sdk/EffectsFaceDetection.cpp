#include "EffectsFaceDetection.h"

#include <cstdio>
#include <vector>

#include "core/ILumoEngine.h"
#include "filters/FilterType.h"

EffectsFaceDetection::~EffectsFaceDetection() {
    // The filter may outlive this controller: it must not call back into freed memory.
    if (mFaceMesh) mFaceMesh->setFaceDetectionCallback(nullptr);
    delete mFaceMesh;
}

void EffectsFaceDetection::onEngineReady() {
    if (mState.load() != State_Idle) return;
    mState.store(State_Pending);
    tryCreate();
}

void EffectsFaceDetection::tryCreate() {
    if (!mEngine || !mEnabled.load() || mState.load() != State_Pending) return;
    lumo::IFilterRef* ref = nullptr;
    int result = mEngine->createFilter(lumo::FilterType_FaceMesh, &ref, nullptr);
    mState.store(State_Created);
    // The engine hands out the face mesh filter's own handle for type 2086.
    mFaceMesh = dynamic_cast<lumo::IFaceMeshFilterRef*>(ref);
    if (!mFaceMesh) delete ref;
    if (mFaceMesh) mFaceMesh->setFaceDetectionCallback(this);
    std::printf("[DEBUG] create lumo face mesh filter: %d\n", result);
}

void EffectsFaceDetection::enable(bool on) {
    mEnabled.store(on);
    if (mState.load() == State_Pending) tryCreate();
    // The face mesh filter cannot be switched off; the flag alone stops the results.
    if (mFaceMesh) mFaceMesh->setEnable(on);
}

void EffectsFaceDetection::setCallback(void* userData, quon_effects_face_detection_callback callback) {
    std::lock_guard<std::mutex> lock(mCallbackMutex);
    mUserData = userData;
    mCallback = callback;
}

void EffectsFaceDetection::onFaceDetected(int faceCount, const lumo::FaceDetectionInfo* faces) {
    quon_effects_face_detection_callback callback;
    void* userData;
    {
        std::lock_guard<std::mutex> lock(mCallbackMutex);
        callback = mCallback;
        userData = mUserData;
    }
    if (!callback || !userData || !mEnabled.load()) return;
    std::vector<quon_effects_face_detection_result> results;
    if (faceCount > 0 && faces) {
        results.resize(static_cast<size_t>(faceCount));
        for (int i = 0; i < faceCount; ++i) {
            results[i].score = faces[i].score;
            results[i].rect = {faces[i].rect.x, faces[i].rect.y, faces[i].rect.width, faces[i].rect.height};
        }
    }
    callback(userData, results.empty() ? nullptr : results.data(), static_cast<int>(results.size()));
}

void EffectsFaceDetection::onEngineDestroyed() {
    mState.store(State_Idle);
    // The engine removed the filter in its unInit; only the handle is left to drop.
    delete mFaceMesh;
    mFaceMesh = nullptr;
}
