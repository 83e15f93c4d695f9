#include "ai/face/FaceMeshInterpreter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "ai/face/model/FaceModelInput.h"
#include "ai/face/model/FaceRegionOps.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "eagl/EAGLContext.h"
#include "filters/FilterType.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "util/AIUtil.h"
#include "util/Matrix4.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"

namespace lumo {

namespace {

constexpr float kMinFaceScore = 1.0f;
// A mesh scoring this high was read from a crop that shows its face upright: a new face's other
// orientation need not be tried (a face seen on its side scores well below it).
constexpr float kUprightFaceScore = 10.0f;

// Mesh points the head pose is read from.
constexpr int kRightEyeOuter = 130;
constexpr int kLeftEyeOuter = 359;
constexpr int kChin = 152;
constexpr int kForehead = 10;

int clampFaceCount(int count) { return std::clamp(count, 0, kMaxFaceCount); }

constexpr double kQuarterTurn = 1.57079632679489661923;  // radians

// Where the parts of a landscape frame that the detector looks at lie: their left edge as a
// share of the frame's width beyond a part's. The middle first, where a webcam's face usually
// is, then the ends and between, overlapping so that no face falls between two parts.
constexpr float kFramePartPlaces[] = {0.5f, 0.0f, 1.0f, 0.25f, 0.75f};
static_assert(FaceMeshInterpreter::kLandscapeLooks == 2 * std::size(kFramePartPlaces));

// Two boxes of one face, seen in two overlapping parts of a frame, where one part may show it
// cut: they share more than a tenth of the smaller box. Boxes of faces side by side do not.
bool sameFace(const FaceDetectBox& a, const FaceDetectBox& b) {
    const auto overlap = [](float a0, float a1, float b0, float b1) {
        const float high = std::min(std::max(a0, a1), std::max(b0, b1));
        const float low = std::max(std::min(a0, a1), std::min(b0, b1));
        return std::max(0.0f, high - low);
    };
    const float shared = overlap(a.x0, a.x1, b.x0, b.x1) * overlap(a.y0, a.y1, b.y0, b.y1);
    const float areaA = std::fabs((a.x1 - a.x0) * (a.y1 - a.y0));
    const float areaB = std::fabs((b.x1 - b.x0) * (b.y1 - b.y0));
    return shared > 0.1f * std::min(areaA, areaB);
}

}  // namespace

FaceMeshInterpreter::~FaceMeshInterpreter() {
    LUMO_LOGI(LogTag_AI, "FaceMeshInterpreter: ~FaceMeshInterpreter release facemesh");
    lastResult.faceCount = 0;
    rotated.release();
    ownWork.release();
}

bool FaceMeshInterpreter::init(const std::shared_ptr<LumoContext>& context, const ModelSetting* settings, int count) {
    LUMO_LOGI(LogTag_AI, "FaceMeshInterpreter: init start");
    this->context = context;
    program = context ? context->getFullDrawProgram() : nullptr;
    LumoContext* raw = context.get();
    const char* firstPath = settings && count > 0 ? settings[0].getModelPath() : nullptr;
    const bool bundle = firstPath && endsWith(firstPath, ".bundle");

    bool ok = false;
    if (!raw) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter::init interpreter fail! no context");
    } else if (!bundle && count < kModelCount) {
        // A plain list must hold all three settings: the loader reads three entries.
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter::init interpreter fail! settings size=%d, but want=%d",
                  std::max(count, 0), kModelCount);
    } else {
        ok = loadAISettings(raw, settings, kModelCount, [this, raw](AISetting* models, int loaded) {
            if (loaded != kModelCount) {
                LUMO_LOGE_IN("init", LogTag_AI,
                             "FaceMeshInterpreter::init interpreter fail! settings size=%d, but want=%d", loaded,
                             kModelCount);
                return false;
            }
            if (!detector.init(raw, &models[0])) {
                LUMO_LOGE_IN("init", LogTag_AI, "FaceMeshInterpreter::init interpreter detectProcessor fail! path=%s",
                             models[0].getModelPath());
                return false;
            }
            if (!landmark10out.init(raw, &models[1])) {
                LUMO_LOGE_IN("init", LogTag_AI,
                             "FaceMeshInterpreter::init interpreter landmark10outProcessor fail! path=%s",
                             models[1].getModelPath());
                return false;
            }
            if (!landmark.init(raw, &models[2])) {
                LUMO_LOGE_IN("init", LogTag_AI, "FaceMeshInterpreter::init interpreter lanmarkProcessor fail! path=%s",
                             models[2].getModelPath());
                return false;
            }
            return true;
        });
    }
    initialised = ok;
    if (!ok) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter::init interpreter fail! path=%s", firstPath ? firstPath : "");
        if (raw) raw->reportError(EngineError_InferenceFailed, FilterType_FaceMesh);
    }
    return ok;
}

