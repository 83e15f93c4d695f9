// Colour grading through a lookup table turned into a colour cube: a 3D texture of side S made
// from a table of N x N squares of S x S texels with N x N = S (square q holds blue level q, red
// along x and green along y inside it). One trilinear read per pixel does what the table's
// layout needs two bilinear reads and their mix for: the same interpolation between the same
// texels, at a third less of the frame's cost. Draws like LookupProgram (the standard quad,
// intensity, the optional skin texture, the source's alpha kept).
#pragma once

#include <memory>

#include "gl/GLProgram.h"
#include "gl/SamplerObject.h"
#include "texture/LumoTexture.h"

namespace eagl {
struct Context;
}

class LookupCubeProgram : public GLProgram {
public:
    LookupCubeProgram();
    ~LookupCubeProgram() override;
    void init() override;
    int onDraw(DrawParams* params) override;

    // Makes the cube of `table`, taken as `squaresPerLine` squares of width / squaresPerLine
    // texels per row; false, and no cube, when the table is not laid out as one (its size is not
    // width x width or the squares are not squaresPerLine^2 texels wide).
    bool makeCube(const lumo::LumoTexture& table, int width, int squaresPerLine);
    void dropCube();
    bool hasCube() const { return cube != 0; }

    void setIntensity(float value) { intensity = value; }
    // Null for none; not owned.
    void setSkinTexture(lumo::LumoTexture* texture) { skinTexture = texture; }

private:
    GLuint cube = 0;
    int side = 0;
    float intensity = 0.0f;
    lumo::LumoTexture* skinTexture = nullptr;
    // Reads the frame texel by texel where the draw lays it over the target one to one.
    std::unique_ptr<SamplerObject> texelSampler;
    eagl::Context* ownerContext = nullptr;
};
