// Textures the effects engine shares with a sticker script by GL name ("media", "segment",
// "faceSegment"). The engine keeps owning them; the script only wraps them for display.
#pragma once

namespace lumo {

struct LuaTextureInfo {
    int texID = 0;
    int width = 0;
    int height = 0;
    bool available = true;
};

// A named texture parameter: one descriptor, or (isArray) an array of `count` descriptors.
struct LuaTextureParam {
    LuaTextureInfo textures[2];
    int count = 1;  // slots in use, 1 or 2
    bool isArray = false;
};

}  // namespace lumo