int FaceMeshInterpreter::invoke(const LumoTexture& image, const LumoTexture& work, FaceDetectResult* detect,
                                FaceLandmarkResult* out) {
    if (!initialised) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter: interpreter not init!!!!!!!!!!!");
        return -4;
    }
    if (!detect || !out || image.id < 0 || image.width <= 0 || image.height <= 0 || work.id < 0) {
        LUMO_LOGE(LogTag_AI, "FaceMeshInterpreter: invalid invoke, image id=%d, width=%d, height=%d, work id=%d",
                  image.id, image.width, image.height, work.id);
        return -3;
    }
    this->image = image;
    // Every model input is drawn into the work texture and read back from it: beyond a smaller
    // texture (the render size of a thin strip of a frame, 1280 x 128 say) the read-back would
    // cover pixels outside the attachment, undefined ones, and feed them to the models.
    const int needWidth = std::max({detector.inputWidth(), landmark10out.inputWidth(), landmark.inputWidth()});
    const int needHeight = std::max({detector.inputHeight(), landmark10out.inputHeight(), landmark.inputHeight()});
    const bool ownSurface = work.width < needWidth || work.height < needHeight;
    const GLuint frameBuffer = static_cast<GLuint>(context->getFbo());
    if (ownSurface) {
        this->work = ownWork.ensure(needWidth, needHeight);
        bind_fbo(static_cast<GLuint>(this->work.id), frameBuffer);
    } else {
        this->work = work;
    }
    const int rc = analyse(detect, out);
    if (ownSurface) bind_fbo(static_cast<GLuint>(work.id), frameBuffer);
    return rc;
}

int FaceMeshInterpreter::analyse(FaceDetectResult* detect, FaceLandmarkResult* out) {
    landmark10out.setInputTexture(image);
    landmark.setInputTexture(image);
    LUMO_LOGI(LogTag_AI, "FaceMeshFilter: ==> start ==== ");

    CandidateRegions faces[kMaxFaceCount];
    const int faceCount = collectRegions(detect, faces);

    int kept = 0;
    FaceLandmark raw[CandidateRegions::kMax];
    for (int i = 0; i < faceCount; ++i) {
        // The mesh model's score tells a face seen upright from one seen on its side: a new face
        // is tried in its orientations until one scores as an upright face, and the best kept.
        int best = -1;
        for (int c = 0; c < faces[i].count; ++c) {
            FaceRegion& region = faces[i].regions[c];
            if (faces[i].isNew && !measureRoll(&region)) continue;
            raw[c] = FaceLandmark();
            landmark.faceLandmarkInput(image.id, region);
            if (landmark.invokeFacemesLandmark(&raw[c]) != 0) {
                out->faceCount = 0;
                return -2;
            }
            if (best < 0 || raw[c].score > raw[best].score) best = c;
            if (raw[best].score >= kUprightFaceScore) break;
        }
        if (best >= 0 && raw[best].score > kMinFaceScore) {
            compute3dFacePos(&out->faces[kept], raw[best], &faces[i].regions[best]);
            ++kept;
        }
    }
    out->faceCount = kept;
    lastResult.seq = out->seq;
    lastResult.faceCount = kept;
    for (int i = 0; i < kMaxFaceCount; ++i) lastResult.faces[i] = out->faces[i];
    LUMO_LOGI(LogTag_AI, "facemesh end ==== , result face number:%d", detect->faceCount);
    return 0;
}

