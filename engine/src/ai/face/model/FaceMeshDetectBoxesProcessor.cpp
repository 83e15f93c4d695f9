/*
 * Finds faces in a frame by running the detection model on a letterboxed copy of it. init obtains
 * the engine and checks its tensors, and detectInput fills the model input through GL. detectFace
 * then runs the model, copies the outputs to the host, decodes candidates against the anchors,
 * suppresses overlaps and packs the result. The sizes stored by detectInput link the two halves,
 * so both calls must concern the same frame.
 */
#include "ai/face/model/FaceMeshDetectBoxesProcessor.h"

#include <GLES3/gl3.h>

#include "ai/face/model/FaceDetectDecoder.h"
#include "ai/face/model/FaceModelInput.h"
#include "ai/face/model/FaceRegionOps.h"
#include "ai/mnn/AIEngineCache.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {

FaceMeshDetectBoxesProcessor::~FaceMeshDetectBoxesProcessor() {
    // Must come before engine.reset(): the tensors are released through the engine, and
    // releaseTensors does nothing once it is null.
    releaseTensors();
    pixels.clear();
    anchors.clear();
    engine.reset();
}

void FaceMeshDetectBoxesProcessor::releaseTensors() {
    // Tensors hold host copies only while the engine that filled them is kept (see init).
    if (!engine) return;
    for (TensorInfo* tensor : {&input, &scores, &boxes}) engine->releaseTensor(tensor);
}

bool FaceMeshDetectBoxesProcessor::init(LumoContext* context, AISetting* setting) {
    releaseTensors();
    engine.reset();
    this->context = context;
    // The result can be ignored here: without a context there is no cache either, so the missing
    // engine below makes init fail.
    FaceMeshBaseModelProcessor::init(context, setting);
    std::shared_ptr<AIEngineCache> cache = context ? context->getAIEngineCache() : nullptr;
    std::shared_ptr<AIEngine> made = cache ? cache->makeEngine(context, AIEngineKey_FaceDetect, setting) : nullptr;
    if (!made) {
        reportInitFailure(context, "FaceMeshInterpreter: create face detect inference fail, check the config please!");
        return false;
    }
    const bool found = made->getTensorByName(false, "input_1", &input) == 0 &&
                       made->getTensorByName(true, "Identity_1", &boxes) == 0 &&
                       made->getTensorByName(true, "Identity", &scores) == 0;
    // Decoding reads one score and 14 values for every anchor: a smaller output would be read
    // past its end.
    const bool usable = found && isImageInput(input) && holdsFloats(scores, kFaceDetectAnchorCount) &&
                        holdsFloats(boxes, size_t(kFaceDetectAnchorCount) * face::kFaceDetectBoxValues);
    if (!usable) {
        // Released through made because engine is still null at this point, which would turn
        // releaseTensors into a no-op. The list also covers tensors the short-circuited lookup
        // never reached.
        for (TensorInfo* tensor : {&input, &scores, &boxes}) made->releaseTensor(tensor);
        reportInitFailure(context, "FaceMeshInterpreter: face detect model does not fit, check the model please!");
        return false;
    }
    // Assigned after the checks, so a non-null engine tells detectInput and detectFace that the
    // tensor sizes have been verified.
    engine = made;
    LUMO_LOGI(LogTag_AI, "FaceMeshInterpreter: before createBlazeFaceAnchors");
    createBlazeFaceAnchors();
    LUMO_LOGI(LogTag_AI, "FaceMeshInterpreter: after createBlazeFaceAnchors");
    return true;
}

