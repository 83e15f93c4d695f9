/*
 * Builds the path of the reference picture and runs the face mesh models once on such an image to
 * obtain a fixed set of points. measureReferenceFace() checks the model settings, sets up an
 * interpreter that lives for this one call, binds a work texture as render target and copies out
 * the first face.
 */
#include "filters/face_film/ReferenceFace.h"

#include "ai/face/FaceMeshInterpreter.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "util/AIUtil.h"

namespace lumo {

namespace {
// Both filters measure their reference in an operation of this name.
constexpr const char* kOperation = "countSrcKeyPoints";
}  // namespace

// Without service settings the common part is empty and the result is just "/res/normal_face.png".
std::string normalFacePath(LumoContext& context) {
    std::shared_ptr<const LumoServiceSettings> settings = context.getServiceSettings();
    const char* common = settings ? settings->getCommonPath().c_str() : nullptr;
    return std::string(common ? common : "") + "/res/normal_face.png";
}

// `points` must have room for kFaceMeshPointCount pairs, as the pointer carries no length. It is
// written only after a face was found, so on false it keeps what it held.
bool measureReferenceFace(const std::shared_ptr<LumoContext>& context, const LumoTexture& image, const char* who,
                          int tag, float (*points)[2]) {
    // Held while the model list is read: the list belongs to this copy of the settings.
    std::shared_ptr<const LumoServiceSettings> settings = context->getServiceSettings();
    const FilterModelSettings* filterSettings = findFilterSettings(settings.get(), FilterType_FaceMesh);
    const ModelSetting* models = nullptr;
    int count = 0;
    if (filterSettings) filterSettings->getModelSettings(&models, &count);
    // Only the first model's path is checked here; the whole list goes to the interpreter.
    if (!models || count <= 0 || !models[0].getModelPath()) {
        LUMO_LOGE_IN(kOperation, tag,
                     "%s: modelPath is null, did you set the modelSetting? This filter need two modelSettings", who);
        context->reportError(EngineError_ModelPathMissing, FilterType_FaceMesh);
        return false;
    }
    LUMO_LOGI_IN(kOperation, tag, "%s: onCreate：detectPath：%s", who, models[0].getModelPath());
    FaceMeshInterpreter interpreter;
    // A failed init reports itself; invoke then finds nothing.
    interpreter.init(context, models, count);
    LUMO_LOGI_IN(kOperation, tag, "%s: onCreate：inference Engine init succeed", who);
    // From scratch: the still image is detected, not tracked.
    interpreter.reset();
    std::shared_ptr<LumoTexture> work = context->applyTexture(TextureSizeClass_Full);
    if (!work) return false;
    bind_fbo(static_cast<GLuint>(work->id), static_cast<GLuint>(context->getFbo()));
    FaceDetectResult detect;
    auto result = std::make_unique<FaceLandmarkResult>();
    const int rc = interpreter.invoke(image, *work, &detect, result.get());
    interpreter.reset();
    // A run without an error can still find nothing, so the face count is checked too before
    // faces[0] is read.
    if (rc != 0 || result->faceCount <= 0) {
        LUMO_LOGW_IN(kOperation, tag, "%s no face in the reference face image, rc=%d", who, rc);
        return false;
    }
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        points[i][0] = result->faces[0].points[i][0];
        points[i][1] = result->faces[0].points[i][1];
    }
    return true;
}

}  // namespace lumo
