/*
 * Holds the GLSL texts for textured, vertex-coloured sprites. The vertex shader places each vertex
 * and passes its colour and texture coordinate on for the fragment shaders to combine.
 */
#include "cocos/renderer/backend/ShaderSources.h"

namespace cocos2d {

// The attribute names must match those ProgramGL binds before linking. The vertex array supplies
// three floats for a_position, and GL fills in w as 1.
const char* positionTextureColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "void main() {\n"
    "    gl_Position = u_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

const char* positionTextureColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
    "}\n";

// ETC1 data has no alpha channel, hence the second texture. A red value of 0.5 with vertex alpha
// 0.5 gives alpha 0.25.
const char* etc1_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform sampler2D u_texture1;\n"
    "void main() {\n"
    "    gl_FragColor = v_fragmentColor *\n"
    "        vec4(texture2D(u_texture, v_texCoord).rgb, texture2D(u_texture1, v_texCoord).r);\n"
    "}\n";

}  // namespace cocos2d
