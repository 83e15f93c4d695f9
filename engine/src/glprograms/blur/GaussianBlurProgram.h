// Separable Gaussian blur in two passes through an intermediate texture of the target's size:
// vertical from params.textures[0] into the intermediate, then horizontal into the target. The
// two mirrored passes leave the result upright. The caller sets params.frameBuffer (or uses
// drawToFrameBuffer); afterwards params.textures points at the intermediate texture's
// description, so callers set it again before reusing the params. The target may be the source.
// With a region set, each pass is drawn only where the result needs it.
#pragma once

#include "glprograms/blur/GaussPassProgram.h"
#include "texture/LumoTexture.h"

class GaussianBlurProgram : public GaussPassProgram {
public:
    ~GaussianBlurProgram() override;
    int onDraw(DrawParams* params) override;

    void setTargetTexture(lumo::LumoTexture* texture) { targetTexture = texture; }
    void drawToFrameBuffer(DrawParams* params, GLuint frameBuffer);
    // Texels of the target that must come out blurred (null: all of them); the passes draw only
    // what that needs, and the source must hold its picture `reach()` texels around the box.
    void setRegion(const lumo::LumoRectangle* box);
    // How many texels beyond a target texel the blur reads, along either axis.
    int reach() const;

private:
    lumo::LumoTexture* targetTexture = nullptr;  // not owned
    int intermediateTexture = -1;
    int intermediateWidth = 0;
    int intermediateHeight = 0;
    lumo::LumoTexture intermediateDescription;
    bool hasRegion = false;
    lumo::LumoRectangle region;
};
