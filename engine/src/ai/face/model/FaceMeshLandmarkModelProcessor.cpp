/*
 * Runs the face mesh model on a crop turned by the region's roll. faceLandmarkInput computes the
 * quad and texture coordinates and leaves drawing and upload to the base class;
 * invokeFacemesLandmark runs the engine and decodes points and score. init comes first, then
 * setInputTexture for the frame, then the input and invoke calls in that order.
 */
#include "ai/face/model/FaceMeshLandmarkModelProcessor.h"

#include "ai/face/model/FaceLandmarkDecoder.h"
#include "ai/face/model/FaceModelInput.h"
#include "ai/mnn/AIEngineCache.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLProgram.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {

FaceMeshLandmarkModelProcessor::~FaceMeshLandmarkModelProcessor() {
    releaseTensors();
    pixels.clear();
    engine.reset();
}

void FaceMeshLandmarkModelProcessor::releaseTensors() {
    // Tensors hold host copies only while the engine that filled them is kept (see init).
    if (!engine) return;
    for (TensorInfo* tensor : {&input, &points, &score}) engine->releaseTensor(tensor);
}

bool FaceMeshLandmarkModelProcessor::init(LumoContext* context, AISetting* setting) {
    LUMO_LOGI(LogTag_AI, "FaceMeshInterpreter: init start");
    // Comes before the reset because releaseTensors needs the old engine; this lets init be called
    // again on the same object.
    releaseTensors();
    engine.reset();
    FaceMeshBaseModelProcessor::init(context, setting);
    std::shared_ptr<AIEngineCache> cache = context ? context->getAIEngineCache() : nullptr;
    std::shared_ptr<AIEngine> made = cache ? cache->makeEngine(context, AIEngineKey_FaceLandmark, setting) : nullptr;
    if (!made) {
        reportInitFailure(context, "FaceMeshInterpreter: create face mesh inference fail, check the config please!");
        return false;
    }
    const bool found = made->getTensorByName(false, "input_1", &input) == 0 &&
                       made->getTensorByName(true, "conv2d_21", &points) == 0 &&
                       made->getTensorByName(true, "conv2d_31", &score) == 0;
    // The crop is read back from the drawing area, so a larger input would be read past it; the
    // decoding reads 468 x 3 point values and one score.
    const bool usable = found && isImageInput(input) &&
                        face::modelInputFits(input.shape[2], input.shape[1], face::kLandmarkDrawArea) &&
                        holdsFloats(points, size_t(kFaceMeshPointCount) * face::kMeshPointValues) &&
                        holdsFloats(score, 1);
    if (!usable) {
        // Cleans up through made, since engine stays null until the model is accepted. A refused
        // model therefore leaves the later calls returning early.
        for (TensorInfo* tensor : {&input, &points, &score}) made->releaseTensor(tensor);
        reportInitFailure(context, "FaceMeshInterpreter: face mesh model does not fit, check the model please!");
        return false;
    }
    engine = made;
    this->context = context;
    return true;
}

void FaceMeshLandmarkModelProcessor::faceLandmarkInput(int textureId, const FaceRegion& region) {
    if (!engine || !program) return;
    float vertices[8];
    float texCoords[8];
    // Shrinks the quad so that the crop fills exactly the pixels read back. For a 192-wide input
    // in the 600 area the right edge is 192 / 600 * 2 - 1 = -0.36, which lands on pixel 192.
    face::meshCropQuad(input.shape[2], input.shape[1], vertices);
    // Divides by the frame sizes, which are 0 until setInputTexture has run and would give
    // non-finite coordinates. A zAngle of 0.5236 is passed to the rotation as about -30 degrees.
    face::meshCropTexCoords(region, imageWidth, imageHeight, texCoords);
    // Describes the texture with the stored frame size, so textureId must belong to a frame of
    // that size.
    LumoTexture frame(textureId, imageWidth, imageHeight, 0);
    drawLandmarkInput(context, frame, vertices, texCoords, face::kLandmarkDrawArea, &input, engine.get(), &pixels);
}

int FaceMeshLandmarkModelProcessor::invokeFacemesLandmark(FaceLandmark* out) {
    // Points and score are separate outputs and both must reach the host before decoding. A null
    // out stops the chain before the model runs, and any failed step ends in the shared -1 path.
    const bool ran = engine && out && engine->run() && engine->copyToHost(&points) && engine->copyToHost(&score) &&
                     face::decodeMeshLandmarks(static_cast<const float*>(points.data), elementCount(points),
                                               static_cast<const float*>(score.data), elementCount(score),
                                               input.shape[2], input.shape[1], out);
    if (!ran) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter run face landmark fail");
        return -1;
    }
    return 0;
}

}  // namespace lumo
