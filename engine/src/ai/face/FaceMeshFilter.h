// Finds and follows up to two faces in the converted camera frame and publishes them for the
// face effects.
// Reads:     the frame's origin (the converted camera frame of this call), analysed in the shape
//            of the frame the host handed over also when the inner size has another; its output
//            texture serves as the models' drawing surface.
// Publishes: face landmarks (data key 10001), detection boxes (10002) and the landmark
//            coordinates of the first face (10003), stamped with the frame. The landmarks are
//            those of the previous run, so they belong to the image the effects draw (the convert
//            filter hands the chain the previous call's frame). Calls the face-detection callback.
// Order 999; created as the dependency of every face effect; it cannot be disabled.
#pragma once

#include <memory>

#include "ai/face/FaceDetectionCallback.h"
#include "ai/face/model/FaceTypes.h"
#include "filters/Filter.h"

namespace lumo {

class FaceMeshInterpreter;

namespace filter {

class FaceMeshFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<IFaceMeshFilterRef, FaceMeshFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setFaceDetectionCallback(IFaceDetectionCallback* callback) override;
    };

    FaceMeshFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~FaceMeshFilter() override;

    void setEnable(bool enable) override;
    int getOrder() override { return 999; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

protected:
    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    void handleData(RenderParams* params);
    void seedLandmarkHistory();
    void shiftLandmarkHistory();
    void notifyFaceDetection();
    void fillCoordinates(int width, int height);
    // `image` described at the shape of the frame the host handed over.
    LumoTexture analysedFrame(const LumoTexture& image);

    std::shared_ptr<FaceMeshInterpreter> interpreter;
    std::shared_ptr<FaceLandmarkResult> older;
    std::shared_ptr<FaceLandmarkResult> newest;
    std::shared_ptr<FaceLandmarkResult> previous;  // the published one
    std::shared_ptr<LandmarkCoordinates> coordinates;
    std::shared_ptr<FaceDetectResult> detectResult;
    FaceDetectResult analysedDetect;  // the interpreter's, in the pixels of the analysed shape
    int analysedWidth = 0, analysedHeight = 0;
    IFaceDetectionCallback* callback = nullptr;  // not owned; set and read on the render thread
};

}  // namespace filter
}  // namespace lumo
