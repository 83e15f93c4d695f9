#include "support/PublishedFace.h"

#include <algorithm>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "core/LumoService.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"

namespace lumotest {

namespace {

// A type no filter class takes: the probe that reads what the real face mesh filter published.
constexpr lumo::FilterType kFaceProbeType = 19990;

// Depth is scaled by the horizontal factor, as x is, so it keeps its proportion to the face's
// width.
void scaleFace(lumo::FaceLandmark* face, float sx, float sy) {
    for (auto& point : face->points) {
        point[0] *= sx;
        point[1] *= sy;
        point[2] *= sx;
    }
    face->region.centerX *= sx;
    face->region.centerY *= sy;
    face->region.width *= sx;
    face->region.height *= sy;
}

// A detection box around the mesh, in frame pixels (y0 above y1, as mapped detections are).
lumo::FaceDetectBox boxAround(const lumo::FaceLandmark& face) {
    // The bounds start at the first point, so they hold for coordinates of any range, negative
    // ones included.
    float x0 = face.points[0][0], x1 = x0, yLow = face.points[0][1], yHigh = yLow;
    for (const auto& point : face.points) {
        x0 = std::min(x0, point[0]);
        x1 = std::max(x1, point[0]);
        yLow = std::min(yLow, point[1]);
        yHigh = std::max(yHigh, point[1]);
    }
    lumo::FaceDetectBox box;
    box.score = face.score;
    box.x0 = x0;
    box.y0 = yHigh;
    box.x1 = x1;
    box.y1 = yLow;
    // Key point 5 gets the centre of the box; the other key points are not set here.
    box.keyPoints[5][0] = (x0 + x1) / 2;
    box.keyPoints[5][1] = (yLow + yHigh) / 2;
    return box;
}

// Asks its source for the face on every render, so a change shows in the next frame. It returns
// its input texture untouched and draws nothing itself.
class PublishingFaceFilter : public lumo::filter::Filter {
public:
    using Source = std::function<TestFace()>;
    PublishingFaceFilter(const std::shared_ptr<lumo::LumoContext>& context, lumo::FilterType type, Source source)
        : Filter(context, type), mSource(std::move(source)) {}
    int getOrder() override { return 999; }

protected:
    void onInit(lumo::FilterInitParams*) override {}
    std::shared_ptr<lumo::LumoTexture> onRender(lumo::filter::RenderParams* params) override {
        publishFace(*mContext, mSource(), params->seq, params->input->width, params->input->height);
        return params->input;
    }

private:
    Source mSource;
};

}  // namespace

// Works in two passes over the mesh's texture coordinates: the first finds their bounds, the
// second maps them to the rectangle. The result holds one face and no extra points, which
// publishFace computes.
TestFace canonicalFace(int width, int height, float x0, float row0, float x1, float row1) {
    TestFace face;
    face.width = width;
    face.height = height;
    face.landmarks.faceCount = 1;
    lumo::FaceLandmark& landmark = face.landmarks.faces[0];
    landmark.score = kTestFaceScore;
    int count = 0;
    const float* uvs = lumo::getFaceMeshUVs(&count);
    // The lower of the two counts keeps the loops inside both the layout and the landmark array.
    count = std::min(count, lumo::kFaceMeshPointCount);
    // The layout does not fill 0..1: stretch its bounding box over the rectangle.
    float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
    // The bounds start reversed (low at 1, high at 0), so coordinates within 0..1 pull them into
    // place.
    for (int i = 0; i < count; ++i) {
        u0 = std::min(u0, uvs[2 * i]);
        u1 = std::max(u1, uvs[2 * i]);
        v0 = std::min(v0, uvs[2 * i + 1]);
        v1 = std::max(v1, uvs[2 * i + 1]);
    }
    for (int i = 0; i < count; ++i) {
        // With x0 = 180 and x1 = 271 the leftmost point lands on 180, the rightmost on 271 and one
        // halfway between on 225.5.
        const float column = x0 + (uvs[2 * i] - u0) / (u1 - u0) * (x1 - x0);
        const float row = row0 + (uvs[2 * i + 1] - v0) / (v1 - v0) * (row1 - row0);
        landmark.points[i][0] = column;
        // Rows count downwards and face y upwards, so each row is converted; the region's centre
        // below needs the same step.
        landmark.points[i][1] = static_cast<float>(faceYOfRow(row, height));
        landmark.points[i][2] = 0.0f;
    }
    landmark.region.centerX = (x0 + x1) / 2;
    landmark.region.centerY = faceYOfRow((row0 + row1) / 2, height);
    landmark.region.width = x1 - x0;
    landmark.region.height = row1 - row0;
    return face;
}

// Call this before publishing: publishFace copies the points as they stand and computes the extra
// points from that copy. Without a face it does nothing.
void openMouth(TestFace* face, float rows) {
    if (face->landmarks.faceCount <= 0) return;
    const int lowerLip[] = {14, 15, 16, 17, 84, 85, 86, 87, 88, 178, 314, 315, 316, 317, 318, 402};
    for (int point : lowerLip) face->landmarks.faces[0].points[point][1] -= rows;  // face y is up
}

TestFace canonicalPortraitFace() { return canonicalFace(512, 512, 180.0f, 69.0f, 271.0f, 178.0f); }

// Runs the real face mesh filter on the image with a probe filter beside it that copies the
// landmarks out. `out` is written only on success, and both pointers may be null by the time the
// result is stored.
bool realFaceOf(const Image& image, TestFace* out, std::string* why) {
    std::vector<lumo::ModelSetting> models = realFaceModelSettings(why);
    if (models.empty()) return false;
    lumo::FilterModelSettings faceModels;
    faceModels.setFilterType(lumo::FilterType_FaceMesh);
    faceModels.setModelSettings(models.data(), static_cast<int>(models.size()));
    lumo::LumoServiceSettings settings;
    settings.setFilterModelSettings(&faceModels, 1);
    ScopedServiceSettings scopedSettings(settings);
    TestFace face;
    ScopedFilterClass probe(Declaration{kFaceProbeType, 1500, 0, false, false}, nullptr,
                            [&face](DeclaredFilter& filter, lumo::filter::RenderParams* params) {
                                auto landmarks = std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
                                    filter.context()->getOutputData(lumo::OutputDataKey_FaceLandmark));
                                // Results stamped with another frame's number are skipped, so the
                                // face and the frame size copied below belong together. A later
                                // matching frame overwrites an earlier one, even when it holds no
                                // face.
                                if (!landmarks || landmarks->seq != params->seq) return;
                                face.landmarks = *landmarks;
                                face.width = params->input->width;
                                face.height = params->input->height;
                            });
    {
        // The inner scope destroys the harness and its filters while the probe's class, the
        // settings and the captured `face` still exist.
        EffectHarness harness(image.width, image.height);
        harness.createFilter(lumo::FilterType_FaceMesh);
        harness.createFilter(kFaceProbeType);
        harness.render(image, 3);
    }
    // Only the first face is judged; one that scores below 5 counts as not found.
    if (face.landmarks.faceCount <= 0 || face.landmarks.faces[0].score < 5.0f) {
        if (why) *why = "the real face models found no face";
        return false;
    }
    if (out) *out = face;
    return true;
}

