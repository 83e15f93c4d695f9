/*
 * Generates, links and runs a one-dimensional Gaussian blur whose weights are written into the
 * shader text as constants. setBlurRadius() turns the radius into a sample count, builds both
 * sources and links them into pendingHandle; the program in use stays until the next draw() adopts
 * the new one through resetProgramHandle(). onDraw() then supplies the texel step, which sets the
 * direction of the blur. Neighbouring texels are fetched in pairs with one filtered read, so the
 * source texture needs linear filtering.
 */
#include "glprograms/blur/GaussPassProgram.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <vector>

#include "core/Log.h"
#include "gl/GLUtils.h"
#include "texture/LumoTexture.h"

using namespace lumo;

namespace {

// Pairs whose coordinates the vertex shader computes; with the centre they fill an array of up to
// 15, and further pairs are worked out per pixel.
constexpr int kMaxVaryingPairs = 7;

// Normalised weights w[0..m], m = max(n, 4), over the full two-sided kernel. Sigma 0 (a radius
// below 0.5) gives a single tap: the pass copies.
std::vector<float> gaussWeights(int sampleRadius, float sigma) {
    const int m = std::max(sampleRadius, 4);
    std::vector<double> w(m + 1, 0.0);
    if (sigma <= 0.0f) {
        w[0] = 1.0;
    } else {
        const double s2 = static_cast<double>(sigma) * sigma;
        for (int i = 0; i <= m; ++i) w[i] = std::exp(-(i * i) / (2.0 * s2)) / std::sqrt(2.0 * M_PI * s2);
    }
    // Every weight but the centre counts on both sides, so dividing by this total keeps a flat
    // colour unchanged.
    double total = w[0];
    for (int i = 1; i <= m; ++i) total += 2.0 * w[i];
    std::vector<float> out(m + 1);
    for (int i = 0; i <= m; ++i) out[i] = static_cast<float>(w[i] / total);
    return out;
}

// K = ceil(m / 2) pairs over w[1..m].
int pairCount(const std::vector<float>& w) { return static_cast<int>(w.size()) / 2; }

// The sample offset of pair j, between texels 2j+1 and 2j+2 where their weights balance.
float pairOffset(const std::vector<float>& w, int j) {
    const float l = w[2 * j + 1], r = w[2 * j + 2];
    // For sigma 1 the weights at 1 and 2 are about 0.242 and 0.054, so one read at 1.18 with their
    // sum stands for both texels. The zero case avoids 0 / 0 in a copying pass.
    return l + r > 0.0f ? (l * (2 * j + 1) + r * (2 * j + 2)) / (l + r) : 0.0f;
}

// The pattern must take an unsigned and then a double. %f prints decimals even for whole numbers,
// which GLSL ES 1.00 needs in a float literal.
std::string format(const char* pattern, unsigned a, double b) {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), pattern, a, b);
    return buffer;
}

}  // namespace

GaussPassProgram::~GaussPassProgram() {
    // The adopted program is left to the base class; only one that no draw has taken up is deleted
    // here.
    if (pendingHandle >= 0 && pendingHandle != programHandle) glDeleteProgram(static_cast<GLuint>(pendingHandle));
}

void GaussPassProgram::init() { setBlurRadius(1.0f); }

int GaussPassProgram::sampleRadiusFor(float a) {
    if (a < 1.0f) return 0;
    const double a2 = static_cast<double>(a) * a;
    // Solves for the distance at which the Gaussian density falls to 1/256: 3.04 texels for a = 1,
    // cut to 3.
    int n = static_cast<int>(std::floor(std::sqrt(-2.0 * a2 * std::log(std::sqrt(2.0 * M_PI * a2) / 256.0))));
    // An even count gives each texel a partner, so pairOffset() never reads past w: 3 becomes 4.
    return n + n % 2;
}

void GaussPassProgram::setBlurRadius(float radius) {
    // Rounding first means 2.6 and 3.4 both ask for 3, and the second does not link again.
    const float a = std::round(radius);
    if (a == blurRadius) return;
    blurRadius = a;
    const int n = sampleRadiusFor(a);
    vertexSource = makeVertexSource(n, a);
    fragmentSource = makeFragmentSource(n, a);
    // A program linked earlier and never drawn with is replaced, not leaked.
    if (pendingHandle >= 0 && pendingHandle != programHandle) glDeleteProgram(static_cast<GLuint>(pendingHandle));
    pendingHandle = createProgram(vertexSource.c_str(), fragmentSource.c_str());
}

