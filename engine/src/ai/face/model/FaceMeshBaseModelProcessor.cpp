#include "ai/face/model/FaceMeshBaseModelProcessor.h"

#include "ai/mnn/AIEngine.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/FilterType.h"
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

}  // namespace lumo