int FaceMeshInterpreter::collectRegions(FaceDetectResult* detect, CandidateRegions faces[kMaxFaceCount]) {
    const double now = currentTimeMs();
    const int tracked = clampFaceCount(lastResult.faceCount);
    int count = 0;
    // The tracked faces are followed from their meshes, also when a periodic detection finds
    // them again, so a tracked face does not jump to the detector's box once a second.
    detector.setInputTexture(image);
    for (int i = 0; i < tracked; ++i) {
        faces[count].regions[0] = detector.regionFromLandmarks(lastResult.faces[i]);
        faces[count++].count = 1;
    }
    if (now - lastDetectTime <= kDetectIntervalMs && tracked > 0) return count;

    std::vector<FaceDetectBox> found;
    detectStep(detect, tracked, &found);
    lastDetectTime = now;
    // Detected faces beside the tracked ones are new faces, while there is room for them.
    for (const FaceDetectBox& box : found) {
        if (count >= kMaxFaceCount) break;
        if (isTracked(box, tracked)) continue;
        const FaceRegion region = detector.regionFromDetection(box);
        // The detector's eyes are rough, the more so on a face it finds lying on its side, so a
        // new face may be cut out in either of the two quarter turns nearest to their roll.
        double turns[CandidateRegions::kMax];
        face::nearestQuarterTurns(region.zAngle, turns);
        CandidateRegions& candidates = faces[count++];
        candidates.isNew = true;
        candidates.count = CandidateRegions::kMax;
        for (int k = 0; k < CandidateRegions::kMax; ++k) {
            candidates.regions[k] = region;
            candidates.regions[k].zAngle = turns[k];
        }
    }
    return count;
}

bool FaceMeshInterpreter::trackedFacesUpright(int tracked) const {
    for (int i = 0; i < tracked; ++i) {
        const double roll = FaceModelGeometry::foldAngle(lastResult.faces[i].region.zAngle);
        if (std::fabs(roll) >= kQuarterTurn / 2) return false;
    }
    return true;
}

bool FaceMeshInterpreter::isTracked(const FaceDetectBox& box, int tracked) const {
    const float x = 0.5f * (box.x0 + box.x1), y = 0.5f * (box.y0 + box.y1);
    for (int i = 0; i < tracked; ++i) {
        if (face::meshContains(lastResult.faces[i], x, y)) return true;
    }
    return false;
}

bool FaceMeshInterpreter::measureRoll(FaceRegion* region) {
    FaceLandmark scratch;
    landmark10out.faceLandmark10outInput(image, *region);
    if (landmark10out.invokeFacemes10outLandmark(&scratch) != 0) return false;
    region->zAngle = landmark10out.rollAngle;
    return true;
}

void FaceMeshInterpreter::detectStep(FaceDetectResult* detect, int tracked, std::vector<FaceDetectBox>* found) {
    found->clear();
    if (image.width > image.height) {
        if (tracked > 0 && tracked < kMaxFaceCount && trackedFacesUpright(tracked)) {
            // Upright faces in a landscape frame are a webcam's or a video's, which may be too
            // small for the whole frame: another person is looked for in every part of it.
            detectOnEveryFramePart(detect, found);
            return;
        }
        // A sensor-oriented buffer holds its face on its side, which the turn sets upright. A
        // webcam or video frame holds it upright, which the turn lays down where the detector
        // may find nothing: such a frame is detected again as it is.
        if (detectOnTurnedCopy(detect) != 0 || detect->faceCount <= 0) {
            // Each run can miss what another finds: a sensor may lie either way round, and a
            // copy shows a face lying the other way upside down; the whole frame shows an
            // upright face small. So every detection without a face moves on to the next pair
            // of looks: the copy turned the other way, and the whole frame or, every other
            // time, one part of it in turn. The pair that found a face is kept.
            const int rc =
                missedLooks % 2 == 0 ? detectOn(image, detect) : detectOnFramePart(detect, missedLooks / 2);
            if (rc == 0 && detect->faceCount <= 0) missedLooks = (missedLooks + 1) % kLandscapeLooks;
        }
    } else {
        detectOn(image, detect);
    }
    found->assign(detect->faces, detect->faces + clampFaceCount(detect->faceCount));
}

