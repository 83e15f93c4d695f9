// The sprite fragment programs with blend modes. Each is the blend library followed by a main
// that takes the sprite's colour, the background behind the fragment ("u_texture3", a copy of the
// framebuffer of "u_width" x "u_height" pixels) and blends the two by "u_effectType"; with mode 0
// the result is the plain sprite colour (vertex colour times texture colour).
#pragma once

namespace cocos2d {

// Points positionTextureColor_frag and etc1_frag at the blend versions. The program cache calls it
// when it is made, before it builds a program; calls after the first change nothing.
void buildBlendShaderSources();

// What the renderer draws instead, where it gives the same colours at less cost (Sprite.h):
// the sprite colour alone, as mode 0 of the blend versions gives it, without reading any
// background; and the sprite colour with its rgb multiplied by its alpha and alpha 1, which GL's
// blending (source times one plus destination times one minus source colour) screens over what
// is drawn as mode 6 does.
extern const char* const kPlainSpriteFragment;
extern const char* const kScreenSpriteFragment;

}  // namespace cocos2d
