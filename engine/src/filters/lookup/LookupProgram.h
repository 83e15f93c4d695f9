// Colour grading through a lookup table: each colour is read from a colour cube stored as squares
// of a table image (square q holds blue level q, red along x and green along y inside it), the two
// blue levels around the colour blended, then mixed with the source by the intensity; with a
// skin texture, mixed in only where its red channel is bright. Keeps the source's alpha.
//
// A table whose squares form a cube (N x N squares of N x N texels, the table W x W) is drawn
// through a 3D texture made from it once (LookupCubeProgram): the same interpolation in one read.
// Any other table is drawn through the squares themselves.
#pragma once

#include <memory>

#include "gl/GLProgram.h"
#include "texture/LumoTexture.h"

class LookupCubeProgram;

class LookupProgram : public GLProgram {
public:
    LookupProgram();
    ~LookupProgram() override;
    void init() override;
    int draw(DrawParams* params) override;
    int onDraw(DrawParams* params) override;

    void setIntensity(float value) { intensity = value; }  // 0..1
    // The table texture (not owned). Set it again whenever the texture changes: a new texture
    // may have a deleted one's name.
    void setLookupTexture(const lumo::LumoTexture& table);
    // Table width in pixels and squares per row: 512 and 8 for the colour filters (a 64-level
    // cube), 64 and 4 for the teeth filter (16 levels).
    void setLookupTextureLayout(int width, int squaresPerLine);
    // Null for none; not owned.
    void setSkinTexture(lumo::LumoTexture* texture) { skinTexture = texture; }

    // Draws `input` over (0, 0, its size) of the bound target through the table at `intensity`.
    void drawThroughTable(const lumo::LumoTexture& input, float intensity);

private:
    lumo::LumoTexture lookupTexture;
    float intensity = 0;
    lumo::LumoTexture* skinTexture = nullptr;
    int lookupTextureWidth = 512;
    int squaresPerLine = 8;
    std::unique_ptr<LookupCubeProgram> cubeProgram;
    bool cubeStale = true;  // the table or its layout changed since the cube was made
};