int FaceMeshInterpreter::detectOn(const LumoTexture& analysed, FaceDetectResult* detect) {
    LUMO_LOGI(LogTag_AI, "FaceMeshInterpreter: detect on %d x %d", analysed.width, analysed.height);
    detector.setInputTexture(analysed);
    detector.detectInput(context.get(), analysed.id, analysed.width, analysed.height);
    return detector.detectFace(detect);
}

int FaceMeshInterpreter::detectOnFramePart(FaceDetectResult* detect, int place) {
    const int width = framePartWidth();
    if (width <= 0 || width >= image.width) return detectOn(image, detect);
    const float left = kFramePartPlaces[place] * float(image.width - width);
    const LumoTexture& part = framePart.ensure(width, image.height);
    const GLuint frameBuffer = static_cast<GLuint>(context->getFbo());
    bind_fbo(static_cast<GLuint>(part.id), frameBuffer);
    // Widened so that the part fills the texture, and flipped back against the standard quad's
    // flip, so the part keeps the frame's rows.
    Matrix4 zoom;
    const float scale = float(image.width) / float(width);
    zoom.translate(scale * (1.0f - 2.0f * (left + 0.5f * float(width)) / float(image.width)), 0.0f, 0.0f);
    zoom.scale(scale, -1.0f, 1.0f);
    FullDrawProgram::drawTextureWithMatrix(program.get(), image.id, part.width, part.height, zoom.m);
    bind_fbo(static_cast<GLuint>(work.id), frameBuffer);
    const int rc = detectOn(part, detect);
    if (rc != 0) return rc;
    for (int i = 0; i < clampFaceCount(detect->faceCount); ++i) {
        FaceDetectBox& box = detect->faces[i];
        box.x0 += left;
        box.x1 += left;
        for (auto& point : box.keyPoints) point[0] += left;
    }
    return rc;
}

int FaceMeshInterpreter::framePartWidth() const {
    // As high as the frame and as wide as the detector's portrait-shaped input: the detector
    // sees it nearly three times as large as a whole 16 : 9 frame.
    return static_cast<int>(std::lround(double(image.height) * detector.inputWidth() / detector.inputHeight()));
}

int FaceMeshInterpreter::detectOnEveryFramePart(FaceDetectResult* detect, std::vector<FaceDetectBox>* found) {
    int rc = -1;
    const int parts = framePartWidth() < image.width ? int(std::size(kFramePartPlaces)) : 1;
    for (int place = 0; place < parts; ++place) {
        FaceDetectResult part;
        if (detectOnFramePart(&part, place) != 0) continue;
        rc = 0;
        // Parts overlap: a face seen in two of them is one face.
        for (int i = 0; i < clampFaceCount(part.faceCount); ++i) {
            const FaceDetectBox& box = part.faces[i];
            const auto same = [&box](const FaceDetectBox& seen) { return sameFace(seen, box); };
            auto it = std::find_if(found->begin(), found->end(), same);
            if (it == found->end()) {
                found->push_back(box);
            } else if (box.score > it->score) {
                *it = box;
            }
        }
    }
    if (rc != 0) return rc;
    std::stable_sort(found->begin(), found->end(),
                     [](const FaceDetectBox& a, const FaceDetectBox& b) { return a.score > b.score; });
    detect->faceCount = std::min(static_cast<int>(found->size()), kMaxFaceCount);
    for (int i = 0; i < detect->faceCount; ++i) detect->faces[i] = (*found)[i];
    return rc;
}

