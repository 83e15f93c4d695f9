/*
 * Supplies the tensor checks and the crop upload that the face model processors share. The checks
 * run during a processor's init and decide whether a model's tensors are usable. setInputTexture
 * records the frame sizes that crop coordinates are later divided by, so it comes before a
 * landmark crop. drawLandmarkInput then takes one crop from texture to engine: draw, read back,
 * normalise, upload.
 */
#include "ai/face/model/FaceMeshBaseModelProcessor.h"

#include "ai/face/model/FaceModelInput.h"
#include "ai/mnn/AIEngine.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/FilterType.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {

FaceMeshBaseModelProcessor::~FaceMeshBaseModelProcessor() = default;

bool FaceMeshBaseModelProcessor::init(LumoContext* context, AISetting* /*setting*/) {
    if (!context) return false;
    program = context->getFullDrawProgram();
    return true;
}

void FaceMeshBaseModelProcessor::setInputTexture(const LumoTexture& frame) {
    inputTexture.copyTextureInfo(frame);
    imageWidth = frame.width;
    imageHeight = frame.height;
}

size_t FaceMeshBaseModelProcessor::elementCount(const TensorInfo& tensor) {
    size_t count = 1;
    for (int dim : tensor.shape) {
        // An unset or dynamic dimension makes the whole count 0, so holdsFloats refuses the tensor
        // for any positive count. A 1 x 64 x 64 x 3 shape gives 12288.
        if (dim <= 0) return 0;
        count *= static_cast<size_t>(dim);
    }
    return count;
}

bool FaceMeshBaseModelProcessor::holdsFloats(const TensorInfo& tensor, size_t count) {
    return tensor.data && tensor.dataType == TensorDataType_Float && elementCount(tensor) >= count;
}

bool FaceMeshBaseModelProcessor::isImageInput(const TensorInfo& tensor) {
    const int height = tensor.shape[1];
    const int width = tensor.shape[2];
    if (height <= 0 || width <= 0 || tensor.shape[3] != 3) return false;
    return holdsFloats(tensor, static_cast<size_t>(height) * static_cast<size_t>(width) * 3);
}

void FaceMeshBaseModelProcessor::reportInitFailure(LumoContext* context, const char* message) {
    LUMO_LOGE(LogTag_AI, "%s", message);
    if (context) context->reportError(EngineError_InferenceFailed, FilterType_FaceMesh);
}

void FaceMeshBaseModelProcessor::drawLandmarkInput(LumoContext* context, const LumoTexture& source,
                                                   const float* vertices, const float* texCoords, int drawArea,
                                                   TensorInfo* input, AIEngine* engine, std::vector<uint8_t>* pixels) {
    const int width = input->shape[2];
    const int height = input->shape[1];
    const size_t pixelCount = size_t(width) * size_t(height);
    // Four bytes per pixel are read back; the buffer is reused between frames and refilled only
    // when the input size changes.
    if (pixels->size() != pixelCount * 4) pixels->assign(pixelCount * 4, 0);

    LumoTexture texture(source.id, source.width, source.height, source.colorFormat);
    DrawParams params;
    params.vertexCount = 4;
    params.vertices = vertices;
    params.vertexSize = 2;
    params.texCoords = texCoords;
    params.texCoordSize = 2;
    params.textures = &texture;
    params.textureCount = 1;
    params.matrix = kIdentityMatrix;
    // The viewport spans the drawing area, not the input: vertices decide which part the crop
    // covers, and the read below takes width x height.
    params.viewport = LumoRectangle(0, 0, drawArea, drawArea);
    program->draw(&params);

    if (!context || !context->dumpToBufferWithDefaultENV(width, height, pixels->data())) return;
    // Byte 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875, a different scale from the
    // detector's.
    face::normalizeLandmarkPixels(pixels->data(), pixelCount, static_cast<float*>(input->data));
    engine->copyFromHost(input);
}

}  // namespace lumo
