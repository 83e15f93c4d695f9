// Slims the face by moving the vertices of the extended face mesh towards the slimming targets
// in the vertex shader; the texture coordinates stay, so the picture follows the vertices and
// the per-pixel work is one texture fetch.
#pragma once

#include "gl/GLProgram.h"

class FaceLiftingProgram_VSH : public GLProgram {
public:
    static constexpr int kFacePointCount = 468 + 22;
    static constexpr int kFaceIndexCount = 26 + 20;

    void init() override;
    int onDraw(DrawParams* params) override;

    void setFaceLiftScale(float scale) { faceLiftScale = scale; }
    // Not owned; used by the next draw. Face points are texture coordinate pairs (490 are read);
    // slimming records are (origin, target) pairs of point indices, records 0-22 the left half
    // of the face; the eye indices name the two points whose distance sets the radius.
    void setFacePoints(const float* points) { facePoints = points; }
    void setFaceIndexes(const int* records, int count);
    void setEyesIndexes(const int* indexes) { eyesIndexes = indexes; }

private:
    float faceLiftScale = 0.3f;
    const float* facePoints = nullptr;
    const int* faceIndexes = nullptr;
    int faceIndexCount = 0;
    const int* eyesIndexes = nullptr;
};
