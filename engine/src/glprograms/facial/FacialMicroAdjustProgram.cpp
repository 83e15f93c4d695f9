/*
 * Runs an inverse warp in the fragment shader: c starts at the output pixel's own position, the
 * active parts shift it to where the colour should come from, and the picture is sampled there
 * once. The parts chain, so each works on the position the one before it left. Since c is a place
 * to read from, curveWarp subtracts the displacement in order to move a feature towards its
 * target. On the CPU the class keeps strengths, flags and borrowed pointers, and onDraw uploads
 * them to the program that init linked.
 */
#include "glprograms/facial/FacialMicroAdjustProgram.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "core/Log.h"
#include "gl/GLUtils.h"
#include "texture/LumoTexture.h"

using namespace lumo;

namespace {

// Neither shader body has a #version line, because init puts one in front. Both bodies keep to
// syntax that the two versions it chooses from share, such as in, out and texture(), so one source
// serves both.
const char* const kVertexBody = R"(
precision mediump float;
in vec4 aPosition;
in vec2 aTexCoordinate;
uniform mat4 uPMVMatrix;
out vec2 vTexCoord;
void main() {
    gl_Position = uPMVMatrix * aPosition;
    vTexCoord = aTexCoordinate;
}
)";

// Positions are texture pixels (texture coordinate times the texture size). Each part maps the
// output position c to the position it samples; the parts run one after the other on c.
const char* const kFragmentBody = R"(
precision highp float;
precision highp int;

#define FacialIndex_FaceLifting 0
#define FacialIndex_Mouth 1
#define FacialIndex_Chin 2
#define FacialIndex_BigEye 3
#define FacialIndex_Nose 4
#define FacialIndex_Total 5
#define FACE_POINTS_COUNT (468 + 22)
#define FACE_INDEX_COUNT (21 * 2 + 4)
#define FACE_INDEX_HALF (FACE_INDEX_COUNT / 2)

uniform sampler2D uTexture;
uniform vec2 faceBoxCoodrs[2];
uniform vec3 faceIndexes[FACE_INDEX_COUNT];
uniform vec2 facePoints[FACE_POINTS_COUNT];
uniform float intensities[FacialIndex_Total];
uniform bool enables[FacialIndex_Total];
uniform float texHeight;
uniform float texWidth;
in vec2 vTexCoord;
out vec4 fragColor;

vec2 getFacePoint(int index) {
    if (index < 0 || index >= FACE_POINTS_COUNT) return vec2(0.0);
    return facePoints[index] * vec2(texWidth, texHeight);
}

bool inFaceBox(vec2 c) {
    return faceBoxCoodrs[0].x < c.x && c.x < faceBoxCoodrs[1].x &&
           faceBoxCoodrs[0].y < c.y && c.y < faceBoxCoodrs[1].y;
}

bool isActive(int part) { return enables[part] && intensities[part] != 0.0; }

// Weight of a displacement at relative distance t (0 at the origin, 1 at the radius).
float falloff(float t, float k) { return pow(clamp(1.0 - t, 0.0, 1.0), k); }

vec2 curveWarp(vec2 c, vec2 origin, vec2 target, float radius, float k) {
    if (radius <= 0.0) return c;
    float t = distance(c, origin) / radius;
    if (t > 1.0) return c;
    return c - (target - origin) * falloff(t, k);
}

// As curveWarp, with the distance's component along the face's vertical axis (unit vector u)
// divided by s, so that s > 1 stretches the region of influence up and down the face. Which way
// u points does not matter: the component keeps its length either way.
vec2 curveWarpFace(vec2 c, vec2 origin, vec2 target, float radius, float k, float s, vec2 u) {
    if (radius <= 0.0) return c;
    vec2 v = c - origin;
    float along = dot(v, u);
    float t = sqrt(max(dot(v, v) + along * along * (1.0 / (s * s) - 1.0), 0.0)) / radius;
    if (t > 1.0) return c;
    return c - (target - origin) * falloff(t, k);
}

vec2 faceLifting(vec2 c, float strength, float eyeDistance) {
    vec2 nose = getFacePoint(4);
    float left = distance(getFacePoint(93), nose);
    float right = distance(getFacePoint(323), nose);
    if (left + right <= 0.0) return c;
    float radius = eyeDistance * 0.5;
    vec2 axis = getFacePoint(168) - getFacePoint(0);
    // Without an axis the distance is the plain one: u = 0 leaves the component out.
    vec2 u = axis == vec2(0.0) ? vec2(0.0) : normalize(axis);
    float leftScale = strength * left / (left + right);
    float rightScale = strength * right / (left + right);
    for (int i = 0; i < FACE_INDEX_COUNT; ++i) {
        vec3 record = faceIndexes[i];
        int from = int(record.x);
        int to = int(record.y);
        if (from == 0 && to == 0) continue;
        vec2 origin = getFacePoint(from);
        vec2 target = origin + (getFacePoint(to) - origin) * (i < FACE_INDEX_HALF ? leftScale : rightScale);
        c = curveWarpFace(c, origin, target, radius, 2.0, record.z, u);
    }
    return c;
}

