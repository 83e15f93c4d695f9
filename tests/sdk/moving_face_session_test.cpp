// Sessions through the C functions with the real models (skipped without them) on moving
// pictures: the sample portrait placed in each frame by a known transform, so where its face and
// its person should be in every frame is known from a still frame. The chain draws each call's
// previous frame, and what the engine publishes for a call is checked against that frame: the
// face mesh, the host's face rectangle, the warp of face lift and big eyes, and the person mask.
// Two faces side by side in a landscape frame, and frames of another size than the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/HostSession.h"
#include "support/ImageTransforms.h"

namespace {

using lumotest::HostSession;
using lumotest::Image;
using lumotest::Placement;
using lumotest::Rgba;

constexpr Rgba kGrey{128, 128, 128, 255};
constexpr double kFrameMs = 33.0;
constexpr double kPi = 3.14159265358979323846;

// The centre of her face in the portrait (512 x 512, rows down).
constexpr double kFaceX = 226, kFaceRow = 120;

const Image& portrait() {
    static const Image image = lumotest::loadPng(lumotest::astronautImagePath());
    return image;
}

struct Point {
    double x, row;  // frame pixels, rows down
};

// Face pixels (y up) of a frame `height` high as frame pixels.
Point framePoint(const float* point, int height) { return {point[0], lumotest::rowOfFaceY(point[1], height)}; }

// The points the mesh is checked at: the eye centres (the mean of each eye's contour), the nose
// tip and the mouth corners.
constexpr int kRightEye[] = {33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246};
constexpr int kLeftEye[] = {263, 249, 390, 373, 374, 380, 381, 382, 362, 398, 384, 385, 386, 387, 388, 466};
constexpr int kNoseTip = 1, kMouthRight = 61, kMouthLeft = 291;
constexpr int kCheekRight = 234, kCheekLeft = 454;
constexpr int kKeyPointCount = 5;

// A face's mesh as frame points.
using Mesh = std::vector<Point>;

Mesh meshOf(const lumo::FaceLandmark& face, int height) {
    Mesh mesh;
    for (const auto& point : face.points) mesh.push_back(framePoint(point, height));
    return mesh;
}

void keyPoints(const Mesh& mesh, Point out[kKeyPointCount]) {
    auto mean = [&mesh](const int (&ring)[16]) {
        Point sum{0, 0};
        for (int index : ring) sum = {sum.x + mesh[index].x / 16, sum.row + mesh[index].row / 16};
        return sum;
    };
    out[0] = mean(kRightEye);
    out[1] = mean(kLeftEye);
    out[2] = mesh[kNoseTip];
    out[3] = mesh[kMouthRight];
    out[4] = mesh[kMouthLeft];
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.row - b.row); }

struct Box {
    double x0 = 1e9, row0 = 1e9, x1 = -1e9, row1 = -1e9;
    Point centre() const { return {(x0 + x1) / 2, (row0 + row1) / 2}; }
    // How far (x, row) lies outside the box; 0 inside.
    double outside(double x, double row) const {
        return std::hypot(std::max({x0 - x, 0.0, x - x1}), std::max({row0 - row, 0.0, row - row1}));
    }
};

Box extentOf(const Mesh& mesh) {
    Box box;
    for (const Point& p : mesh) {
        box = {std::min(box.x0, p.x), std::min(box.row0, p.row), std::max(box.x1, p.x), std::max(box.row1, p.row)};
    }
    return box;
}

// A mesh of the portrait's points put into a frame by `placement`, or a frame's mesh taken back
// into the portrait.
enum class Way { IntoFrame, BackToPicture };
Mesh moved(const Mesh& mesh, const Placement& placement, Way way) {
    Mesh out;
    for (const Point& p : mesh) {
        Point q;
        if (way == Way::IntoFrame) {
            lumotest::placePoint(placement, p.x, p.row, &q.x, &q.row);
        } else {
            lumotest::unplacePoint(placement, p.x, p.row, &q.x, &q.row);
        }
        out.push_back(q);
    }
    return out;
}

