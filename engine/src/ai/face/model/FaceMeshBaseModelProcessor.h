// Base of the three face model processors. It keeps the frame being analysed and the sizes that
// the decoding geometry maps between, and the context's full-draw program with which every model
// input is drawn. The processors draw into whatever frame buffer their owner has bound and read
// the pixels back on the render thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceModelGeometry.h"
#include "ai/mnn/AIEngine.h"
#include "texture/LumoTexture.h"

class FullDrawProgram;

namespace lumo {

class AISetting;
class LumoContext;

class FaceMeshBaseModelProcessor : public FaceModelGeometry {
public:
    FaceMeshBaseModelProcessor() = default;
    virtual ~FaceMeshBaseModelProcessor();
    FaceMeshBaseModelProcessor(const FaceMeshBaseModelProcessor&) = delete;
    FaceMeshBaseModelProcessor& operator=(const FaceMeshBaseModelProcessor&) = delete;

    // Takes the context's shared full-draw program; false only without a context.
    virtual bool init(LumoContext* context, AISetting* setting);

    // The frame the next inputs are cut from: its description and its size.
    void setInputTexture(const LumoTexture& frame);

    // Size of the model's image input, which is drawn and read back at the lower left of the
    // bound frame buffer; 0 until init has found it.
    int inputWidth() const { return input.shape[2]; }
    int inputHeight() const { return input.shape[1]; }

protected:
    // An image input the processors can fill: float, positive height and width, three channels
    // (N,H,W,C host order), holding at least one H x W x 3 image.
    static bool isImageInput(const TensorInfo& tensor);
    // A float tensor with at least `count` elements.
    static bool holdsFloats(const TensorInfo& tensor, size_t count);
    static size_t elementCount(const TensorInfo& tensor);
    // Logs `message` as an error and reports the failure of the face mesh stage.
    static void reportInitFailure(LumoContext* context, const char* message);
    // Draws the crop of `source` given by `texCoords` over `vertices` (clip space) into the bound
    // frame buffer, with the viewport drawArea x drawArea, reads the input's width x height back
    // into `pixels`, normalises them into the landmark model's input and uploads it.
    void drawLandmarkInput(LumoContext* context, const LumoTexture& source, const float* vertices,
                           const float* texCoords, int drawArea, TensorInfo* input, AIEngine* engine,
                           std::vector<uint8_t>* pixels);

    std::shared_ptr<FullDrawProgram> program;
    LumoTexture inputTexture;
    TensorInfo input;  // the model's image input (N,H,W,C)
};

}  // namespace lumo
