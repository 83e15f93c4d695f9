// The background mosaic's cell programs: each draws textures[0] as cells of mosaicSize image
// pixels over the standard quad (unflipped), every cell filled from one point of the image.
// MosaicProgram makes squares (the colour of each cell's corner with the smallest coordinates);
// the subclasses only choose another shape's shader.
#pragma once

#include "gl/GLProgram.h"

class MosaicProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // Cell size in pixels of the drawn texture.
    void setMosaicSize(float size) { mosaicSize = size; }
    float getMosaicSize() const { return mosaicSize; }

protected:
    void initFrom(const char* shaderKey);

private:
    float mosaicSize = 0;
};

// Triangles: each hexagon of side mosaicSize cut into six, opposite ones of one colour.
class TriangleMosaicProgram : public MosaicProgram {
public:
    void init() override;
};

// A flat disc in each square cell; the corners keep the image.
class CircleMosaicProgram : public MosaicProgram {
public:
    void init() override;
};

// Hexagons of side mosaicSize, each of the colour at its centre.
class HexagonMosaicProgram : public MosaicProgram {
public:
    void init() override;
};
