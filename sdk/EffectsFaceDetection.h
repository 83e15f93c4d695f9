// Face detection (type 2086): keeps the face mesh filter in the chain while the host wants face
// results and hands each frame's faces to the host's callback.
#pragma once

#include <memory>

#include "EffectsFeature.h"
#include "ai/face/FaceDetectionCallback.h"
#include "quon_effects.h"

class EffectsFaceDetection : public EffectsFeature, public lumo::IFaceDetectionCallback {
public:
    explicit EffectsFaceDetection(std::weak_ptr<lumo::ILumoEngine> engine) : EffectsFeature(std::move(engine)) {}
    ~EffectsFaceDetection() override;
    void onEngineReady() override;
    void onEngineDestroyed() override;
    // Called by the face mesh filter on the render thread, also with a count of 0.
    void onFaceDetected(int faceCount, const lumo::FaceDetectionInfo* faces) override;

    void enable(bool on);
    void setCallback(void* userData, quon_effects_face_detection_callback callback);

private:
    void tryCreate();

    // Under mMutex.
    bool mEnabled = false;
    std::shared_ptr<lumo::IFaceMeshFilterRef> mFaceMesh;
    quon_effects_face_detection_callback mCallback = nullptr;
    void* mUserData = nullptr;
};