std::string GaussPassProgram::makeVertexSource(int sampleRadius, float sigma) {
    const std::vector<float> w = gaussWeights(sampleRadius, sigma);
    const int k = std::min(pairCount(w), kMaxVaryingPairs);
    std::string s =
        "#version 100\n"
        "attribute vec4 aPosition;\n"
        "attribute vec2 aTexCoordinate;\n"
        "uniform float texelWidthOffset;\n"
        "uniform float texelHeightOffset;\n";
    s += "varying vec2 blurCoordinates[" + std::to_string(2 * k + 1) + "];\n";
    s +=
        "void main() {\n"
        "    gl_Position = aPosition;\n"
        "    vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);\n"
        "    blurCoordinates[0] = aTexCoordinate.xy;\n";
    for (int j = 0; j < k; ++j) {
        const double o = pairOffset(w, j);
        s += format("    blurCoordinates[%u] = aTexCoordinate.xy + singleStepOffset * %f;\n", 2u * j + 1, o);
        s += format("    blurCoordinates[%u] = aTexCoordinate.xy - singleStepOffset * %f;\n", 2u * j + 2, o);
    }
    s += "}\n";
    return s;
}

std::string GaussPassProgram::makeFragmentSource(int sampleRadius, float sigma) {
    const std::vector<float> w = gaussWeights(sampleRadius, sigma);
    const int pairs = pairCount(w);
    const int k = std::min(pairs, kMaxVaryingPairs);
    std::string s =
        "#version 100\n"
        "precision mediump float;\n"
        "varying vec2 vTexCoord;\n"
        "uniform sampler2D uTexture;\n"
        "uniform highp float texelWidthOffset;\n"
        "uniform highp float texelHeightOffset;\n";
    // The array size must equal the one in makeVertexSource(), or the link fails; both derive it
    // from the same arguments.
    s += "varying highp vec2 blurCoordinates[" + std::to_string(2 * k + 1) + "];\n";
    s += "void main() {\n";
    s += "    lowp vec4 sum = vec4(0.0);\n";
    s += format("    sum += texture2D(uTexture, blurCoordinates[%u]) * %f;\n", 0u, w[0]);
    for (int j = 0; j < k; ++j) {
        const double weight = w[2 * j + 1] + w[2 * j + 2];
        s += format("    sum += texture2D(uTexture, blurCoordinates[%u]) * %f;\n", 2u * j + 1, weight);
        s += format("    sum += texture2D(uTexture, blurCoordinates[%u]) * %f;\n", 2u * j + 2, weight);
    }
    // Radius 7 is the first to get here: 16 samples a side make 8 pairs, and the last, over texels
    // 15 and 16, is placed from the centre coordinate.
    if (pairs > kMaxVaryingPairs) {
        s += "    highp vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);\n";
        for (int j = kMaxVaryingPairs; j < pairs; ++j) {
            const double weight = w[2 * j + 1] + w[2 * j + 2];
            const double o = pairOffset(w, j);
            for (const char* sign : {"+", "-"}) {
                char line[160];
                std::snprintf(line, sizeof(line),
                              "    sum += texture2D(uTexture, blurCoordinates[0] %s singleStepOffset * %f) * %f;\n",
                              sign, o, weight);
                s += line;
            }
        }
    }
    s += "    gl_FragColor = vec4(sum.rgb, 1.0);\n";
    s += "}\n";
    return s;
}

void GaussPassProgram::setTexelSize(float width, float height) {
    texelWidth = width;
    texelHeight = height;
}

int GaussPassProgram::draw(DrawParams* params) {
    if (programHandle < 0 && pendingHandle < 0) {
        LUMO_LOGE(LogTag_Filter, "%s not init, handler=%d ", typeid(*this).name(), programHandle);
    }
    LUMO_GL_CHECK("GLProgram::draw before");
    // The vertex array comes first because the element buffer binding is part of its state.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glViewport(params->viewport.x, params->viewport.y, params->viewport.width, params->viewport.height);
    resetProgramHandle(pendingHandle);
    glUseProgram(static_cast<GLuint>(programHandle));
    LUMO_GL_CHECK("GLProgram::draw start onDraw");
    return onDraw(params);
}

void GaussPassProgram::resetProgramHandle(int handle) {
    // With nothing pending, or after a failed link, the current program stays.
    if (handle < 0 || handle == programHandle) return;
    if (programHandle >= 0) {
        glDeleteProgram(static_cast<GLuint>(programHandle));
        LUMO_GL_CHECK("GLProgram::release");
        LUMO_GL_CHECK("resetProgramHandle");
    }
    locationCache.clear();
    programHandle = handle;
    pendingHandle = -1;
}

int GaussPassProgram::onDraw(DrawParams* params) {
    bindStandardQuad(nullptr);
    if (params->textures) bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    // A size of 0 stops the taps from moving along that axis: (200, 0) blurs horizontally with
    // steps of 0.005.
    setUniform1f("texelWidthOffset", texelWidth != 0.0f ? 1.0f / texelWidth : 0.0f);
    setUniform1f("texelHeightOffset", texelHeight != 0.0f ? 1.0f / texelHeight : 0.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
