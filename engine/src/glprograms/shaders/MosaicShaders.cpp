// The background mosaic's cell shapes (MosaicProgram and its subclasses): each fragment takes the
// colour of one point of its cell. Sizes are in image pixels: imageWidth x imageHeight, cells of
// mosaicSize; every output is opaque.
#include "glprograms/shaders/ShaderSources.h"

namespace {

#define LUMO_MOSAIC_HEADER \
    "#version 100\n" \
    "precision highp float;\n" \
    "varying vec2 vTexCoord;\n" \
    "uniform sampler2D uTexture;\n" \
    "uniform float imageWidth;\n" \
    "uniform float imageHeight;\n" \
    "uniform float mosaicSize;\n"

// The centre of the hexagonal lattice (columns 1.5 L apart, rows TR L apart, every other row
// shifted) nearest to the pixel p; of two at the same distance, the second candidate.
#define LUMO_NEAREST_HEX_CENTRE \
    "const float TR = 0.866025;\n" \
    "bool isEven(int n) { return n / 2 * 2 == n; }\n" \
    "vec2 nearestCentre(vec2 p, float L) {\n" \
    "    int wx = int(p.x / (1.5 * L));\n" \
    "    int wy = int(p.y / (TR * L));\n" \
    "    vec2 a;\n" \
    "    vec2 b;\n" \
    "    if (isEven(wx) == isEven(wy)) {\n" \
    "        a = vec2(1.5 * L * float(wx), TR * L * float(wy));\n" \
    "        b = vec2(1.5 * L * float(wx + 1), TR * L * float(wy + 1));\n" \
    "    } else {\n" \
    "        a = vec2(1.5 * L * float(wx), TR * L * float(wy + 1));\n" \
    "        b = vec2(1.5 * L * float(wx + 1), TR * L * float(wy));\n" \
    "    }\n" \
    "    return distance(a, p) < distance(b, p) ? a : b;\n" \
    "}\n"

// The corner of the fragment's cell with the smallest coordinates.
const char* const kSquareFragment = LUMO_MOSAIC_HEADER R"(void main() {
    vec2 cell = vec2(max(mosaicSize, 1.0) / imageWidth, max(mosaicSize, 1.0) / imageHeight);
    gl_FragColor = vec4(texture2D(uTexture, cell * floor(vTexCoord / cell)).rgb, 1.0);
}
)";

// A flat disc in each square cell; the corners outside it keep the image.
const char* const kCircleFragment = LUMO_MOSAIC_HEADER R"(void main() {
    float L = max(mosaicSize, 1.0);
    vec2 size = vec2(imageWidth, imageHeight);
    vec2 p = vTexCoord * size;
    vec2 centre = floor(p / L) * L + 0.5 * L;
    vec2 at = distance(p, centre) < 0.5 * L ? centre / size : vTexCoord;
    gl_FragColor = vec4(texture2D(uTexture, at).rgb, 1.0);
}
)";

const char* const kHexagonFragment = LUMO_MOSAIC_HEADER LUMO_NEAREST_HEX_CENTRE R"(void main() {
    vec2 size = vec2(imageWidth, imageHeight);
    vec2 centre = nearestCentre(vTexCoord * size, max(mosaicSize, 1.0));
    gl_FragColor = vec4(texture2D(uTexture, centre / size).rgb, 1.0);
}
)";

// Each hexagon cut into six triangles by the lines through its centre at 30 and 90 degrees from
// the vertical; opposite triangles share one colour. The angle is the arctangent of dx / dy,
// taken as +-90 degrees on the horizontal through the centre (GLSL leaves x / 0 undefined).
const char* const kTriangleFragment = LUMO_MOSAIC_HEADER LUMO_NEAREST_HEX_CENTRE R"(const float PI6 = 0.523599;
void main() {
    float L = max(mosaicSize, 1.0);
    vec2 size = vec2(imageWidth, imageHeight);
    vec2 p = vTexCoord * size;
    vec2 centre = nearestCentre(p, L);
    float dx = p.x - centre.x;
    float dy = p.y - centre.y;
    vec2 at = centre;
    if (dy != 0.0 || dx != 0.0) {
        float a = dy != 0.0 ? atan(dx / dy) : (dx > 0.0 ? 1.570796 : -1.570796);
        if (a >= PI6) {
            at = vec2(centre.x, centre.y - L * TR / 2.0);
        } else if (a <= -PI6) {
            at = vec2(centre.x - L / 2.0, centre.y + L * TR / 2.0);
        } else {
            at = vec2(centre.x - L / 2.0, centre.y - L * TR / 2.0);
        }
    }
    gl_FragColor = vec4(texture2D(uTexture, at / size).rgb, 1.0);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/mosaic/mosaic_triangle.frag", kTriangleFragment},
    {"shaders/mosaic/mosaic_square.frag", kSquareFragment},
    {"shaders/mosaic/mosaic_circle.frag", kCircleFragment},
    {"shaders/mosaic/mosaic_hexagon.frag", kHexagonFragment},
};

}  // namespace

ShaderGroup mosaicShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
