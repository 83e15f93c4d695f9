// Slims the jaw by field morphing over four jaw lines: each draw moves the lines' free ends
// inwards by the face-slimming displacement (on the CPU), and every pixel of the extended face
// mesh samples where the moved lines place it relative to the lines as they were. The lines'
// ends are not marked in the picture: coloured dots on them would show on the user's jaw.
#pragma once

#include "gl/GLProgram.h"

class FaceLiftingProgram_Line : public GLProgram {
public:
    static constexpr int kLineCount = 4;

    void init() override;
    int onDraw(DrawParams* params) override;

    void setFaceLiftScale(float scale) { faceLiftScale = scale; }
    // Not owned; used by the next draw. Face points are texture coordinate pairs; slimming records
    // and lines are pairs of point indices (origin and target, start and end); the eye indices
    // name the two points whose distance sets the slimming radius.
    void setFacePoints(const float* points) { facePoints = points; }
    void setFaceIndexes(const int* records, int count);
    void setEyesIndexes(const int* indexes) { eyesIndexes = indexes; }
    void setLineIndices(const int* indices) { lineIndices = indices; }

    // Source lines from the face points and destination lines moved by the slimming, for a
    // viewport of width x height (onDraw does it before each draw). Without eye indices, face
    // points or lines the lines stay as they were.
    void createDestLine(float viewportWidth, float viewportHeight);
    // (start x, start y, end x, end y) of each line, texture coordinates.
    const float* getSourceLines() const { return &srcLines[0][0]; }
    const float* getDestLines() const { return &destLines[0][0]; }

private:
    const float* point(int index) const;
    // Distance in texture coordinates with the longer side scaled to the shorter one's units.
    float distance(const float* p, const float* q) const;
    void moveBySlimming(float* point) const;

    float faceLiftScale = 0.3f;
    const float* facePoints = nullptr;
    const int* faceIndexes = nullptr;
    int faceIndexCount = 0;
    const int* eyesIndexes = nullptr;
    const int* lineIndices = nullptr;
    float srcLines[kLineCount][4] = {};
    float destLines[kLineCount][4] = {};
    float destLineLength[kLineCount] = {};
    float width = 0;
    float height = 0;
};
