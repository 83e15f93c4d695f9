// Edges of a triangle list drawn as lines (LineProgram), for debug overlays of the face mesh.
#include "glprograms/shaders/ShaderSources.h"

namespace {

// Points come in image orientation (y down); clip space has y up.
const char* const kLineVertex = R"(#version 100
attribute vec3 vPosition;
void main() {
    gl_Position = vec4(vPosition.x, -vPosition.y, vPosition.z, 1.0);
}
)";

const char* const kLineFragment = R"(#version 100
precision mediump float;
void main() {
    gl_FragColor = vec4(1.0, 0.0, 1.0, 0.5);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/line/line.frag", kLineFragment},
    {"shaders/line/line.vertex", kLineVertex},
};

}  // namespace

ShaderGroup lineShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
