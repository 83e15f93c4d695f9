// Colour grading through a lookup table: each colour is read from a colour cube stored as squares
// of a table image (square q holds blue level q, red along x and green along y inside it), the two
// blue levels around the colour blended, then mixed with the source by the intensity; with a
// skin texture, mixed in only where its red channel is bright. Keeps the source's alpha.
#pragma once

#include "gl/GLProgram.h"
#include "texture/LumoTexture.h"

class LookupProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    void setIntensity(float value) { intensity = value; }  // 0..1
    void setLookupTexture(GLuint texture) { lookupTexture = texture; }
    // Table width in pixels and squares per row: 512 and 8 for the colour filters (a 64-level
    // cube), 64 and 4 for the teeth filter (16 levels).
    void setLookupTextureLayout(int width, int squaresPerLine) {
        lookupTextureWidth = width;
        this->squaresPerLine = squaresPerLine;
    }
    // Null for none; not owned.
    void setSkinTexture(lumo::LumoTexture* texture) { skinTexture = texture; }

    // Draws `input` over (0, 0, its size) of the bound target through `table` at `intensity`.
    void drawThroughTable(const lumo::LumoTexture& input, GLuint table, float intensity);

private:
    GLuint lookupTexture = 0;
    float intensity = 0;
    lumo::LumoTexture* skinTexture = nullptr;
    int lookupTextureWidth = 512;
    int squaresPerLine = 8;
};
