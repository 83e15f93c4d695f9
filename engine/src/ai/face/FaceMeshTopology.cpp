/*
 * Serves constant index and coordinate tables for the face mesh, compiled in from the included
 * table list. Getters return pointers into static storage, so callers neither free them nor need
 * the render context. Where a length is reported it comes from the array's own type, except for
 * the lips-only list, whose count is a constant checked against the table at compile time.
 */
#include "ai/face/FaceMeshTopology.h"

#include <cstddef>

namespace lumo {
namespace {

#include "ai/face/FaceMeshTopologyTables.inc"

// The lips-only list is the head of the list with the mouth opening.
constexpr int kLipsOnlyIndexCount = 360;
// Shortening the lip table below this count would let callers read past its end, so it must not
// compile.
static_assert(kLipsOnlyIndexCount <= sizeof(kLipTriangles) / sizeof(kLipTriangles[0]),
              "lip list too short");

template <typename T, std::size_t N>
constexpr int lengthOf(const T (&)[N]) {
    return static_cast<int>(N);
}

template <std::size_t N>
const int* withCount(const int (&list)[N], int* indexCount) {
    if (indexCount) *indexCount = static_cast<int>(N);
    return list;
}

template <std::size_t N>
bool contains(const int (&list)[N], int index) {
    // A linear scan: an index that is not in the list, negative ones included, costs a full pass
    // and gives false.
    for (int value : list) {
        if (value == index) return true;
    }
    return false;
}

}  // namespace

const int* getFaceMeshTriangles(int* indexCount, int kind) {
    switch (kind) {
        case 0: return withCount(kFaceMeshKind0, indexCount);
        case 1: return withCount(kFaceMeshKind1, indexCount);
        case 2: return withCount(kFaceMeshKind2, indexCount);
        // *indexCount keeps its old value here, so test the pointer before using the count.
        default: return nullptr;
    }
}

const int* getLipTriangles(int* indexCount, bool lipsOnly) {
    if (!lipsOnly) return withCount(kLipTriangles, indexCount);
    if (indexCount) *indexCount = kLipsOnlyIndexCount;
    return kLipTriangles;
}

const int* getEyebrowTriangles(int* indexCount) { return withCount(kEyebrowTriangles, indexCount); }

const int* getEyeTriangles(int* indexCount) { return withCount(kEyeTriangles, indexCount); }

const int* getExtendedMeshTriangles() { return kExtendedMeshTriangles; }

int getExtendedMeshIndexCount() { return lengthOf(kExtendedMeshTriangles); }

bool isOuterLipPoint(int index) { return contains(kOuterLipPoints, index); }

bool isInnerLipPoint(int index) { return contains(kInnerLipPoints, index); }

bool isFaceOvalPoint(int index) { return contains(kFaceOvalPoints, index); }

const float* getFaceShapeWarpPoints() { return kFaceShapeWarpPoints; }

// The table is flat, three floats to a point: 30 floats would count as 10 points.
int getFaceShapeWarpPointCount() { return lengthOf(kFaceShapeWarpPoints) / 3; }

const int* getEyeIndexes() { return kEyeIndexes; }

const int* getJawLineIndexes() { return kJawLineIndexes; }

const int* getFaceLiftPointIndexes() { return kFaceLiftPointIndexes; }

int getFaceLiftPointCount() { return lengthOf(kFaceLiftPointIndexes); }

const float* getFaceMeshUVs(int* pointCount) {
    if (pointCount) *pointCount = lengthOf(kFaceMeshUVs) / 2;
    return kFaceMeshUVs;
}

}  // namespace lumo
