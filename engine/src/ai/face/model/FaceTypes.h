// Records of the face pipeline: detector boxes, the region a face is read from, and the
// landmarks of one face. Face points and regions are pixels of the analysed frame; a point
// (x, y) lies at texture coordinate (x / width, 1 - y / height) of the frame texture.
#pragma once

#include "core/EngineError.h"
#include "core/LumoDataItem.h"

namespace lumo {

constexpr int kMaxFaceCount = 2;
constexpr int kFaceKeyPointCount = 6;  // the detector gives five; the sixth slot holds the box centre
constexpr int kFaceMeshPointCount = 468;
constexpr int kFaceExtraPointCount = 22;
constexpr int kFaceBorderPointCount = 8;
// Landmark coordinates: mesh points, extra outline points, then the image border.
constexpr int kLandmarkCoordinateCount = kFaceMeshPointCount + kFaceExtraPointCount + kFaceBorderPointCount;

// The area a landmark model reads a face from. yAngle and xAngle are the head-pose ratios set
// when a mesh is placed; they are 0 in a region made from a detection or from landmarks.
struct FaceRegion {
    double centerX = 0;
    double centerY = 0;
    double width = 0;
    double height = 0;
    double zAngle = 0;  // roll, radians
    double yAngle = 0;
    double xAngle = 0;
};

// One detected face. Corners: first = centre - half size, second = centre + half size, in model
// coordinates (0..1, y down); after mapping to the frame, pixels, so there y0 > y1.
struct FaceDetectBox {
    float score = 0;
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    // 0 right eye (image left), 1 left eye, 2-4 the further points of the model, 5 the box centre.
    float keyPoints[kFaceKeyPointCount][2] = {};
    float rollAngle = 0;  // radians, from the two eyes; 0 until computed
};

// The result of one detection run, published under key 10002 (its kind is its key).
class FaceDetectResult : public LumoDataItem {
public:
    FaceDetectResult() : LumoDataItem(OutputDataKey_FaceDetect) {}

    int faceCount = 0;
    FaceDetectBox faces[kMaxFaceCount];
};

// One face of the mesh model. The trailing region is the crop the points were read from, so
// the next frame's tracking can compare against it.
struct FaceLandmark {
    float score = 0;  // raw model score; a face is kept only above 1.0
    float points[kFaceMeshPointCount][3] = {};
    float extraPoints[kFaceExtraPointCount][3] = {};
    FaceRegion region;
};

// The faces of one frame, published under key 10001; the nearest detected face first.
class FaceLandmarkResult : public LumoDataItem {
public:
    FaceLandmarkResult() : LumoDataItem(OutputDataKey_FaceLandmark) {}

    int faceCount = 0;
    FaceLandmark faces[kMaxFaceCount];
};

// The first face of a landmark result as drawing geometry, published under key 10003: vertices in
// normalised device coordinates (x / w * 2 - 1, y / h * 2 - 1) and texture coordinates
// (x / w, 1 - y / h). All zero when the result has no face.
class LandmarkCoordinates : public LumoDataItem {
public:
    LandmarkCoordinates() : LumoDataItem(OutputDataKey_LandmarkCoordinates) {}

    int count = kLandmarkCoordinateCount;
    float vertices[kLandmarkCoordinateCount][2] = {};
    float texCoords[kLandmarkCoordinateCount][2] = {};
};

}  // namespace lumo
