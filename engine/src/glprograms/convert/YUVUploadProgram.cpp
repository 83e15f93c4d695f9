#include "glprograms/convert/YUVUploadProgram.h"

#include "core/ColorFormat.h"
#include "gl/GLUtils.h"

namespace {

const char* const kHead =
    "#version 100\n"
    "precision highp float;\n"
    "uniform sampler2D uTextureY;\n"
    "uniform sampler2D uTextureU;\n"
    "uniform sampler2D uTextureV;\n"
    "varying vec2 vTexCoord;\n"
    // Full-range BT.601, columns (1, 1, 1), (0, -0.344, 1.772), (1.402, -0.714, 0).
    "const mat3 kYuvToRgb = mat3(1.0, 1.0, 1.0, 0.0, -0.344, 1.772, 1.402, -0.714, 0.0);\n"
    "void main() {\n"
    "    float y = texture2D(uTextureY, vTexCoord).r;\n";

// Chroma fetch; 128 stands for 128 / 255 - 0.5, not 0. A luminance-alpha texture puts the first
// byte of each pair in red and the second in alpha.
const char* const kChromaNV21 =
    "    vec4 chroma = texture2D(uTextureU, vTexCoord);\n"
    "    float u = chroma.a - 0.5;\n"
    "    float v = chroma.r - 0.5;\n";
const char* const kChromaNV12 =
    "    vec4 chroma = texture2D(uTextureU, vTexCoord);\n"
    "    float u = chroma.r - 0.5;\n"
    "    float v = chroma.a - 0.5;\n";
const char* const kChromaPlanar =
    "    float u = texture2D(uTextureU, vTexCoord).r - 0.5;\n"
    "    float v = texture2D(uTextureV, vTexCoord).r - 0.5;\n";

const char* const kTail =
    "    gl_FragColor = vec4(clamp(kYuvToRgb * vec3(y, u, v), 0.0, 1.0), 1.0);\n"
    "}\n";

bool isInterleaved(int format) { return format == lumo::ColorFormat_NV21 || format == lumo::ColorFormat_NV12; }

// The rows of a tightly packed plane are `bytesPerRow` long. GL pads every row but the last to a
// multiple of the unpack alignment, so an alignment that does not divide the row length shears
// the rows and reads past the end of the plane.
int unpackAlignmentFor(int bytesPerRow) {
    if (bytesPerRow % 4 == 0) return 4;
    return bytesPerRow % 2 == 0 ? 2 : 1;
}

// Updates the plane texture in place when it has the plane's size, otherwise makes it anew.
void loadPlane(lumo::LumoTexture* texture, const uint8_t* data, int width, int height, GLenum format) {
    if (texture->id <= 0 || texture->width != width || texture->height != height) {
        if (texture->id > 0) deleteTexture(texture->id);
        texture->id = static_cast<int>(create2DTexture(nullptr, width, height, format));
        texture->width = width;
        texture->height = height;
    }
    int bytesPerRow = width * (format == GL_LUMINANCE_ALPHA ? 2 : 1);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->id));
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(bytesPerRow));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
    // Everyone else uploads with the default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    LUMO_GL_CHECK("YUVUploadProgram::loadPlane");
}

}  // namespace

YUVUploadProgram::~YUVUploadProgram() {
    for (lumo::LumoTexture* texture : {&yTexture, &uTexture, &vTexture}) {
        if (texture->id > 0) deleteTexture(texture->id);
    }
}

std::string YUVUploadProgram::fragmentSource(int format) {
    const char* chroma = format == lumo::ColorFormat_NV21   ? kChromaNV21
                         : format == lumo::ColorFormat_NV12 ? kChromaNV12
                                                            : kChromaPlanar;
    return std::string(kHead) + chroma + kTail;
}

void YUVUploadProgram::init() { programHandle = createProgram(fragmentSource(format).c_str()); }

void YUVUploadProgram::upload(const lumo::YUVImageBuffer* in, lumo::LumoTexture* target, int frameBuffer) {
    loadPlane(&yTexture, in->planes[0], in->width, in->height, GL_LUMINANCE);
    int chromaWidth = in->width / 2;
    int chromaHeight = in->height / 2;
    lumo::LumoTexture textures[3];
    textures[0] = yTexture;
    int count = 2;
    if (isInterleaved(format)) {
        loadPlane(&uTexture, in->planes[1], chromaWidth, chromaHeight, GL_LUMINANCE_ALPHA);
        textures[1] = uTexture;
    } else {
        bool swapped = format == lumo::ColorFormat_YV12;
        loadPlane(&uTexture, in->planes[swapped ? 2 : 1], chromaWidth, chromaHeight, GL_LUMINANCE);
        loadPlane(&vTexture, in->planes[swapped ? 1 : 2], chromaWidth, chromaHeight, GL_LUMINANCE);
        textures[1] = uTexture;
        textures[2] = vTexture;
        count = 3;
    }
    DrawParams params;
    params.textures = textures;
    params.textureCount = count;
    params.viewport.setFromTexture(*target);
    bind_fbo(static_cast<GLuint>(target->id), static_cast<GLuint>(frameBuffer));
    glDisable(GL_BLEND);
    draw(&params);
}

int YUVUploadProgram::onDraw(DrawParams* params) {
    glUseProgram(static_cast<GLuint>(programHandle));
    bindCoordinate("aPosition", 2, 4, kStandardQuadPositions);
    bindCoordinate("aTexCoordinate", 2, 4, kStandardQuadTexCoords);
    setUniformMatrix4fv("uPMVMatrix", params->matrix ? params->matrix : kMirrorMatrix);
    bindTexture2D("uTextureY", static_cast<GLuint>(params->textures[0].id), 0);
    bindTexture2D("uTextureU", static_cast<GLuint>(params->textures[1].id), 1);
    if (params->textureCount == 3) bindTexture2D("uTextureV", static_cast<GLuint>(params->textures[2].id), 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("YUVUploadProgram::onDraw");
    return 0;
}