// How far the pixels that `out` changed against `frame` lie outside `box`, at most.
double changedReach(const Image& out, const Image& frame, const Box& box) {
    double reach = 0;
    for (int row = 0; row < frame.height; ++row) {
        for (int x = 0; x < frame.width; ++x) {
            if (lumotest::colourDifference(out.at(x, row), frame.at(x, row)) <= 12) continue;
            reach = std::max(reach, box.outside(x + 0.5, row + 0.5));
        }
    }
    return reach;
}

// Changed pixels inside `box`.
int changedInside(const Image& out, const Image& frame, const Box& box) {
    int changed = 0;
    for (int row = std::max(0, int(box.row0)); row < std::min(frame.height, int(box.row1)); ++row) {
        for (int x = std::max(0, int(box.x0)); x < std::min(frame.width, int(box.x1)); ++x) {
            if (lumotest::colourDifference(out.at(x, row), frame.at(x, row)) > 12) ++changed;
        }
    }
    return changed;
}

Point rectCentre(const quon_effects_face_detection_result& face) {
    return {face.rect.x + face.rect.width / 2.0, face.rect.y + face.rect.height / 2.0};
}

void enableFaceEffects(quon_effects_handle handle) {
    quon_effects_enable_face_detection(handle, true);
    quon_effects_face_lifting_param lift{80};
    quon_effects_set_face_lifting_param(handle, &lift);
    quon_effects_enable_face_lifting(handle, true);
    quon_effects_big_eyes_param eyes{80};
    quon_effects_set_big_eyes_param(handle, &eyes);
    quon_effects_enable_big_eyes(handle, true);
}

// ---- A face moving and turning ----

struct Motion {
    int speed;  // pixels a frame, to the right
    int turn;   // degrees, the most the head rolls either way
};

std::string motionName(const ::testing::TestParamInfo<Motion>& info) {
    return "speed_" + std::to_string(info.param.speed) + "px_turn_" + std::to_string(info.param.turn) + "deg";
}

constexpr int kMotionWidth = 640, kMotionHeight = 480;
constexpr int kMovingFrames = 36;  // with a detection a second among them

// Frame k: the portrait at 1.2 times, her face moving right at the speed about column 400 and
// bobbing 10 pixels up and down, the head rolling to the turn and back to the other side. Frame
// 0 is the still frame; right of the middle, a crop that counted her moves against her place in
// the frame would lag her by twice its share of her size.
Placement motionPlacement(const Motion& motion, int k) {
    const double phase = 2 * kPi * k / kMovingFrames;
    Placement placement;
    placement.pivotX = kFaceX;
    placement.pivotRow = kFaceRow;
    placement.atX = 400 + motion.speed * (k - kMovingFrames / 2.0);
    placement.atRow = 200 + 10 * std::sin(phase);
    placement.degrees = motion.turn * std::sin(phase);
    placement.scale = 1.2;
    return placement;
}

class MovingFaceTest : public ::testing::TestWithParam<Motion> {
protected:
    lumotest::HostContext host;
};

