// A known face for effect tests, published into a context's data store as the face mesh filter
// publishes it: the landmarks (10001), one detection box around them (10002) and the landmark
// coordinates of the first face (10003), all stamped with the frame.
//
// A face comes from the canonical face mesh laid into a rectangle of a frame (no models needed)
// or from the real face models run on the sample portrait. ScopedPublishedFace stands in for the
// face mesh filter, so the filters that depend on it run on that face:
//
//     lumotest::ScopedPublishedFace face(lumotest::canonicalPortraitFace());
//     lumotest::EffectHarness h(512, 512);
//     h.createFilter(lumo::FilterType_BeautyFace);  // its skin filter reads the face above
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "ai/face/model/FaceTypes.h"
#include "core/LumoContext.h"
#include "core/LumoServiceSettings.h"
#include "support/GLTestSupport.h"
#include "support/TestFilters.h"

namespace lumotest {

// Face points are pixels of a frame of width x height, (x, y) with y up from the frame's last
// row (texture coordinate (x / width, 1 - y / height)); the face is scaled to whatever frame it
// is published on.
struct TestFace {
    lumo::FaceLandmarkResult landmarks;  // faceCount 0: no face
    int width = 0;
    int height = 0;
};

// Score of the faces made here; the face effects take faces scoring at least 5.
constexpr float kTestFaceScore = 10.0f;

// The canonical face mesh, its bounding box stretched over columns x0..x1 and rows row0..row1 of
// a width x height frame (rows y down, as the frame is uploaded), flat (z 0) and looking straight ahead.
TestFace canonicalFace(int width, int height, float x0, float row0, float x1, float row1);

// The canonical mesh over the sample portrait's face (512 x 512): the box the real models find
// around her face oval, so the mesh lies on her face without them, though not point for point.
TestFace canonicalPortraitFace();

// Lowers the lower lip of the first face by `rows` frame rows (its inner and outer contour): the
// canonical face's closed mouth opens that far.
void openMouth(TestFace* face, float rows);

// The face the real face models find on the sample portrait (512 x 512, analysed at the
// engine's inner size), computed once per process on the calling thread (a host context must
// be current). False with `why` set when the models are absent or find no face.
bool realPortraitFace(TestFace* out, std::string* why);
// The same for any image, run afresh on every call: how effect tests measure the face they drew.
bool realFaceOf(const Image& image, TestFace* out, std::string* why);

// Publishes `face`, scaled to a frame of width x height, under 10001-10003 stamped `seq`.
void publishFace(lumo::LumoContext& context, const TestFace& face, int64_t seq, int width, int height);

// For its life, the face mesh filter type (2086) makes a stand-in that publishes the face, scaled
// to the frame, on every frame. setFace changes it from the next frame on (any thread).
class ScopedPublishedFace {
public:
    explicit ScopedPublishedFace(const TestFace& face);
    ScopedPublishedFace(const ScopedPublishedFace&) = delete;
    ScopedPublishedFace& operator=(const ScopedPublishedFace&) = delete;

    void setFace(const TestFace& face);

private:
    struct Shared {
        std::mutex mutex;
        TestFace face;
    };
    std::shared_ptr<Shared> mShared;
    ScopedFilterClass mClass;
};

// Sets the service settings for its life and puts back the ones before.
class ScopedServiceSettings {
public:
    explicit ScopedServiceSettings(const lumo::LumoServiceSettings& settings);
    ~ScopedServiceSettings();
    ScopedServiceSettings(const ScopedServiceSettings&) = delete;
    ScopedServiceSettings& operator=(const ScopedServiceSettings&) = delete;

private:
    std::shared_ptr<const lumo::LumoServiceSettings> mPrevious;
};

}  // namespace lumotest
