// Filled circles, filled rectangles and rectangle outlines (ShapeProgram), for debug overlays.
#include "glprograms/shaders/ShaderSources.h"

namespace {

const char* const kShapeVertex = R"(#version 100
attribute vec4 a_Vertex;
void main() {
    gl_Position = a_Vertex;
}
)";

// Works in window coordinates (gl_FragCoord): frames are up to 1920 pixels wide, beyond what
// mediump resolves to a pixel, so take high precision where the driver offers it.
const char* const kShapeFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform int type;
uniform vec2 v_point;
uniform vec4 color;
uniform float r;
uniform float border;
uniform float w;
uniform float h;
void main() {
    vec2 p = gl_FragCoord.xy;
    if (type == 0) {
        gl_FragColor = distance(p, v_point) < r ? color : vec4(0.0);
    } else if (type == 1) {
        gl_FragColor = color;
    } else {
        vec2 innerLow = v_point + vec2(border, border);
        vec2 innerHigh = innerLow + vec2(w - 2.0 * border, h - 2.0 * border);
        bool inside = p.x > innerLow.x && p.y > innerLow.y && p.x < innerHigh.x && p.y < innerHigh.y;
        gl_FragColor = inside ? vec4(0.0) : color;
    }
}
)";

const ShaderSource kEntries[] = {
    {"shaders/shape/shape.frag", kShapeFragment},
    {"shaders/shape/shape.vertex", kShapeVertex},
};

}  // namespace

ShaderGroup shapeShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