int FaceMeshInterpreter::detectOnTurnedCopy(FaceDetectResult* detect) {
    // Made again when the frame's size changes: a copy of another size would be squeezed into
    // it, and the boxes mapped back with the wrong sizes.
    const LumoTexture& copy = rotated.ensure(image.height, image.width);
    const GLuint frameBuffer = static_cast<GLuint>(context->getFbo());
    bind_fbo(static_cast<GLuint>(copy.id), frameBuffer);
    // The standard quad with this matrix transposes the frame (a quarter turn and a flip) about
    // one diagonal or the other; mapFromTurnedCopy undoes exactly that.
    const bool otherWay = missedLooks % 2 == 1;
    const TurnedCopy copyTurn = otherWay ? TurnedCopy::HeadRightUp : TurnedCopy::HeadLeftUp;
    Matrix4 turn;
    turn.rotate(otherWay ? -90.0f : 90.0f, 0.0f, 0.0f, 1.0f);
    FullDrawProgram::drawTextureWithMatrix(program.get(), image.id, copy.width, copy.height, turn.m);
    bind_fbo(static_cast<GLuint>(work.id), frameBuffer);
    const int rc = detectOn(copy, detect);
    if (rc != 0) return rc;
    for (int i = 0; i < clampFaceCount(detect->faceCount); ++i) {
        FaceModelGeometry::mapFromTurnedCopy(&detect->faces[i], copy.width, copy.height, copyTurn);
    }
    return rc;
}

void FaceMeshInterpreter::compute3dFacePos(FaceLandmark* out, const FaceLandmark& raw, FaceRegion* region) {
    region->yAngle = (double(raw.points[kLeftEyeOuter][2]) - double(raw.points[kRightEyeOuter][2])) / 90.0;
    region->xAngle = FaceModelGeometry::computeRotationX(raw.points[kChin][2], raw.points[kForehead][2]);
    LUMO_LOGI(LogTag_AI, "computeRotation x %4.2f, y %4.2f, z %4.2f", region->xAngle, region->yAngle, region->zAngle);
    out->score = raw.score;
    const float cx = static_cast<float>(region->centerX);
    const float cy = static_cast<float>(region->centerY);
    const double left = region->centerX - region->width / 2;
    const double bottom = region->centerY - region->height / 2;
    // The crop was turned by the roll about its centre; turning back puts the points in the frame.
    Matrix4 turn;
    turn.translate(cx, cy, 0.0f);
    turn.rotate(static_cast<float>(region->zAngle / -kRadiansPerDegree), 0.0f, 0.0f, 1.0f);
    turn.translate(-cx, -cy, 0.0f);
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        // Crop row 0 is the region's top, so y runs down the crop and up the frame.
        const float placed[2] = {static_cast<float>(raw.points[i][0] * region->width + left),
                                 static_cast<float>((1.0 - raw.points[i][1]) * region->height + bottom)};
        float framePoint[2];
        turn.transformPoint(placed, framePoint);
        out->points[i][0] = framePoint[0];
        out->points[i][1] = framePoint[1];
        out->points[i][2] = raw.points[i][2];
    }
    for (auto& point : out->extraPoints) point[0] = point[1] = point[2] = 0.0f;
    out->region = *region;
}

void FaceMeshInterpreter::reset() {
    lastResult.faceCount = 0;
    lastDetectTime = -1.0;
    missedLooks = 0;
    rotated.release();
    framePart.release();
}

const LumoTexture& FaceMeshInterpreter::OwnedTexture::ensure(int width, int height) {
    if (texture && (texture->width != width || texture->height != height)) release();
    if (!texture) {
        texture = std::make_shared<LumoTexture>(width, height);
        group = eagl::contextSharegroup(eagl::currentContext());
    }
    return *texture;
}

void FaceMeshInterpreter::OwnedTexture::release() {
    if (!texture) return;
    eagl::Context* current = eagl::currentContext();
    if (current && eagl::contextSharegroup(current) == group) ::deleteTexture(texture->id);
    texture.reset();
    group = nullptr;
}

}  // namespace lumo
