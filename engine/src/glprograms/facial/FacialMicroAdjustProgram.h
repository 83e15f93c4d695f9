// Reshapes the first face in one full-frame pass: every output pixel works out from the face
// landmarks where it samples the input (an inverse warp, no mesh). Five parts (face slimming,
// long chin, small mouth, big eyes, narrow nose, applied in that order), each with a strength and
// an enable flag. Pixels outside the face box take an early exit and keep their colour.
//
// GLSL ES 3.00: the landmarks go up as a plain uniform array of 490 vec2 beside 46 vec3 records,
// more fragment uniforms than GLSL ES 1.00 guarantees.
#pragma once

#include "filters/facial/FacialIndex.h"
#include "gl/GLProgram.h"

class FacialMicroAdjustProgram : public GLProgram {
public:
    static constexpr int kFacePointCount = 468 + 22;
    static constexpr int kFaceIndexCount = 21 * 2 + 4;

    void init() override;
    int onDraw(DrawParams* params) override;

    // Pointers used by the next draw, not owned: 490 (x, y) texture coordinates; the face box in
    // texture pixels (left-up x, y, right-bottom x, y); face-slimming records of three floats
    // (origin point, target point, axis scale).
    void setFacePoints(const float* points) { facePoints = points; }
    void setFaceBox(const float* box) { faceBox = box; }
    void setFaceIndexes(const float* records, int count);

    // Per-part values; an index outside the parts is ignored (and is never enabled).
    void setIntensity(lumo::FacialIndex index, float value);
    float getIntensity(lumo::FacialIndex index) const;
    void setEnable(lumo::FacialIndex index, bool enable);
    bool isEnable(lumo::FacialIndex index) const;

private:
    float intensities[lumo::FacialIndex_Total] = {};
    int enables[lumo::FacialIndex_Total] = {};
    const float* facePoints = nullptr;
    const float* faceBox = nullptr;
    const float* faceIndexes = nullptr;
    int faceIndexCount = 0;
};
