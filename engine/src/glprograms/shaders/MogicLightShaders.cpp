// Moving light streaks over the face mesh (MogicLightProgram).
#include "glprograms/shaders/ShaderSources.h"

namespace {

const char* const kLightVertex = R"(#version 100
attribute vec4 a_Vertex;
attribute vec2 a_TexCoord;
attribute float a_alpha;
varying vec2 v_texCoord;
varying float v_alpha;
void main() {
    gl_Position = a_Vertex;
    v_texCoord = a_TexCoord;
    v_alpha = a_alpha;
}
)";

// Eight lines, each a sine band across the face whose phase moves with `time` (seconds, wrapping
// at 1000): 1 / sin() peaks where the band crosses zero, and the smoothstep keeps only the
// sharp crest. `time` reaches 1000, beyond what mediump resolves, so take high precision.
const char* const kLightFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_sampler;
uniform vec2 resolution;
uniform float time;
varying vec2 v_texCoord;
varying float v_alpha;

vec3 direction(float period, vec2 uv, float z) {
    float xPeriod = period * 3.0 / 4.0;
    float yPeriod = period * 5.0 / 4.0;
    float sx = smoothstep(0.8, 1.2, mod(time / xPeriod, 2.0));
    float sy = smoothstep(0.8, 1.2, mod(time / yPeriod, 2.0));
    return vec3(uv.x * sin(time) * xPeriod * sx, uv.y * sin(time) * yPeriod * sy, z);
}

vec4 colour(float period) {
    float s = period * period * 10.0;
    return vec4(mod(time, s) / s, abs(sin(s)), abs(cos(s)), 1.0);
}

vec4 line(float speed, vec3 dir, vec4 col) {
    float f = abs(1.0 / (sin(dir.x + dir.y + dir.z + speed) * 40.0));
    f = smoothstep(0.025, 40.0, f) * 40.0;
    return col * f;
}

vec4 steadyLine(float period, vec2 uv, float z) {
    return line(cos(time / period), direction(period, uv, z), colour(period));
}

vec4 sweepingLine(float period, vec2 uv, float z) {
    float speed = abs((mod(time, period) / period - 0.5) * 2.0) * 3.14;
    return line(speed, direction(period, uv, z), colour(period));
}

void main() {
    vec2 uv = gl_FragCoord.xy / resolution - 0.5;
    float z = gl_FragCoord.z;
    vec4 color = texture2D(u_sampler, v_texCoord);
    color += steadyLine(3.234, uv, z) + steadyLine(4.103, uv, z);
    color += sweepingLine(5.3798, uv, z) + sweepingLine(6.101, uv, z);
    color += steadyLine(2.834, uv, z) + steadyLine(3.603, uv, z);
    color += sweepingLine(4.1798, uv, z) + sweepingLine(5.701, uv, z);
    gl_FragColor = vec4(color.rgb, color.a * v_alpha);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/mogic_light/light.frag", kLightFragment},
    {"shaders/mogic_light/light.vertex", kLightVertex},
};

}  // namespace

ShaderGroup mogicLightShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
