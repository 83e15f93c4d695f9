#include "ai/face/FaceMeshFilter.h"

#include <algorithm>

#include "ai/face/FaceMeshInterpreter.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "util/AIUtil.h"

namespace lumo {
namespace filter {

namespace {

// Extra outline point k is the midpoint of these two mesh points.
constexpr int kExtraPointPairs[kFaceExtraPointCount][2] = {
    {148, 152}, {148, 176}, {176, 149}, {149, 150}, {150, 136}, {136, 172}, {172, 58}, {58, 132},
    {132, 93},  {93, 234},  {234, 127}, {356, 454}, {454, 323}, {323, 361}, {361, 288}, {288, 397},
    {397, 365}, {365, 379}, {379, 378}, {378, 400}, {400, 377}, {152, 377},
};

void computeExtraPoints(FaceLandmark* face) {
    for (int k = 0; k < kFaceExtraPointCount; ++k) {
        const float* a = face->points[kExtraPointPairs[k][0]];
        const float* b = face->points[kExtraPointPairs[k][1]];
        for (int c = 0; c < 3; ++c) face->extraPoints[k][c] = (a[c] + b[c]) * 0.5f;
    }
}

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
    if (image && params->output) rc = interpreter->invoke(*image, *params->output, detectResult.get(), newest.get());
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
    if (previous->faceCount > 0) computeExtraPoints(&previous->faces[0]);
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
    LandmarkCoordinates& out = *coordinates;
    out.count = kLandmarkCoordinateCount;
    if (previous->faceCount <= 0 || width <= 0 || height <= 0) {
        for (int i = 0; i < kLandmarkCoordinateCount; ++i) {
            out.vertices[i][0] = out.vertices[i][1] = 0.0f;
            out.texCoords[i][0] = out.texCoords[i][1] = 0.0f;
        }
        return;
    }
    const FaceLandmark& face = previous->faces[0];
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    auto place = [&](int index, const float* point) {
        out.vertices[index][0] = point[0] / w * 2.0f - 1.0f;
        out.vertices[index][1] = point[1] / h * 2.0f - 1.0f;
        out.texCoords[index][0] = point[0] / w;
        out.texCoords[index][1] = 1.0f - point[1] / h;
    };
    for (int i = 0; i < kFaceMeshPointCount; ++i) place(i, face.points[i]);
    for (int k = 0; k < kFaceExtraPointCount; ++k) place(kFaceMeshPointCount + k, face.extraPoints[k]);
    const int border = kFaceMeshPointCount + kFaceExtraPointCount;
    makeRectPoints(&out.vertices[border][0], -1.0f, -1.0f, 1.0f, 1.0f);
    makeRectPoints(&out.texCoords[border][0], 0.0f, 1.0f, 1.0f, 0.0f);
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