// For every frame the chain draws after the first detection: the mesh's eye centres, nose tip
// and mouth corners lie within 3 % of the face's width of where the motion puts the still frame's
// points; the host's rectangle (the crop the mesh was read from, made from the frame before and
// held while the face moves less than 5 % of its size) follows the face within that 5 % and the
// frame's move; the warp changes nothing farther outside the face than on the still frame. And
// on the still frame the rectangle does not move.
TEST_P(MovingFaceTest, TheMeshTheRectangleAndTheWarpFollowTheFace) {
    const Motion motion = GetParam();
    std::string why;
    HostSession session({"FaceDetection"}, &why);
    if (!session.ok()) GTEST_SKIP() << why;
    enableFaceEffects(session.handle);
    session.initEnv(kMotionWidth, kMotionHeight);
    std::vector<Image> frames;
    for (int k = 0; k < kMovingFrames; ++k) {
        frames.push_back(lumotest::placedOnCanvas(portrait(), kMotionWidth, kMotionHeight, motionPlacement(motion, k),
                                                  kGrey));
    }

    // The still frame until her face is found and its crop has settled: the mesh and the
    // rectangle of a face tracked on the still frame, and how far the warp reaches beyond its
    // mesh there.
    double ms = 50000;
    int tracked = 0;
    std::vector<quon_effects_face_detection_result> stillFaces;
    Image out;
    for (int call = 0; call < 10 && tracked < 5; ++call) {
        stillFaces = session.faces;
        out = session.process(frames[0], ms += kFrameMs);
        auto landmarks = session.landmarks();
        tracked = landmarks && landmarks->faceCount == 1 ? tracked + 1 : 0;
    }
    ASSERT_EQ(tracked, 5) << "her face is found on the still frame";
    ASSERT_EQ(session.faces.size(), 1u);
    ASSERT_EQ(stillFaces.size(), 1u);
    const quon_effects_rect still = session.faces[0].rect, before = stillFaces[0].rect;
    EXPECT_TRUE(still.x == before.x && still.y == before.y && still.width == before.width &&
                still.height == before.height)
        << "a still face's rectangle stays";
    const Mesh stillMesh = meshOf(session.landmarks()->faces[0], kMotionHeight);
    const Mesh picture = moved(stillMesh, motionPlacement(motion, 0), Way::BackToPicture);
    const double faceWidth = distance(stillMesh[kCheekRight], stillMesh[kCheekLeft]);
    const double stillReach = changedReach(out, frames[0], extentOf(stillMesh));

    double worstPoint = 0, worstRect = 0, worstReach = 0;
    for (int k = 1; k < kMovingFrames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        out = session.process(frames[k], ms += kFrameMs);
        const int drawn = k - 1;
        const Mesh expected = moved(picture, motionPlacement(motion, drawn), Way::IntoFrame);
        auto landmarks = session.landmarks();
        ASSERT_TRUE(landmarks && landmarks->faceCount == 1);
        Point want[kKeyPointCount], got[kKeyPointCount];
        keyPoints(expected, want);
        keyPoints(meshOf(landmarks->faces[0], kMotionHeight), got);
        for (int i = 0; i < kKeyPointCount; ++i) {
            worstPoint = std::max(worstPoint, distance(want[i], got[i]) / faceWidth);
        }

        ASSERT_EQ(session.faces.size(), 1u);
        const quon_effects_rect& rect = session.faces[0].rect;
        // The crop's hold, the frame the crop lags, and a few pixels for the mesh and the
        // rectangle's whole pixels.
        const double allowed = 0.05 * std::max(rect.width, rect.height) + motion.speed + 6;
        worstRect = std::max(worstRect, distance(rectCentre(session.faces[0]), extentOf(expected).centre()) / allowed);

        worstReach = std::max(worstReach, changedReach(out, frames[drawn], extentOf(expected)));
    }
    EXPECT_LE(worstPoint, 0.03) << "mesh points off by this share of the face's width";
    EXPECT_LE(worstRect, 1.0) << "rectangle off by this share of what its hold and the frame's move allow";
    EXPECT_LE(worstReach, stillReach + 6) << "warp's reach beyond the face, pixels (on the still frame "
                                          << stillReach << ")";
}

INSTANTIATE_TEST_SUITE_P(Motions, MovingFaceTest,
                         ::testing::Values(Motion{1, 0}, Motion{1, 10}, Motion{1, 20}, Motion{2, 0}, Motion{2, 10},
                                           Motion{2, 20}, Motion{4, 0}, Motion{4, 10}, Motion{4, 20}),
                         motionName);

// ---- A person moving ----