const ivec2 kChinPairs[4] = ivec2[4](ivec2(378, 424), ivec2(149, 204), ivec2(148, 200), ivec2(377, 200));

vec2 longChin(vec2 c, float strength) {
    float radius = distance(getFacePoint(152), getFacePoint(200)) * 2.0;
    for (int i = 0; i < 4; ++i) {
        vec2 origin = getFacePoint(kChinPairs[i].x);
        vec2 target = origin + (getFacePoint(kChinPairs[i].y) - origin) * strength;
        c = curveWarp(c, origin, target, radius, 2.0);
    }
    return c;
}

const int kMouthPoints[7] = int[7](61, 291, 18, 182, 406, 37, 267);
const float kMouthRadii[7] = float[7](0.4, 0.4, 0.8, 0.8, 0.8, 0.4, 0.4);

vec2 smallMouth(vec2 c, float strength) {
    float radius = distance(getFacePoint(61), getFacePoint(291));
    vec2 centre = (getFacePoint(13) + getFacePoint(14)) * 0.5;
    for (int i = 0; i < 7; ++i) {
        vec2 point = getFacePoint(kMouthPoints[i]);
        vec2 target = point + (centre - point) * strength;
        c = curveWarp(c, point, target, radius * kMouthRadii[i], 2.0);
    }
    return c;
}

vec2 circleWarp(vec2 c, vec2 centre, float radius, float strength) {
    float d = distance(c, centre);
    if (radius <= 0.0 || d > radius) return c;
    float r = d / radius;
    float w = clamp(1.0 - strength * (1.0 - r * r), 0.0, 1.0);
    return centre + (c - centre) * w;
}

vec2 bigEyes(vec2 c, float strength, float eyeDistance) {
    vec2 left = getFacePoint(145);
    vec2 right = getFacePoint(374);
    if (left == vec2(0.0) || right == vec2(0.0)) return c;
    float radius = eyeDistance * 0.35;
    c = circleWarp(c, left, radius, strength);
    return circleWarp(c, right, radius, strength);
}

const ivec2 kNosePairs[10] = ivec2[10](ivec2(114, 343), ivec2(217, 437), ivec2(209, 429), ivec2(129, 358),
                                       ivec2(98, 327), ivec2(343, 114), ivec2(437, 217), ivec2(429, 209),
                                       ivec2(358, 129), ivec2(327, 98));

vec2 narrowNose(vec2 c, float strength, float eyeDistance) {
    float radius = eyeDistance * 0.28;
    for (int i = 0; i < 10; ++i) {
        vec2 origin = getFacePoint(kNosePairs[i].x);
        vec2 target = origin + (getFacePoint(kNosePairs[i].y) - origin) * strength * 0.035;
        c = curveWarp(c, origin, target, radius, 1.0);
    }
    return c;
}

void main() {
    vec2 size = vec2(texWidth, texHeight);
    vec2 start = vTexCoord * size;
    vec2 c = start;
    if (inFaceBox(start)) {
        float eyeDistance = distance(getFacePoint(145), getFacePoint(374));
        if (isActive(FacialIndex_FaceLifting)) c = faceLifting(c, intensities[FacialIndex_FaceLifting], eyeDistance);
        if (isActive(FacialIndex_Chin)) c = longChin(c, intensities[FacialIndex_Chin]);
        if (isActive(FacialIndex_Mouth)) c = smallMouth(c, intensities[FacialIndex_Mouth]);
        if (isActive(FacialIndex_BigEye)) c = bigEyes(c, intensities[FacialIndex_BigEye], eyeDistance);
        if (isActive(FacialIndex_Nose)) c = narrowNose(c, intensities[FacialIndex_Nose], eyeDistance);
    }
    // An unmoved pixel samples exactly where a plain copy would.
    fragColor = texture(uTexture, c == start ? vTexCoord : c / size);
}
)";

