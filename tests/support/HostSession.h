// A host's session through the C functions with the real models: the environment, one frame
// after another handed over as the host's texture (refilled each frame, as a camera fills it),
// and what the host is told (faces and errors). For the checks, what the engine published for
// the frame it drew: the face landmarks and the person mask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/face/model/FaceTypes.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"

namespace lumo {
class LumoContext;
}

namespace lumotest {

class HostSession {
public:
    // The models of realModelsDir()/<folder> for every folder. Without them, nothing is made and
    // `why` says what is missing.
    HostSession(const std::vector<std::string>& modelFolders, std::string* why);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    bool ok() const { return handle != nullptr; }
    quon_effects_handle handle = nullptr;

    // quon_effects_init_env.
    void initEnv(int width, int height);
    // One frame with the library's clock at `ms`; returns the result as the host reads it back.
    // `faces` then holds what the face callback was told during the call.
    Image process(const Image& frame, double ms);

    std::vector<quon_effects_face_detection_result> faces;
    int faceCalls = 0;              // face callbacks during the last frame
    std::vector<int> errors;        // every error code so far
    std::vector<std::string> descriptions;

    // The engine's published face landmarks (data key 10001), null when there are none.
    std::shared_ptr<lumo::FaceLandmarkResult> landmarks() const;
    // The engine's published person mask (10005) read back, empty when there is none.
    Image mask() const;
    // The engine's inner size.
    void innerSize(int* width, int* height) const;

private:
    std::shared_ptr<lumo::LumoContext> context() const;
    GLuint texture = 0;
    int textureWidth = 0, textureHeight = 0;
};

}  // namespace lumotest