// The published mask's value (0..1) at a frame point, sampled between its pixels.
double maskAt(const Image& mask, int frameWidth, int frameHeight, double x, double row) {
    const double u = std::clamp(x * mask.width / frameWidth - 0.5, 0.0, mask.width - 1.0);
    const double v = std::clamp(row * mask.height / frameHeight - 0.5, 0.0, mask.height - 1.0);
    const int u0 = static_cast<int>(u), v0 = static_cast<int>(v);
    const int u1 = std::min(u0 + 1, mask.width - 1), v1 = std::min(v0 + 1, mask.height - 1);
    const double fu = u - u0, fv = v - v0;
    auto at = [&mask](int a, int b) { return mask.at(a, b).r / 255.0; };
    return (at(u0, v0) * (1 - fu) + at(u1, v0) * fu) * (1 - fv) + (at(u0, v1) * (1 - fu) + at(u1, v1) * fu) * fv;
}

// Where a row of the frame crosses the mask's half value, left to right, to a fraction of a pixel.
template <typename Value>
std::vector<double> edgesAlong(int width, Value value) {
    std::vector<double> edges;
    double before = value(0.5);
    for (int x = 1; x < width; ++x) {
        const double now = value(x + 0.5);
        if ((before < 0.5) != (now < 0.5)) edges.push_back(x - 0.5 + (0.5 - before) / (now - before));
        before = now;
    }
    return edges;
}

struct MaskPace {
    const char* name;
    double frameMs;
};

class MovingPersonMaskTest : public ::testing::TestWithParam<MaskPace> {
protected:
    lumotest::HostContext host;
};

// The person moves 4 pixels a frame. The mask the background effects use is the drawn frame's:
// along the rows through her head its edges lie within a pixel and a half, on average, of where
// the move puts the still frame's edges for the drawn frame (the newest frame's lie 4 pixels
// away), at thirty frames a second and at ten, where smoothing no longer spans neighbours.
TEST_P(MovingPersonMaskTest, TheMaskIsThePersonOfTheDrawnFrame) {
    constexpr int kWidth = 640, kHeight = 480, kFrames = 10, kSpeed = 4;
    std::string why;
    HostSession session({"Segmentation"}, &why);
    if (!session.ok()) GTEST_SKIP() << why;
    quon_effects_enable_portrait_segmentation(session.handle, true);
    session.initEnv(kWidth, kHeight);
    auto placement = [](int k) {
        Placement p;
        p.pivotX = p.pivotRow = 256;
        p.atX = 320 + kSpeed * k;
        p.atRow = 250;
        p.scale = 0.8;
        return p;
    };
    double ms = 50000;
    const Image still = lumotest::placedOnCanvas(portrait(), kWidth, kHeight, placement(0), kGrey);
    for (int call = 0; call < 3; ++call) session.process(still, ms += GetParam().frameMs);
    const Image stillMask = session.mask();
    ASSERT_GT(stillMask.width, 0);
    // The still mask's value where frame k shows what the still frame shows at (x, row).
    auto expected = [&](int k, double x, double row) {
        Point picture, there;
        lumotest::unplacePoint(placement(k), x, row, &picture.x, &picture.row);
        lumotest::placePoint(placement(0), picture.x, picture.row, &there.x, &there.row);
        return maskAt(stillMask, kWidth, kHeight, there.x, there.row);
    };
    for (int k = 1; k < kFrames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        session.process(lumotest::placedOnCanvas(portrait(), kWidth, kHeight, placement(k), kGrey),
                        ms += GetParam().frameMs);
        const Image mask = session.mask();
        ASSERT_GT(mask.width, 0);
        double offsets = 0;
        int edges = 0;
        for (int row = 60; row < 160; row += 4) {
            const double centre = row + 0.5;
            const std::vector<double> want =
                edgesAlong(kWidth, [&](double x) { return expected(k - 1, x, centre); });
            if (want.size() != 2) continue;  // rows through her head alone
            const std::vector<double> got =
                edgesAlong(kWidth, [&](double x) { return maskAt(mask, kWidth, kHeight, x, centre); });
            for (double edge : want) {
                double nearest = 1e9;
                for (double g : got) nearest = std::min(nearest, std::fabs(g - edge));
                offsets += nearest;
                ++edges;
            }
        }
        ASSERT_GT(edges, 20);
        EXPECT_LE(offsets / edges, 1.5) << "mean edge offset in pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Paces, MovingPersonMaskTest,
                         ::testing::Values(MaskPace{"thirty_frames_a_second", 33.0},
                                           MaskPace{"ten_frames_a_second", 100.0}),
                         [](const ::testing::TestParamInfo<MaskPace>& info) { return std::string(info.param.name); });

// ---- Two faces ----

// The portrait's head and shoulders, as they are or mirrored.
Image headAndShoulders(bool mirrored) {
    const Image& source = portrait();
    constexpr int kLeft = 96, kWidth = 260, kHeight = 330;
    Image out(kWidth, kHeight);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) out.set(x, row, source.at(kLeft + (mirrored ? kWidth - 1 - x : x), row));
    return out;
}

