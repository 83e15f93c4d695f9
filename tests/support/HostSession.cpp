/*
 * Drives the effects library as a host would and records what it reports. The constructor sets the
 * model directories, creates the handle and registers the callbacks; a test then calls initEnv()
 * and process() for each frame. The callbacks find their session through gSession, so two sessions
 * can't record side by side. landmarks(), mask() and innerSize() go past the C functions, from the
 * handle to the engine's context.
 */
#include "support/HostSession.h"

#include "EffectsManager.h"
#include "core/LumoContext.h"
#include "core/LumoDataItem.h"
#include "core/LumoEngine.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "util/TimeUtil.h"

namespace lumotest {

namespace {

// The session the callbacks report to: one at a time.
HostSession* gSession = nullptr;

void onFaces(void*, quon_effects_face_detection_result* faces, int count) {
    if (!gSession) return;
    ++gSession->faceCalls;
    // The results are copied out of the caller's array. A null array or a count of 0 or less
    // leaves the list empty, yet the call is still counted.
    gSession->faces.assign(faces, faces + (faces && count > 0 ? count : 0));
}

void onError(void*, int code, const char* description) {
    if (!gSession) return;
    gSession->errors.push_back(code);
    gSession->descriptions.push_back(description ? description : "");
}

}  // namespace

HostSession::HostSession(const std::vector<std::string>& modelFolders, std::string* why) {
    std::vector<std::string> dirs;
    for (const std::string& folder : modelFolders) {
        std::string missing;
        if (realModelSettings(folder, 1, &missing).empty()) {
            *why = "real models absent: " + missing;
            // Leaves handle null, so ok() is false and the destructor has no environment to tear
            // down.
            return;
        }
        dirs.push_back(realModelsDir() + "/" + folder);
    }
    // Filled only once dirs is complete, since these pointers refer to its strings and growing the
    // vector could move them.
    std::vector<const char*> paths;
    for (const std::string& dir : dirs) paths.push_back(dir.c_str());
    quon_effects_set_models(paths.data(), static_cast<int>(paths.size()));
    quon_effects_create(&handle);
    // Set before the callbacks are registered, because they drop whatever arrives while it is
    // null.
    gSession = this;
    quon_register_error_callback(handle, onError);
    quon_register_face_detection_callback(handle, onFaces);
}

HostSession::~HostSession() {
    if (handle) {
        quon_effects_uninit_env(handle);
        quon_effects_destroy(&handle);
    }
    if (texture) deleteTexture(texture);
    // A session made later may have taken over the pointer, and it must go on receiving.
    if (gSession == this) gSession = nullptr;
    // Model directories are the process's: the next session or test starts without them.
    EffectsManager::getInstance()->setModels({});
    // process() pins the clock, and the fixed time would otherwise carry over into the next test.
    lumo::clearFixedTimeMs();
}

void HostSession::initEnv(int width, int height) { quon_effects_init_env(handle, width, height); }

Image HostSession::process(const Image& frame, double ms) {
    // A change from 640 x 480 to 480 x 640 makes a new texture, though the pixel count is the
    // same.
    if (!texture || textureWidth != frame.width || textureHeight != frame.height) {
        if (texture) deleteTexture(texture);
        texture = uploadTexture(frame);
        textureWidth = frame.width;
        textureHeight = frame.height;
    } else {
        writeTexture(texture, frame);
    }
    lumo::setFixedTimeMs(ms);
    // Emptied before the call so that they describe this frame alone; errors and descriptions keep
    // growing.
    faces.clear();
    faceCalls = 0;
    const quon_effects_video_frame_param param{frame.width, frame.height, 2};
    const int result = quon_effects_process_texture(handle, static_cast<int>(texture), param);
    // Reads the texture the call names, not necessarily the one handed in, at the input's size.
    return readTexture(static_cast<GLuint>(result), frame.width, frame.height);
}

std::shared_ptr<lumo::LumoContext> HostSession::context() const {
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    // A missing instance or an engine of another type ends in a null context, which the callers
    // check for.
    auto engine = instance ? std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine()) : nullptr;
    return engine ? engine->getContext() : nullptr;
}

std::shared_ptr<lumo::FaceLandmarkResult> HostSession::landmarks() const {
    auto context = this->context();
    if (!context) return nullptr;
    return std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
        context->getOutputData(lumo::OutputDataKey_FaceLandmark));
}

Image HostSession::mask() const {
    auto context = this->context();
    if (!context) return Image();
    auto mask = std::dynamic_pointer_cast<lumo::LumoTexture>(context->getOutputData(lumo::OutputDataKey_SegmentMask));
    if (!mask || mask->id <= 0) return Image();
    Image image;
    // The mask lives in the engine's share group; read it where the engine draws.
    context->runOnThread([&] { image = readTexture(static_cast<GLuint>(mask->id), mask->width, mask->height); });
    return image;
}

void HostSession::innerSize(int* width, int* height) const {
    // Without a context, the caller gets the values of a default LumoSize.
    lumo::LumoSize inner;
    if (auto context = this->context()) context->getInnerSize(&inner);
    *width = inner.width;
    *height = inner.height;
}

}  // namespace lumotest