bool realPortraitFace(TestFace* out, std::string* why) {
    struct Cache {
        bool done = false;
        bool found = false;
        TestFace face;
        std::string why;
    };
    static Cache cache;
    if (!cache.done) {
        // Set before the run, so a failure is remembered too: later calls return the same reason
        // without trying the models again.
        cache.done = true;
        cache.found = realFaceOf(loadPng(astronautImagePath()), &cache.face, &cache.why);
    }
    if (why) *why = cache.why;
    if (cache.found && out) *out = cache.face;
    return cache.found;
}

void publishFace(lumo::LumoContext& context, const TestFace& face, int64_t seq, int width, int height) {
    // The landmarks are copied because the scaling below changes them in place, and the caller's
    // face must stay reusable for other frame sizes.
    auto landmarks = std::make_shared<lumo::FaceLandmarkResult>(face.landmarks);
    auto detect = std::make_shared<lumo::FaceDetectResult>();
    auto coordinates = std::make_shared<lumo::LandmarkCoordinates>();
    // A 512-wide face on a 540-wide frame gets the factor 1.0546875, moving x = 180 to about
    // 189.8. A face without a size is published unscaled.
    const float sx = face.width > 0 ? static_cast<float>(width) / face.width : 1.0f;
    const float sy = face.height > 0 ? static_cast<float>(height) / face.height : 1.0f;
    // Keeps the loop inside the fixed arrays of faces.
    landmarks->faceCount = std::clamp(landmarks->faceCount, 0, lumo::kMaxFaceCount);
    for (int i = 0; i < landmarks->faceCount; ++i) {
        scaleFace(&landmarks->faces[i], sx, sy);
        // Runs after scaling, so the extra points are derived from positions in the target frame.
        lumo::computeFaceExtraPoints(&landmarks->faces[i]);
        detect->faces[i] = boxAround(landmarks->faces[i]);
    }
    detect->faceCount = landmarks->faceCount;
    lumo::fillLandmarkCoordinates(*landmarks, width, height, coordinates.get());
    // Readers compare this number with their own frame's, as the probe in realFaceOf does, so all
    // three are stamped before any is stored.
    landmarks->seq = detect->seq = coordinates->seq = seq;
    context.setOutputData(lumo::OutputDataKey_FaceLandmark, landmarks);
    context.setOutputData(lumo::OutputDataKey_FaceDetect, detect);
    context.setOutputData(lumo::OutputDataKey_LandmarkCoordinates, coordinates);
}

// mShared is declared before mClass and so exists when the factory captures it. The lambdas hold
// the shared pointer and not `this`, so a filter that outlives this object can still read its
// face.
ScopedPublishedFace::ScopedPublishedFace(const TestFace& face)
    : mShared(std::make_shared<Shared>()),
      mClass(lumo::FilterType_FaceMesh, [shared = mShared](const std::shared_ptr<lumo::LumoContext>& context,
                                                           lumo::FilterType type) {
          return std::make_shared<PublishingFaceFilter>(context, type, [shared] {
              // The lock covers only the copy; scaling and publishing happen after it is released.
              std::lock_guard<std::mutex> lock(shared->mutex);
              return shared->face;
          });
      }) {
    setFace(face);
}

void ScopedPublishedFace::setFace(const TestFace& face) {
    std::lock_guard<std::mutex> lock(mShared->mutex);
    mShared->face = face;
}

// Takes hold of the current settings before the body replaces them.
ScopedServiceSettings::ScopedServiceSettings(const lumo::LumoServiceSettings& settings)
    : mPrevious(lumo::getLumoService()->getSettings()) {
    lumo::getService()->setSettings(settings);
}

ScopedServiceSettings::~ScopedServiceSettings() {
    // When there were no settings before, default ones are put in their place.
    lumo::getService()->setSettings(mPrevious ? *mPrevious : lumo::LumoServiceSettings());
}

}  // namespace lumotest