class TwoFacesTest : public ::testing::Test {
protected:
    lumotest::HostContext host;
};

// Two people side by side in a webcam's 640 x 360 frame, faces about 80 pixels wide: both are
// reported and meshed within about a second, and the face-shape warp reshapes the first of them
// where its mesh is; one leaving is dropped, and coming back is found again within about a
// second.
TEST_F(TwoFacesTest, BothAreFoundAndOneComingBackIsFoundAgain) {
    constexpr int kWidth = 640, kHeight = 360;
    constexpr int kSecond = 34;  // frames
    std::string why;
    HostSession session({"FaceDetection"}, &why);
    if (!session.ok()) GTEST_SKIP() << why;
    enableFaceEffects(session.handle);
    session.initEnv(kWidth, kHeight);
    const Point faces[2] = {{170, 150}, {470, 150}};
    const double scale = 0.8;
    auto place = [&](int person) {
        Placement p;
        p.pivotX = kFaceX - 96;  // the face in the head-and-shoulders picture
        p.pivotRow = kFaceRow;
        if (person == 1) p.pivotX = 260 - p.pivotX;
        p.atX = faces[person].x;
        p.atRow = faces[person].row;
        p.scale = scale;
        return p;
    };
    Image one = lumotest::placedOnCanvas(headAndShoulders(false), kWidth, kHeight, place(0), kGrey);
    Image both = one;
    lumotest::placeOnto(&both, headAndShoulders(true), place(1));
    // Her face in each place: about 100 x 150 portrait pixels around its centre.
    auto faceBox = [&](int person) {
        Box box;
        box.x0 = faces[person].x - 50 * scale;
        box.x1 = faces[person].x + 50 * scale;
        box.row0 = faces[person].row - 75 * scale;
        box.row1 = faces[person].row + 75 * scale;
        return box;
    };
    // Whether the published meshes lie on the faces of `present` people, one each.
    auto meshedOn = [&](int present) {
        auto landmarks = session.landmarks();
        if (!landmarks || landmarks->faceCount != present) return false;
        bool on[2] = {false, false};
        for (int f = 0; f < present; ++f) {
            const Point centre = extentOf(meshOf(landmarks->faces[f], kHeight)).centre();
            for (int person = 0; person < present; ++person) {
                if (distance(centre, faces[person]) < 15) on[person] = true;
            }
        }
        return on[0] && (present < 2 || on[1]);
    };
    double ms = 50000;
    int call = 0;
    auto runUntil = [&](const Image& frame, int present, int within) {
        for (int i = 0; i < within; ++i, ++call) {
            session.process(frame, ms += kFrameMs);
            if (static_cast<int>(session.faces.size()) == present && meshedOn(present)) return true;
        }
        return false;
    };
    ASSERT_TRUE(runUntil(both, 2, kSecond + 4)) << "both found";
    // One frame more: the frame drawn now was analysed with both faces tracked.
    const Image out = session.process(both, ms += kFrameMs);
    ASSERT_EQ(session.faces.size(), 2u);
    const Point first = extentOf(meshOf(session.landmarks()->faces[0], kHeight)).centre();
    const int warped = distance(first, faces[0]) < distance(first, faces[1]) ? 0 : 1;
    EXPECT_GT(changedInside(out, both, faceBox(warped)), 200) << "the warp on the first face";
    EXPECT_TRUE(runUntil(one, 1, 4)) << "the one who left is dropped";
    EXPECT_TRUE(runUntil(both, 2, kSecond + 2)) << "found again on coming back";
}

