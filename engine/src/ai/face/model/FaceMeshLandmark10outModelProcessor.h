// The ten-point landmark model, run on a face detection has just found: the region cut out
// upright (the model measures the roll), or turned by the quarter turn nearest its roll for a
// face lying on its side or upside down, drawn into the 64 x 64 drawing area, read back and run.
// Its points are placed in the frame and its eyes give the roll the mesh crop is turned by.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceMeshBaseModelProcessor.h"
#include "ai/face/model/FaceTypes.h"
#include "ai/mnn/AIEngine.h"

namespace lumo {

class FaceMeshLandmark10outModelProcessor : public FaceMeshBaseModelProcessor {
public:
    FaceMeshLandmark10outModelProcessor() = default;
    ~FaceMeshLandmark10outModelProcessor() override;

    // The ten-point model of the context's engine cache (key 2) and its tensors. Fails, reporting
    // error 16 for the face mesh filter, when there is no engine, a tensor is missing, the input
    // is not a float image that fits the drawing area, or the output holds fewer than 20 values.
    bool init(LumoContext* context, AISetting* setting) override;

    // Draws the crop of `region` from `frame` (landmark10outCropTexCoords) into the bound frame
    // buffer, reads it back and uploads it. Texture coordinates use the size set by
    // setInputTexture.
    void faceLandmark10outInput(const LumoTexture& frame, const FaceRegion& region);
    // 0 with out.points[0..9] x and y in frame pixels and rollAngle (the face's roll in the frame)
    // set; -1 when the run failed.
    int invokeFacemes10outLandmark(FaceLandmark* out);

    double rollAngle = 0;  // radians, from the last run

private:
    void releaseTensors();

    std::shared_ptr<AIEngine> engine;  // set only once init has succeeded
    TensorInfo output;
    std::vector<uint8_t> pixels;
    FaceRegion region;
    LumoContext* context = nullptr;
};

}  // namespace lumo