void FaceMeshDetectBoxesProcessor::detectInput(LumoContext* context, int textureId, int width, int height) {
    if (!engine) return;
    if (!context) context = this->context;
    // These four sizes define the letterbox and also its inverse in pointTransfer. Changing them
    // between drawing and decoding would shift the boxes.
    imageWidth = width;
    imageHeight = height;
    detectWidth = input.shape[2];
    detectHeight = input.shape[1];
    const size_t pixelCount = size_t(detectWidth) * size_t(detectHeight);
    if (pixels.size() != pixelCount * 4) pixels.assign(pixelCount * 4, 0);

    glViewport(0, 0, detectWidth, detectHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear is not limited by the viewport, so the bars beside the frame are black whatever the
    // buffer held before. Normalised, they reach the model as -1.
    glClear(GL_COLOR_BUFFER_BIT);
    // A 1024 x 512 frame in a 128 x 128 input, for example, gets the rectangle x 0, y 32, 128 x
    // 64. pointTransfer reverses this: model y 0.25 becomes frame y 512 and 0.75 becomes 0.
    LumoRectangle viewport = letterboxViewport();
    // With no program or an empty rectangle the draw is skipped, and the black input is still read
    // back and uploaded.
    if (program && viewport.width > 0 && viewport.height > 0) {
        LumoTexture frame(textureId, width, height, 0);
        // Rows kept in place: read-back row 0 is the frame's texture row 0, the model's top row.
        FullDrawProgram::drawTextureInRect(program.get(), &frame, &viewport, true);
    }
    if (!context || !context->dumpToBufferWithDefaultENV(detectWidth, detectHeight, pixels.data())) return;
    // Maps bytes 0..255 onto -1..1 and drops alpha, turning four bytes per pixel into three
    // floats.
    face::normalizeDetectPixels(pixels.data(), pixelCount, static_cast<float*>(input.data));
    engine->copyFromHost(&input);
}

int FaceMeshDetectBoxesProcessor::detectFace(FaceDetectResult* out) {
    if (!engine || !out || !engine->run()) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter run face detect fail");
        return -1;
    }
    // run leaves the results with the engine; decodeBounds reads the host copies, so both outputs
    // must be copied first.
    if (!engine->copyToHost(&scores) || !engine->copyToHost(&boxes)) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter run face detect fail");
        return -1;
    }
    std::vector<FaceDetectBox> candidates;
    std::vector<FaceDetectBox> kept;
    // The score threshold is applied before the overlap test, which then has fewer boxes to
    // compare.
    decodeBounds(&candidates, face::kFaceDetectScoreThreshold);
    nonMaxSuppression(candidates, &kept, face::kFaceDetectIouThreshold);
    packFaceResult(out, kept);
    return 0;
}

int FaceMeshDetectBoxesProcessor::createBlazeFaceAnchors() { return face::createBlazeFaceAnchors(&anchors); }

void FaceMeshDetectBoxesProcessor::decodeBounds(std::vector<FaceDetectBox>* candidates, float threshold) {
    face::FaceDetectOutputs outputs;
    outputs.scores = static_cast<const float*>(scores.data);
    outputs.scoreCount = elementCount(scores);
    outputs.boxes = static_cast<const float*>(boxes.data);
    outputs.boxValueCount = elementCount(boxes);
    face::decodeBounds(outputs, anchors.data(), anchors.size(), threshold, candidates);
}

void FaceMeshDetectBoxesProcessor::nonMaxSuppression(const std::vector<FaceDetectBox>& candidates,
                                                     std::vector<FaceDetectBox>* kept, float iouThreshold) {
    face::nonMaxSuppression(candidates, kept, iouThreshold);
}

void FaceMeshDetectBoxesProcessor::packFaceResult(FaceDetectResult* out, const std::vector<FaceDetectBox>& kept) {
    // Passes this object as the geometry, so the sizes set by the last detectInput are the ones in
    // use.
    face::packFaceResult(*this, out, kept);
}

FaceRegion FaceMeshDetectBoxesProcessor::regionFromDetection(const FaceDetectBox& box) {
    return face::regionFromDetection(box);
}

FaceRegion FaceMeshDetectBoxesProcessor::regionFromLandmarks(const FaceLandmark& face) {
    // Depends on imageHeight, so detectInput or setInputTexture must have run for the current
    // frame.
    return face::regionFromLandmarks(face, imageHeight);
}

void FaceMeshDetectBoxesProcessor::keepPreviousRegion(FaceRegion* current, const FaceRegion& previous) {
    face::keepPreviousRegion(current, previous);
}

}  // namespace lumo
