// Turns one frame into at most two posed 468-point face meshes. Faces are found by the detector
// and measured by the ten-point model only when tracking has to start again (no tracked face, or
// once a second); otherwise each face is cropped around its mesh of the previous frame. Every
// interpreter of one engine context shares the context's cached model engines.
#pragma once

#include <memory>

#include "ai/face/model/FaceMeshDetectBoxesProcessor.h"
#include "ai/face/model/FaceMeshLandmark10outModelProcessor.h"
#include "ai/face/model/FaceMeshLandmarkModelProcessor.h"
#include "ai/face/model/FaceTypes.h"
#include "texture/LumoTexture.h"

class FullDrawProgram;

namespace eagl {
struct Sharegroup;
}

namespace lumo {

class LumoContext;
class ModelSetting;

class FaceMeshEngine {
public:
    virtual ~FaceMeshEngine() = default;
    // `settings` holds `count` model settings: detection, ten-point and mesh model, or a first
    // one naming a ".bundle" whose configuration lists the three.
    virtual bool init(const std::shared_ptr<LumoContext>& context, const ModelSetting* settings, int count) = 0;
    virtual int invoke(const LumoTexture& image, const LumoTexture& work, FaceDetectResult* detect,
                       FaceLandmarkResult* out) = 0;
};

class FaceMeshInterpreter : public FaceMeshEngine {
public:
    static constexpr double kDetectIntervalMs = 1000.0;
    static constexpr int kModelCount = 3;

    FaceMeshInterpreter() = default;
    ~FaceMeshInterpreter() override;
    FaceMeshInterpreter(const FaceMeshInterpreter&) = delete;
    FaceMeshInterpreter& operator=(const FaceMeshInterpreter&) = delete;

    // False, reporting error 16 for the face mesh filter, when the models cannot all be used; a
    // plain list shorter than three is refused before any of it is read.
    bool init(const std::shared_ptr<LumoContext>& context, const ModelSetting* settings, int count) override;

    // On the render thread, with the context's frame buffer bound to `work` (scratch, at least
    // the models' input sizes). 0 with `out` filled (possibly with no face), -4 when not
    // initialised, -3 for an image without texture or size or a null record, -2 when the mesh
    // model failed (out.faceCount 0). `detect` receives this frame's detection when detection
    // ran and keeps its content otherwise.
    int invoke(const LumoTexture& image, const LumoTexture& work, FaceDetectResult* detect,
               FaceLandmarkResult* out) override;

    // Forgets the tracked faces so that the next invoke detects; drops the upright copy. On the
    // render thread.
    void reset();

    // Places the mesh `raw` (points over the crop of `region`) in frame pixels and sets the
    // region's head-pose ratios; out's trailing region is the region with them.
    void compute3dFacePos(FaceLandmark* out, const FaceLandmark& raw, FaceRegion* region);

private:
    int collectRegions(FaceDetectResult* detect, FaceRegion regions[kMaxFaceCount]);
    void detectStep(FaceDetectResult* detect);
    // One detector run on `analysed`; 0, or -1 when the model did not run.
    int detectOn(const LumoTexture& analysed, FaceDetectResult* detect);
    int detectOnTurnedCopy(FaceDetectResult* detect);
    void releaseRotated();

    FaceMeshDetectBoxesProcessor detector;
    FaceMeshLandmark10outModelProcessor landmark10out;
    FaceMeshLandmarkModelProcessor landmark;
    LumoTexture image;
    LumoTexture work;
    std::shared_ptr<FullDrawProgram> program;
    double lastDetectTime = -1.0;
    bool initialised = false;
    FaceLandmarkResult lastResult;  // faces of the previous invoke: the tracked faces
    std::shared_ptr<LumoContext> context;
    // Landscape frames are detected on an upright copy; its GL texture is ours to delete, in a
    // context of the share group it was made in.
    std::shared_ptr<LumoTexture> rotated;
    eagl::Sharegroup* rotatedGroup = nullptr;
};

}  // namespace lumo