// ---- Frames of another size than the environment ----

struct FrameSizes {
    const char* name;
    int envWidth, envHeight;
    int widths[2], heights[2];  // the frames, first and after the change
};

class FrameSizeTest : public ::testing::TestWithParam<FrameSizes> {
protected:
    lumotest::HostContext host;
};

// The environment's size does not have to be the frames': her face is found within a few frames
// (the landscape looks), where she is, and the effects reshape it; the engine logs once per
// frame size whose shape is not its inner size's. Also when the frames change size on the way.
TEST_P(FrameSizeTest, FacesAreFoundAndWarpedWhateverTheEnvironmentsSize) {
    const FrameSizes& sizes = GetParam();
    std::string why;
    HostSession session({"FaceDetection"}, &why);
    if (!session.ok()) GTEST_SKIP() << why;
    lumotest::LevelLogCapture log;
    enableFaceEffects(session.handle);
    session.initEnv(sizes.envWidth, sizes.envHeight);
    int innerWidth = 0, innerHeight = 0;
    session.innerSize(&innerWidth, &innerHeight);
    double ms = 50000;
    int otherShapes = 0;
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase == 0 ? "the first frames" : "after the change");
        const int width = sizes.widths[phase], height = sizes.heights[phase];
        const bool newSize = phase == 0 || width != sizes.widths[0] || height != sizes.heights[0];
        if (newSize && std::abs(width * innerHeight - height * innerWidth) > height * innerWidth / 100) ++otherShapes;
        Placement placement;
        placement.pivotX = kFaceX;
        placement.pivotRow = kFaceRow;
        placement.atX = width / 2.0;
        placement.atRow = height / 2.0;
        placement.scale = 0.7 * height / 360.0;
        const Image frame = lumotest::placedOnCanvas(portrait(), width, height, placement, kGrey);
        int found = -1;
        Image out;
        for (int i = 0; i < 10; ++i) {
            out = session.process(frame, ms += kFrameMs);
            if (found < 0 && session.faces.size() == 1) found = i;
        }
        ASSERT_GE(found, 0) << "her face is found";
        EXPECT_LE(found, 6);
        ASSERT_EQ(session.faces.size(), 1u);
        // The rectangle is the crop around her face: half as large again as the face.
        const double faceWidth = 100 * placement.scale;
        const quon_effects_rect& rect = session.faces[0].rect;
        EXPECT_LT(distance(rectCentre(session.faces[0]), {placement.atX, placement.atRow + 10 * placement.scale}),
                  0.1 * faceWidth);
        EXPECT_NEAR(rect.width, 1.5 * faceWidth, 0.3 * faceWidth);
        Box face;
        face.x0 = placement.atX - faceWidth / 2;
        face.x1 = placement.atX + faceWidth / 2;
        face.row0 = placement.atRow - 0.6 * faceWidth;
        face.row1 = placement.atRow + 0.6 * faceWidth;
        EXPECT_GT(changedInside(out, frame, face), 200) << "the warp on her face";
    }
    EXPECT_TRUE(session.errors.empty());
    EXPECT_EQ(log.count("has another shape than the inner size", lumo::LogLevel_Warn), otherShapes);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameSizeTest,
    ::testing::Values(
        FrameSizes{"square_environment_landscape_then_portrait_frames", 512, 512, {640, 360}, {360, 640}},
        FrameSizes{"landscape_environment_portrait_then_landscape_frames", 640, 360, {360, 640}, {640, 360}},
        FrameSizes{"resolution_changes_to_another_shape", 640, 480, {640, 640}, {480, 360}}),
    [](const ::testing::TestParamInfo<FrameSizes>& info) { return std::string(info.param.name); });

}  // namespace
