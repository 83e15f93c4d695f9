// What the face mesh filter hands the host each frame: one score and rectangle per face, in
// render-size pixels with y counted from the frame's first row, as the host sees the picture.
#pragma once

#include "core/LumoDataItem.h"
#include "filters/FilterRef.h"

namespace lumo {

struct FaceDetectionInfo {
    float score = 0;
    LumoRectangle rect;
};

// Implemented by the SDK layer; called synchronously on the render thread, also with a count of 0.
class IFaceDetectionCallback {
public:
    virtual void onFaceDetected(int faceCount, const FaceDetectionInfo* faces) = 0;

protected:
    ~IFaceDetectionCallback() = default;
};

class IFaceMeshFilterRef : public IFilterRef {
public:
    // Null stops the calls. Applied on the render thread; the caller waits.
    virtual void setFaceDetectionCallback(IFaceDetectionCallback* callback) = 0;
};

}  // namespace lumo
