// The 468-point face mesh model: the face cut out of the frame through its region, turned by
// the region's roll so the eyes are level, drawn into the lower-left corner of the 600 x 600
// drawing area, read back and run. The points come out normalised over the crop; placing them
// in the frame is the interpreter's step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceMeshBaseModelProcessor.h"
#include "ai/face/model/FaceTypes.h"
#include "ai/mnn/AIEngine.h"

namespace lumo {

class FaceMeshLandmarkModelProcessor : public FaceMeshBaseModelProcessor {
public:
    FaceMeshLandmarkModelProcessor() = default;
    ~FaceMeshLandmarkModelProcessor() override;

    // The mesh model of the context's engine cache (key 3) and its tensors. Fails, reporting
    // error 16 for the face mesh filter, when there is no engine, a tensor is missing, the input
    // is not a float image that fits the drawing area, or an output holds fewer values than
    // 468 points and one score.
    bool init(LumoContext* context, AISetting* setting) override;

    // Draws the rotated crop of `region` from the frame set by setInputTexture into the bound
    // frame buffer, reads it back and uploads it.
    void faceLandmarkInput(int textureId, const FaceRegion& region);
    // 0 with out.score and out.points (x, y over the crop, z) set; -1 when the run failed.
    int invokeFacemesLandmark(FaceLandmark* out);

private:
    void releaseTensors();

    std::shared_ptr<AIEngine> engine;  // set only once init has succeeded
    std::vector<uint8_t> pixels;
    TensorInfo points;
    TensorInfo score;
    LumoContext* context = nullptr;
};

}  // namespace lumo
