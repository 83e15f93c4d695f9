// Draws the edges of a triangle list as 1-pixel lines in a constant colour (debug overlays).
#pragma once

#include <cstdint>
#include <vector>

#include "gl/GLProgram.h"

class LineProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // Builds the line list: for each whole triangle (a, b, c), the edges (a, b), (b, c), (a, c).
    // Null indices or a count <= 0 keep the previous list.
    void setTriangleIndices(const int* indices, int count);
    int getLineIndexCount() const { return lineIndexCount; }
    const uint32_t* getLineIndices() const { return lineIndices.data(); }

    // Set by the caller before drawing: 2 floats per point in clip space, y pointing down;
    // not owned, and must outlive the draw.
    const float* points = nullptr;
    int pointCount = 0;

private:
    std::vector<uint32_t> lineIndices;
    int lineIndexCount = 0;
};