// steady_clock never runs backwards, so an interval can't come out negative when the system time
// is changed.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Picks the GLSL version from the running context, so a context must be current. On failure the
// enable flags stay as they were.
void FacialMicroAdjustProgram::init() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString can return null, from which a std::string must not be built. The empty text then
    // selects the desktop header.
    std::string versionText = version ? version : "";
    LUMO_LOGI(LogTag_CreateFilter, "FaceLiftingProgram opengl version:%s", versionText.c_str());
    std::transform(versionText.begin(), versionText.end(), versionText.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // rfind with position 0 tests only the beginning of the text: a leading "opengl es" picks 300
    // es, and its absence there picks 330.
    const std::string header = versionText.rfind("opengl es", 0) == 0 ? "#version 300 es\n" : "#version 330\n";
    const std::string vertex = header + kVertexBody;
    const std::string fragment = header + kFragmentBody;
    programHandle = createProgram(vertex.c_str(), fragment.c_str());
    if (programHandle < 1) {
        LUMO_LOGE(LogTag_CreateFilter, "FaceLiftingProgram: init failed, shader complie failed, mProgramHandle:%d",
                  programHandle);
        return;
    }
    LUMO_LOGI(LogTag_CreateFilter, "FaceLiftingProgram: init succeed, mProgramHandle:%d", programHandle);
    // Flags set before init are overwritten here. The strengths start at 0, so drawing is a plain
    // copy until setIntensity gives a part some effect.
    std::fill(std::begin(enables), std::end(enables), 1);
}

void FacialMicroAdjustProgram::setFaceIndexes(const float* records, int count) {
    faceIndexes = records;
    // 46 is the size of the shader's array. The shader tells the sides apart by position, records
    // 0 to 22 left and 23 to 45 right, so a list must keep that layout even when it is short.
    faceIndexCount = records ? std::min(std::max(count, 0), kFaceIndexCount) : 0;
}

// The value is stored without clamping. At 0 the shader skips the part even when it is enabled.
void FacialMicroAdjustProgram::setIntensity(FacialIndex index, float value) {
    if (isFacialPart(index)) intensities[index] = value;
}

float FacialMicroAdjustProgram::getIntensity(FacialIndex index) const {
    return isFacialPart(index) ? intensities[index] : 0.0f;
}

// The flag is kept apart from the strength, so switching a part off and on again brings back the
// same strength.
void FacialMicroAdjustProgram::setEnable(FacialIndex index, bool enable) {
    if (isFacialPart(index)) enables[index] = enable ? 1 : 0;
}

// The range test comes first, so an index outside the parts never reaches the array.
bool FacialMicroAdjustProgram::isEnable(FacialIndex index) const {
    return isFacialPart(index) && enables[index] != 0;
}

int FacialMicroAdjustProgram::onDraw(DrawParams* params) {
    const auto uploadStart = std::chrono::steady_clock::now();
    bindStandardQuad(kMirrorMatrix);
    const LumoTexture* texture = params->textures;
    if (texture) bindTexture2D("uTexture", static_cast<GLuint>(texture->id), 0);
    // Uniforms keep their values between draws, so a null pointer leaves the landmarks last
    // uploaded in use.
    if (facePoints) setUniform2fv("facePoints", kFacePointCount, facePoints);
    // The shader compares strictly, so a pixel on the box's edge counts as outside. Until a box is
    // uploaded both corners are zero and no pixel passes, which makes the draw a plain copy.
    if (faceBox) setUniform2fv("faceBoxCoodrs", 2, faceBox);
    // The third float, s, divides the distance along the face's axis: at s = 2 a pixel 40 px up
    // the axis from the origin counts as 20 px away, while 40 px sideways stays 40. A record
    // naming point 0 twice is skipped, and a used one needs a non-zero s.
    if (faceIndexes && faceIndexCount > 0) setUniform3fv("faceIndexes", faceIndexCount, faceIndexes);
    // How strength acts depends on the part. For the eyes, 0.4 at half the radius gives 1 - 0.4 *
    // (1 - 0.25) = 0.7, so the pixel samples at 70% of its distance from the centre and the eye
    // looks larger. For the nose, 1.0 shifts a point by only 3.5% of the way to its partner.
    setUniform1fv("intensities", FacialIndex_Total, intensities);
    // GL has no upload call for bool uniforms; a non-zero int becomes true in the shader's array.
    setUniform1iv("enables", FacialIndex_Total, enables);
    // The shader scales landmarks by this size so that its radii are round in pixels: (0.5, 0.25)
    // on a 1080 x 1920 picture becomes (540, 480).
    setUniform1f("texHeight", texture ? static_cast<float>(texture->height) : 0.0f);
    setUniform1f("texWidth", texture ? static_cast<float>(texture->width) : 0.0f);
    LUMO_GL_CHECK("FacialMicroAdjustProgram upload");
    LUMO_LOGI(LogTag_Render, "FacialMicroAdjustProgram upload time cost=%.1fms", millisecondsSince(uploadStart));

    const auto drawStart = std::chrono::steady_clock::now();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // GL may carry out commands after the call returns, so this figure is the time to issue the
    // draw, not the GPU's cost.
    LUMO_LOGI(LogTag_Render, "FacialMicroAdjustProgram draw time cost=%.1fms", millisecondsSince(drawStart));
    LUMO_GL_CHECK("FacialMicroAdjustProgram draw");
    glBindTexture(GL_TEXTURE_2D, 0);
    return 0;
}
