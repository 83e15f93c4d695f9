#include "ai/face/FaceMeshFilter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ai/face/FaceMeshInterpreter.h"
#include "ai/face/FaceResults.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "util/AIUtil.h"

namespace lumo {
namespace filter {

namespace {

// Frame and texture shapes this close count as one: the inner size is rounded to whole pixels.
constexpr double kSameShape = 0.01;

int errorOfInvoke(int rc) {
    if (rc == -1) return EngineError_FaceMeshInvokeFailed;
    if (rc == -2) return EngineError_FaceLandmarkFailed;
    return EngineError_InferenceFailed;
}

}  // namespace

void FaceMeshFilter::FilterRefImpl::setFaceDetectionCallback(IFaceDetectionCallback* callback) {
    post([callback](FaceMeshFilter& filter) { filter.callback = callback; });
}

FaceMeshFilter::FaceMeshFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

FaceMeshFilter::~FaceMeshFilter() = default;

void FaceMeshFilter::setEnable(bool enable) {
    if (!enable) LUMO_LOGW(LogTag_AI, "FaceMeshFilter::setEnable no one can stop me!");
    Filter::setEnable(true);
}

IFilterRef* FaceMeshFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                         const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void FaceMeshFilter::onCreate(FilterInitData* /*initData*/) {
    LUMO_LOGI(LogTag_CreateFilter, "FaceMeshFilter: onCreate：start");
    if (!mContext) return;
    // Held while the model list is read: the list belongs to this copy of the settings.
    std::shared_ptr<const LumoServiceSettings> settings = mContext->getServiceSettings();
    const FilterModelSettings* filterSettings = findFilterSettings(settings.get(), FilterType_FaceMesh);
    const ModelSetting* models = nullptr;
    int count = 0;
    if (filterSettings) filterSettings->getModelSettings(&models, &count);
    if (!models || count <= 0 || !models[0].getModelPath()) {
        LUMO_LOGE(LogTag_CreateFilter, "FaceMeshFilter: modelPath is null, did you set the modelSetting? ");
        mContext->reportError(EngineError_ModelPathMissing, FilterType_FaceMesh);
        return;
    }
    LUMO_LOGI(LogTag_CreateFilter, "FaceMeshFilter: onCreate：detectPath：%s", models[0].getModelPath());
    interpreter = std::make_shared<FaceMeshInterpreter>();
    // A failed init reports itself; the interpreter stays, and every frame then reports again.
    interpreter->init(mContext, models, count);
    LUMO_LOGI(LogTag_CreateFilter, "FaceMeshFilter: onCreate：inference Engine init succeed");
    older.reset();
    newest.reset();
    previous.reset();
    detectResult = std::make_shared<FaceDetectResult>();
    coordinates = std::make_shared<LandmarkCoordinates>();
    LUMO_LOGI(LogTag_CreateFilter, "FaceMeshFilter: onCreate：param init succeed");
}

void FaceMeshFilter::onInit(FilterInitParams* /*params*/) {}

std::shared_ptr<LumoTexture> FaceMeshFilter::onRender(RenderParams* params) {
    if (!interpreter) {
        LUMO_LOGE(LogTag_Render, "FaceMeshFilter: missing ai engine!!!!!");
        mContext->reportError(EngineError_InferenceFailed, FilterType_FaceMesh);
        return params->input;
    }
    newest = std::make_shared<FaceLandmarkResult>();
    // The origin is the frame of this call; without a convert filter ahead, the input is.
    const std::shared_ptr<LumoTexture>& image = params->origin ? params->origin : params->input;
    int rc = -3;
    if (image && params->output) {
        const LumoTexture analysed = analysedFrame(*image);
        rc = interpreter->invoke(analysed, *params->output, &analysedDetect, newest.get());
        // Published in the pixels of the frame the effects draw on.
        const double sx = double(image->width) / analysed.width, sy = double(image->height) / analysed.height;
        if (rc == 0) scaleFaceResult(newest.get(), sx, sy);
        detectResult->faceCount = analysedDetect.faceCount;
        std::copy(std::begin(analysedDetect.faces), std::end(analysedDetect.faces), detectResult->faces);
        scaleDetectResult(detectResult.get(), sx, sy);
    }
    if (rc == 0) {
        seedLandmarkHistory();
        handleData(params);
        shiftLandmarkHistory();
    } else {
        const int code = errorOfInvoke(rc);
        LUMO_LOGE(LogTag_Render, "FaceMeshFilter: inferenceEngine invoke fail. code=%d", code);
        mContext->reportError(code, FilterType_FaceMesh);
        newest.reset();
    }
    return params->input;
}

LumoTexture FaceMeshFilter::analysedFrame(const LumoTexture& image) {
    // A frame of another shape than the inner size's reaches the chain stretched to it, which
    // squeezes its faces past what the models find: it is analysed in its own shape. The crops
    // are drawn by texture coordinates, so the description's size is all that changes.
    LumoTexture analysed;
    analysed.copyTextureInfo(image);
    LumoSize frame;
    mContext->getRenderSize(&frame);
    if (frame.width > 0 && frame.height > 0 && image.width > 0 && image.height > 0) {
        const double frameAspect = double(frame.width) / frame.height;
        const double imageAspect = double(image.width) / image.height;
        if (frameAspect > imageAspect * (1.0 + kSameShape)) {
            analysed.width = static_cast<int>(std::lround(image.height * frameAspect));
        } else if (frameAspect < imageAspect / (1.0 + kSameShape)) {
            analysed.height = static_cast<int>(std::lround(image.width / frameAspect));
        }
    }
    if (analysed.width != analysedWidth || analysed.height != analysedHeight) {
        // Faces tracked in the pixels of another shape would be cropped in the wrong places.
        if (analysedWidth > 0) interpreter->reset();
        analysedWidth = analysed.width;
        analysedHeight = analysed.height;
        LUMO_LOGI(LogTag_AI, "FaceMeshFilter: frames of %d x %d in %d x %d textures, analysed as %d x %d", frame.width,
                  frame.height, image.width, image.height, analysed.width, analysed.height);
    }
    return analysed;
}

void FaceMeshFilter::seedLandmarkHistory() {
    if (previous) return;
    // The first successful frame publishes its own result.
    previous = newest;
    older = newest;
}

void FaceMeshFilter::shiftLandmarkHistory() {
    older = previous;
    previous = newest;
    newest.reset();
}

void FaceMeshFilter::handleData(RenderParams* params) {
    notifyFaceDetection();
    if (previous->faceCount > 0) computeFaceExtraPoints(&previous->faces[0]);
    previous->seq = params->seq;
    mContext->setOutputData(OutputDataKey_FaceLandmark, previous);
    detectResult->seq = params->seq;
    mContext->setOutputData(OutputDataKey_FaceDetect, detectResult);
    const int width = params->input ? params->input->width : 0;
    const int height = params->input ? params->input->height : 0;
    fillCoordinates(width, height);
    coordinates->seq = params->seq;
    mContext->setOutputData(OutputDataKey_LandmarkCoordinates, coordinates);
    LUMO_LOGI(LogTag_AI, "FaceMeshFilter: render finish, faceNum=%d", previous->faceCount);
}

void FaceMeshFilter::fillCoordinates(int width, int height) {
    fillLandmarkCoordinates(*previous, width, height, coordinates.get());
}

void FaceMeshFilter::notifyFaceDetection() {
    if (!callback) return;
    if (!previous || previous->faceCount <= 0) {
        callback->onFaceDetected(0, nullptr);
        return;
    }
    LumoSize renderSize;
    mContext->getRenderSize(&renderSize);
    // Face pixels are of the frame the filter was initialised with; the host sees the render size.
    const double sx = mWidth > 0 ? double(renderSize.width) / mWidth : 1.0;
    const double sy = mHeight > 0 ? double(renderSize.height) / mHeight : 1.0;
    FaceDetectionInfo faces[kMaxFaceCount];
    const int count = std::min(previous->faceCount, static_cast<int>(kMaxFaceCount));
    for (int i = 0; i < count; ++i) {
        const FaceRegion& region = previous->faces[i].region;
        faces[i].score = previous->faces[i].score;
        faces[i].rect.x = static_cast<int>((region.centerX - region.width / 2) * sx);
        faces[i].rect.y = static_cast<int>((mHeight - region.height / 2 - region.centerY) * sy);
        faces[i].rect.width = static_cast<int>(region.width * sx);
        faces[i].rect.height = static_cast<int>(region.height * sy);
    }
    callback->onFaceDetected(count, faces);
}

void FaceMeshFilter::onDestroy() {
    mContext->removeOutputData(OutputDataKey_FaceLandmark);
    mContext->removeOutputData(OutputDataKey_LandmarkCoordinates);
    // The interpreter's upright copy is a GL texture: it goes here, on the render thread.
    if (interpreter) interpreter->reset();
}

}  // namespace filter
}  // namespace lumo
