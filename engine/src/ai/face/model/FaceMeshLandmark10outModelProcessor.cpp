/*
 * Runs the ten-point landmark model on one face region. faceLandmark10outInput draws and uploads
 * the crop and remembers its region; invokeFacemes10outLandmark runs the model and decodes the
 * points with that region, storing the roll in rollAngle. The two are therefore called as a pair,
 * after init and setInputTexture.
 */
#include "ai/face/model/FaceMeshLandmark10outModelProcessor.h"

#include <GLES3/gl3.h>

#include "ai/face/model/FaceLandmarkDecoder.h"
#include "ai/face/model/FaceModelInput.h"
#include "ai/mnn/AIEngineCache.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLProgram.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {

namespace {
// Clip-space corners in the order left bottom, left top, right bottom, right top.
// landmark10outCropTexCoords writes its coordinates in the same order, and the two arrays are
// paired by index.
const float kFullQuad[8] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 1.0f};
}

FaceMeshLandmark10outModelProcessor::~FaceMeshLandmark10outModelProcessor() {
    releaseTensors();
    pixels.clear();
    engine.reset();
}

void FaceMeshLandmark10outModelProcessor::releaseTensors() {
    // Tensors hold host copies only while the engine that filled them is kept (see init).
    if (!engine) return;
    for (TensorInfo* tensor : {&input, &output}) engine->releaseTensor(tensor);
}

bool FaceMeshLandmark10outModelProcessor::init(LumoContext* context, AISetting* setting) {
    LUMO_LOGI(LogTag_AI, "FaceMeshInterpreter: initLandmark10out start");
    // Releases the tensors of an earlier init while their engine still exists; after the reset
    // they could no longer be released.
    releaseTensors();
    engine.reset();
    FaceMeshBaseModelProcessor::init(context, setting);
    std::shared_ptr<AIEngineCache> cache = context ? context->getAIEngineCache() : nullptr;
    std::shared_ptr<AIEngine> made =
        cache ? cache->makeEngine(context, AIEngineKey_FaceLandmark10, setting) : nullptr;
    if (!made) {
        reportInitFailure(context, "FaceMeshInterpreter: create face detect inference fail, check the config please!");
        return false;
    }
    const bool found = made->getTensorByName(false, "input_image", &input) == 0 &&
                       made->getTensorByName(true, "Identity", &output) == 0;
    // The input must fit the drawing area because the read-back covers the input's size; the
    // output needs an x and a y per point.
    const bool usable = found && isImageInput(input) &&
                        face::modelInputFits(input.shape[2], input.shape[1], face::kLandmark10outDrawArea) &&
                        holdsFloats(output, size_t(face::kLandmark10outPointCount) * 2);
    if (!usable) {
        // engine is not set yet, so the tensors go back through made.
        for (TensorInfo* tensor : {&input, &output}) made->releaseTensor(tensor);
        reportInitFailure(context,
                          "FaceMeshInterpreter: face landmark10out model does not fit, check the model please!");
        return false;
    }
    engine = made;
    this->context = context;
    return true;
}

void FaceMeshLandmark10outModelProcessor::faceLandmark10outInput(const LumoTexture& frame, const FaceRegion& region) {
    if (!engine || !program) return;
    // Kept for the decoding, which places the points in the frame from the region that was
    // cropped.
    this->region = region;
    detectWidth = input.shape[2];
    detectHeight = input.shape[1];

    glViewport(0, 0, detectWidth, detectHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    float texCoords[8];
    // The crop turns in quarter steps: a roll of 0.5 radians is 0.32 of a quarter and stays
    // upright, while 1.4 is 0.89 and turns by a full quarter.
    face::landmark10outCropTexCoords(region, imageWidth, imageHeight, texCoords);
    drawLandmarkInput(context, frame, kFullQuad, texCoords, face::kLandmark10outDrawArea, &input, engine.get(), &pixels);
}

int FaceMeshLandmark10outModelProcessor::invokeFacemes10outLandmark(FaceLandmark* out) {
    // The order matters: the output is copied after the run and decoded after the copy. If the run
    // or the copy fails, decoding is skipped and both out and rollAngle keep their values.
    const bool ran = engine && out && engine->run() && engine->copyToHost(&output) &&
                     face::decodeLandmark10out(static_cast<const float*>(output.data), elementCount(output), region,
                                               out, &rollAngle);
    if (!ran) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter run face landmark fail");
        return -1;
    }
    return 0;
}

}  // namespace lumo
