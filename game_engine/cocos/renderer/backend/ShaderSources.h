// The engine's built-in shader sources (GLSL ES 1.00). The fragment sources are pointers: making
// the program cache replaces the two texts below by their blend-mode versions
// (game_engine_changes/BlendShaderSources), which every sprite program is then built from; the Lua
// bindings export the current texts as "cc.positionTextureColor_frag" and "cc.etc1_frag".
#pragma once

namespace cocos2d {

extern const char* positionTextureColor_vert;
// Vertex colour times the texture colour.
extern const char* positionTextureColor_frag;
// The same, with the alpha taken from the red channel of a second texture ("u_texture1").
extern const char* etc1_frag;

}  // namespace cocos2d
