// Blends two images through a mask: mix(src.rgb, dst.rgb, mask.r) with the source's alpha
// (params.textures[0] the source, [1] the destination); without a mask, the destination's
// colours with the source's alpha.
#pragma once

#include "gl/GLProgram.h"
#include "texture/LumoTexture.h"

class MaskTextureProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    // Null for none; not owned.
    void setMaskTexture(lumo::LumoTexture* texture) { maskTexture = texture; }

private:
    lumo::LumoTexture* maskTexture = nullptr;
};
