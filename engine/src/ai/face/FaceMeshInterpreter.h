// Turns one frame into at most two posed 468-point face meshes. Each tracked face is cropped
// around its mesh of the previous frame. The detector looks for faces when none is tracked and
// once a second; faces it finds beside the tracked ones are measured by the ten-point model and
// tracked from then on. Every interpreter of one engine context shares the context's cached
// model engines. A landscape frame is detected on an upright copy first, and as it is when the
// copy holds no face; after a frame without a face, on the copy turned the other way and on a
// part of the frame (its middle first). While an upright face is tracked in a landscape frame,
// the detection a second looks at every part of it for another face. A face found lying on its
// side is measured and meshed turned upright.
#pragma once

#include <memory>
#include <vector>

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
    // The pairs of looks a landscape frame is detected with, one pair per detection, in turn
    // while no face is found.
    static constexpr int kLandscapeLooks = 10;

    FaceMeshInterpreter() = default;
    ~FaceMeshInterpreter() override;
    FaceMeshInterpreter(const FaceMeshInterpreter&) = delete;
    FaceMeshInterpreter& operator=(const FaceMeshInterpreter&) = delete;

    // False, reporting error 16 for the face mesh filter, when the models cannot all be used; a
    // plain list shorter than three is refused before any of it is read.
    bool init(const std::shared_ptr<LumoContext>& context, const ModelSetting* settings, int count) override;

    // On the render thread, with the context's frame buffer bound to `work` (scratch; when it is
    // smaller than a model input, a work texture of the interpreter's own is used instead, and
    // the frame buffer is bound back to `work` before returning). 0 with `out` filled (possibly
    // with no face), -4 when not initialised, -3 for an image without texture or size or a null
    // record, -2 when the mesh model failed (out.faceCount 0). `detect` receives this frame's
    // detection when detection ran and keeps its content otherwise.
    int invoke(const LumoTexture& image, const LumoTexture& work, FaceDetectResult* detect,
               FaceLandmarkResult* out) override;

    // Forgets the tracked faces so that the next invoke detects; drops the upright copy and the
    // centre crop, and goes back to the first pair of landscape runs. On the render thread.
    void reset();

    // Places the mesh `raw` (points over the crop of `region`) in frame pixels and sets the
    // region's head-pose ratios; out's trailing region is the region with them.
    void compute3dFacePos(FaceLandmark* out, const FaceLandmark& raw, FaceRegion* region);

private:
    // A texture made on the render thread for the interpreter's own use. Its GL name is deleted
    // only in a context of the share group it was made in: elsewhere the name would mean another
    // texture, or none.
    class OwnedTexture {
    public:
        // The texture, made (again) when missing or of another size.
        const LumoTexture& ensure(int width, int height);
        void release();

    private:
        std::shared_ptr<LumoTexture> texture;
        eagl::Sharegroup* group = nullptr;
    };

    // The regions a face may be meshed from: a tracked face's one, or a new face's two likeliest
    // orientations, each to be measured by the ten-point model first.
    struct CandidateRegions {
        static constexpr int kMax = 2;
        FaceRegion regions[kMax];
        int count = 0;
        bool isNew = false;
    };

    // The frame's analysis once the work surface is bound.
    int analyse(FaceDetectResult* detect, FaceLandmarkResult* out);
    // The faces of this frame (at most two), each with its candidate regions: the tracked faces,
    // then the new faces a detection found beside them.
    int collectRegions(FaceDetectResult* detect, CandidateRegions faces[kMaxFaceCount]);
    // Whether a detected box is one of the first `tracked` faces of the previous invoke.
    bool isTracked(const FaceDetectBox& box, int tracked) const;
    // Whether the first `tracked` faces of the previous invoke stand upright in the frame.
    bool trackedFacesUpright(int tracked) const;
    // The ten-point model on the crop of `region` (turned by its nearest quarter turn) sets the
    // region's roll; false, the region unchanged, when the model did not run.
    bool measureRoll(FaceRegion* region);
    // `detect` gets this detection's result, `found` every face it found (more than two when
    // a landscape frame is looked at part by part).
    void detectStep(FaceDetectResult* detect, int tracked, std::vector<FaceDetectBox>* found);
    // One detector run on `analysed`; 0, or -1 when the model did not run.
    int detectOn(const LumoTexture& analysed, FaceDetectResult* detect);
    int detectOnTurnedCopy(FaceDetectResult* detect);
    // The detector on part `place` of a landscape frame, the boxes moved back into the frame.
    int detectOnFramePart(FaceDetectResult* detect, int place);
    // The detector on every part, one box for each face found; `detect` gets the best two.
    int detectOnEveryFramePart(FaceDetectResult* detect, std::vector<FaceDetectBox>* found);
    int framePartWidth() const;

    FaceMeshDetectBoxesProcessor detector;
    FaceMeshLandmark10outModelProcessor landmark10out;
    FaceMeshLandmarkModelProcessor landmark;
    LumoTexture image;
    LumoTexture work;  // where the model inputs are drawn: the caller's work texture, or `ownWork`
    std::shared_ptr<FullDrawProgram> program;
    double lastDetectTime = -1.0;
    bool initialised = false;
    FaceLandmarkResult lastResult;  // faces of the previous invoke: the tracked faces
    std::shared_ptr<LumoContext> context;
    OwnedTexture rotated;  // landscape frames are detected on this upright copy first
    OwnedTexture framePart;  // and then on the frame as it is, or on this part of it
    // Landscape detections without a face since the last that found one (modulo the looks):
    // picks the copy's turn (even: head-left up) and whether the whole frame or which part of it
    // is looked at.
    int missedLooks = 0;
    OwnedTexture ownWork;  // for callers whose work texture is smaller than a model input
};

}  // namespace lumo
