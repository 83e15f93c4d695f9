/*
 * Converts a texture to packed YUV bytes on the GPU and copies them to memory. The generated
 * shader treats the target as one long byte stream, four bytes per RGBA texel, with the planes
 * back to back. The public draw sizes the target, renders into it, reads back the rows in use and
 * splits them by plane size; the shader layout and yuvPlaneSizes must therefore agree on plane
 * order and sizes.
 */
#include "glprograms/convert/YUVDownloadProgram.h"

#include <cstring>

#include "core/ColorFormat.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"

using namespace lumo;

namespace {

// The planes of a format in stream order. The region functions come from the table source.
std::string layoutFunction(int format) {
    // Each branch works on an offset from the start of its own plane. With 64 luma bytes and
    // chroma planes of 16, byte 85 becomes m = 21, passes the first plane and reads offset 5 of
    // the second. Offsets past the last plane yield 0.
    const char* head =
        "float yuvByte(float n) {\n"
        "    if (n < lumaBytes()) return lumaAt(n);\n"
        "    float m = n - lumaBytes();\n";
    std::string body;
    if (format == ColorFormat_NV21 || format == ColorFormat_NV12) {
        // The flag is true for NV12, whose pairs hold U first, and false for NV21, whose pairs
        // hold V first.
        body = std::string("    if (m < 2.0 * chromaPlaneBytes()) return interleavedChroma(m, ") +
               (format == ColorFormat_NV12 ? "true" : "false") + ");\n";
    } else {
        // I420: U then V; YV12: V then U.
        const char* first = format == ColorFormat_I420 ? "true" : "false";
        const char* second = format == ColorFormat_I420 ? "false" : "true";
        body = std::string("    if (m < chromaPlaneBytes()) return planarChroma(m, ") + first +
               ");\n"
               "    m -= chromaPlaneBytes();\n"
               "    if (m < chromaPlaneBytes()) return planarChroma(m, " +
               second + ");\n";
    }
    return head + body +
           "    return 0.0;\n"
           "}\n"
           "void main() {\n"
           "    float n = texelOffset();\n"
           "    gl_FragColor = vec4(yuvByte(n), yuvByte(n + 1.0), yuvByte(n + 2.0), yuvByte(n + 3.0));\n"
           "}\n";
}

}  // namespace

YUVDownloadProgram::~YUVDownloadProgram() {
    if (target.id > 0) deleteTexture(target.id);
}

// The table source comes first because GLSL needs functions declared before the layout code calls
// them. Without it the result is empty, which init turns into handle -1.
std::string YUVDownloadProgram::fragmentSource(int format) {
    const char* library = getShader("shaders/convert/rgb_to_yuv.frag");
    if (!library) return std::string();
    return std::string(library) + layoutFunction(format);
}

void YUVDownloadProgram::init() {
    std::string source = fragmentSource(format);
    programHandle = source.empty() ? -1 : createProgram(source.c_str());
}

int64_t YUVDownloadProgram::streamBytes(int format, int width, int height) {
    int64_t sizes[3] = {0, 0, 0};
    if (yuvPlaneSizes(format, width, height, sizes) == 0) return 0;
    return sizes[0] + sizes[1] + sizes[2];
}

// Rounds up so that a partly filled last row is read too: an 8 x 12 frame has 144 bytes in rows of
// 32, which takes 5 rows. A width of 0 returns early and avoids dividing by zero.
int YUVDownloadProgram::rowsToRead(int format, int width, int height) {
    int64_t rowBytes = static_cast<int64_t>(width) * 4;
    if (rowBytes <= 0) return 0;
    return static_cast<int>((streamBytes(format, width, height) + rowBytes - 1) / rowBytes);
}

int YUVDownloadProgram::draw(const LumoTexture* source, YUVImageBuffer* out, int frameBuffer) {
    int w = source->width;
    int h = source->height;
    if (w % 8 != 0 || h % 8 != 0) {
        LUMO_LOGW(LogTag_Render, "YUVDownloadProgram width(%d) or height(%d) %% 8 not eq 0!!!!!!", w, h);
    }
    int rows = rowsToRead(format, w, h);
    // The read buffer depends only on the frame size and the fixed format, so it is resized
    // together with the target and reused while the size stays the same.
    if (target.id <= 0 || target.width != w || target.height != h) {
        if (target.id > 0) deleteTexture(target.id);
        target = LumoTexture(static_cast<int>(create2DTexture(nullptr, w, h, GL_RGBA)), w, h, ColorFormat_RGBA);
        readBuffer.assign(static_cast<size_t>(rows) * w * 4, 0);
    }
    // onDraw hands these to the shader as uWidth and uHeight, so they must be set before the draw.
    width = w;
    height = h;

    LumoTexture input(source->id, w, h, ColorFormat_RGBA);
    DrawParams params;
    params.textures = &input;
    params.viewport.setFromTexture(target);
    // Alpha carries a plane byte here, so blending would corrupt the stream.
    glDisable(GL_BLEND);
    bind_fbo(static_cast<GLuint>(target.id), static_cast<GLuint>(frameBuffer));
    draw(&params);
    // A failed read-back returns before anything in `out` is written.
    if (!context || !context->dumpToBufferWithDefaultENV(w, rows, readBuffer.data())) return 1;

    // The stream holds the planes back to back; each gets exactly its own byte count.
    int64_t sizes[3] = {0, 0, 0};
    int planes = yuvPlaneSizes(format, w, h, sizes);
    const uint8_t* cursor = readBuffer.data();
    // Planes are filled in stream order, so for YV12 planes[1] receives V and planes[2] receives
    // U.
    for (int i = 0; i < planes; ++i) {
        std::memcpy(out->planes[i], cursor, static_cast<size_t>(sizes[i]));
        out->planeSizes[i] = static_cast<int>(sizes[i]);
        cursor += sizes[i];
    }
    return 0;
}

int YUVDownloadProgram::onDraw(DrawParams* params) {
    glUseProgram(static_cast<GLuint>(programHandle));
    bindCoordinate("aPosition", 2, 4, kStandardQuadPositions);
    bindCoordinate("aTexCoordinate", 2, 4, kStandardQuadTexCoords);
    setUniformMatrix4fv("uPMVMatrix", params->matrix ? params->matrix : kMirrorMatrix);
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    setUniform1f("uWidth", static_cast<float>(width));
    setUniform1f("uHeight", static_cast<float>(height));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("YUVDownloadProgram::onDraw");
    return 0;
}
