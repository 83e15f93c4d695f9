// The face detector on the GPU frame: the frame drawn letterboxed into the model input and read
// back, normalised, run, and decoded into at most two faces in frame pixels (FaceDetectDecoder).
// It also offers the face region operations the interpreter tracks faces with (FaceRegionOps).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceAnchors.h"
#include "ai/face/model/FaceMeshBaseModelProcessor.h"
#include "ai/face/model/FaceTypes.h"
#include "ai/mnn/AIEngine.h"

namespace lumo {

class FaceMeshDetectBoxesProcessor : public FaceMeshBaseModelProcessor {
public:
    FaceMeshDetectBoxesProcessor() = default;
    ~FaceMeshDetectBoxesProcessor() override;

    // The detector of the context's engine cache (key 1) and its three tensors. Fails, reporting
    // error 16 for the face mesh filter, when there is no engine, a tensor is missing, the input
    // is not a float image of positive size or an output holds fewer values than the 840 anchors
    // need.
    bool init(LumoContext* context, AISetting* setting) override;

    // Draws the frame (texture `textureId`, width x height) into the bound frame buffer at the
    // model input's size, reads it back and uploads it as the next input. The bound colour
    // attachment must be at least the input's size.
    void detectInput(LumoContext* context, int textureId, int width, int height);
    // 0 with `out` filled (possibly with no face); -1 when the model did not run, `out` untouched.
    int detectFace(FaceDetectResult* out);

    int createBlazeFaceAnchors();
    void decodeBounds(std::vector<FaceDetectBox>* candidates, float threshold);
    void nonMaxSuppression(const std::vector<FaceDetectBox>& candidates, std::vector<FaceDetectBox>* kept,
                           float iouThreshold);
    void packFaceResult(FaceDetectResult* out, const std::vector<FaceDetectBox>& kept);

    FaceRegion regionFromDetection(const FaceDetectBox& box);
    FaceRegion regionFromLandmarks(const FaceLandmark& face);
    void keepPreviousRegion(FaceRegion* current, const FaceRegion& previous);

private:
    void releaseTensors();

    std::shared_ptr<AIEngine> engine;  // set only once init has succeeded
    TensorInfo scores;
    TensorInfo boxes;
    std::vector<uint8_t> pixels;
    std::vector<FaceAnchor> anchors;
    LumoContext* context = nullptr;
};

}  // namespace lumo
