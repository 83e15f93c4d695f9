/*
 * Turns shader sources into programs, pixels into textures and textures into render targets, and
 * reports GL errors along the way. A program passes through compile_shader_text twice, then
 * link_shaders; those answer 0 on failure, which createProgram turns into the -1 that GLProgram
 * treats as unlinked. The quad constants and the default vertex shader fit together by attribute
 * name and vertex order. Everything works on the current context and leaves its bindings changed.
 */
#include "gl/GLUtils.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "core/Log.h"

using namespace lumo;

// The attribute and uniform names are those GLProgram::bindStandardQuad fills. A fragment shader
// paired with this one receives its coordinate as vTexCoord.
const char* const kDefaultVertexShader =
    "#version 100\n"
    "precision mediump float;\n"
    "attribute vec4 aPosition;\n"
    "attribute vec2 aTexCoordinate;\n"
    "uniform mat4 uPMVMatrix;\n"
    "varying vec2 vTexCoord;\n"
    "void main() {\n"
    "    gl_Position = uPMVMatrix * aPosition;\n"
    "    vTexCoord = aTexCoordinate;\n"
    "}\n";

// Strip order: bottom right, top right, bottom left, top left. Texture coordinates for this quad
// must follow the same order.
const float kStandardQuadPositions[8] = {1.f, -1.f, 1.f, 1.f, -1.f, -1.f, -1.f, 1.f};
// t is 1 at the bottom of the quad and 0 at the top, so drawing with the identity matrix reverses
// the rows.
const float kStandardQuadTexCoords[8] = {1.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f};
// Element 5 scales y by -1, which moves the t = 1 corners to the top and cancels that reversal.
const float kMirrorMatrix[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

const char* glErrorName(GLenum code) {
    switch (code) {
        case 1280: return "GL_INVALID_ENUM";
        case 1281: return "GL_INVALID_VALUE";
        case 1282: return "GL_INVALID_OPERATION";
        case 1283: return "GL_STACK_OVERFLOW";
        case 1284: return "GL_STACK_UNDERFLOW";
        case 1285: return "GL_OUT_OF_MEMORY";
        case 1286: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default: return "UNKNOWN ERROR";
    }
}

}  // namespace

// An error logged here may stem from any GL call since the previous check, not just the last one,
// which is why checks sit before and after a step.
void GLError(const char* file, int line, const char* function, const std::string& label) {
    // Without a current context glGetError keeps answering an error; bound the drain.
    for (int i = 0; i < 64; ++i) {
        // Returns one pending error and clears it, hence the loop.
        GLenum code = glGetError();
        if (code == GL_NO_ERROR) return;
        std::string text = "[GLError]:" + label + " code=" + std::to_string(code) + ",msg=" + glErrorName(code) + "\n";
        writeLog(LogLevel_Error, file, line, function, LogTag_Engine, "%s", text.c_str());
    }
}

int genFramebuffer() {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    return static_cast<int>(fbo);
}

// Unbinds first, so frame buffer 0 is bound afterwards even if there was nothing to delete. The
// caller's name is set to 0, which makes a second call harmless.
void deleteFramebuffer(int* fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (fbo && *fbo > 0) {
        GLuint name = static_cast<GLuint>(*fbo);
        glDeleteFramebuffers(1, &name);
        *fbo = 0;
    }
}

// Leaves `fbo` bound with level 0 of `texture` as its colour target, ready for drawing.
// Completeness is not tested here; isRenderableTexture does that.
void bind_fbo(GLuint texture, GLuint fbo) {
    LUMO_GL_CHECK("");
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    LUMO_GL_CHECK("");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    LUMO_GL_CHECK("");
}

bool isRenderableTexture(GLuint texture, GLuint fbo) {
    if (texture == 0 || !glIsTexture(texture)) return false;
    // Logs errors that were already pending, since the silent drain below would otherwise swallow
    // them.
    LUMO_GL_CHECK("");
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A texture of another target fails the attachment with an error that the answer covers.
    while (glGetError() != GL_NO_ERROR) {
    }
    return complete;
}

// Returns a shader the caller owns, or 0 after logging the compiler's message and deleting the
// failed shader.
GLuint compile_shader_text(GLenum type, const char* source) {
    LUMO_GL_CHECK("");
    GLuint shader = glCreateShader(type);
    LUMO_GL_CHECK("");
    glShaderSource(shader, 1, &source, nullptr);
    LUMO_GL_CHECK("");
    glCompileShader(shader);
    LUMO_GL_CHECK("");
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status) {
        LUMO_GL_CHECK("");
        return shader;
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // Holds at least one zero byte, so the log call gets a terminated string even when the driver
    // offers no message.
    std::vector<char> info(length > 0 ? length : 1, '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, info.data());
    LUMO_LOGE(LogTag_Filter, "Error: problem compiling shader. shape type:%s error:%s, shader:%s",
              type == GL_VERTEX_SHADER ? "vertex" : "frag", info.data(), source ? source : "");
    glDeleteShader(shader);
    return 0;
}

// A shader that failed to compile arrives as 0 and is not attached. Linking then fails for want of
// a stage, so a compile error also ends in the 0 returned here.
GLuint link_shaders(GLuint vertexShader, GLuint fragmentShader) {
    GLuint program = glCreateProgram();
    if (program == 0) {
        LUMO_LOGE(LogTag_Filter, "util_shader, link_shaders: glCreateProgram return 0, check context env.\n");
        return 0;
    }
    if (fragmentShader) glAttachShader(program, fragmentShader);
    if (vertexShader) glAttachShader(program, vertexShader);
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    // The shaders are no longer needed once the program is linked (or failed to link).
    if (fragmentShader) glDeleteShader(fragmentShader);
    // An attached shader is only marked for deletion and goes away together with the program.
    if (vertexShader) glDeleteShader(vertexShader);
    if (status) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> info(length > 0 ? length : 1, '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, info.data());
    LUMO_LOGE(LogTag_Filter, "Error: problem linking shader.\n");
    LUMO_LOGE(LogTag_Filter, "-----------------------------------\n");
    LUMO_LOGE(LogTag_Filter, "%s\n", info.data());
    LUMO_LOGE(LogTag_Filter, "-----------------------------------\n");
    glDeleteProgram(program);
    return 0;
}

// Answers 0 on failure, unlike createProgram, which answers -1.
int build_program(const char* vertexSource, const char* fragmentSource) {
    GLuint vertex = compile_shader_text(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile_shader_text(GL_FRAGMENT_SHADER, fragmentSource);
    return static_cast<int>(link_shaders(vertex, fragment));
}

int createProgram(const char* vertexSource, const char* fragmentSource) {
    int program = build_program(vertexSource, fragmentSource);
    if (program > 0) return program;
    LUMO_LOGE(LogTag_Filter, "createProgram, createProgram1: Failed to link shaders.\n");
    return -1;
}

// Takes the fragment stage alone and pairs it with kDefaultVertexShader.
int createProgram(const char* fragmentSource) {
    int program = build_program(kDefaultVertexShader, fragmentSource);
    if (program > 0) return program;
    LUMO_LOGE(LogTag_Filter, "createProgram, createProgram: Failed to link shaders.\n");
    return -1;
}

// Null `data` reserves storage with undefined contents. The new texture stays bound to the active
// unit, and the caller owns the name.
GLuint create2DTexture(const uint8_t* data, int width, int height, GLenum format) {
    GLuint id = 0;
    try {
        LUMO_GL_CHECK("");
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // GL's default minification filter expects mipmaps, and only level 0 is supplied, so
        // without this the texture would be incomplete.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(GL_LINEAR));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
        // Each source row must start on a multiple of 4 bytes. RGBA rows do so at any width; an
        // RGB row 3 pixels wide has 9 bytes and must be padded to 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, data);
        LUMO_GL_CHECK("");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return id;
}

// Respecifies the whole level, so size and format may differ from before, while the filter and
// wrap settings of the texture remain.
void updateTexture(const uint8_t* data, GLuint texture, int width, int height, GLenum format) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, data);
}

// Negative ids mean no texture; 0 goes through, and GL ignores it.
void deleteTexture(int texture) {
    if (texture < 0) return;
    GLuint name = static_cast<GLuint>(texture);
    glDeleteTextures(1, &name);
}

bool hasGLExtension(const char* name) {
    if (!name) return false;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* extension = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        // Compares whole names, so an extension whose name merely begins with `name` does not
        // count.
        if (extension && std::strcmp(reinterpret_cast<const char*>(extension), name) == 0) return true;
    }
    return false;
}

// Finds the centred part of the source that fills the destination without distortion, in the
// vertex order of kStandardQuadPositions. All sizes must be positive, since they end up as
// divisors.
void centerCropTexCoords(float out[8], int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    float ratioSrc = static_cast<float>(srcHeight) / static_cast<float>(srcWidth);
    float ratioDst = static_cast<float>(dstHeight) / static_cast<float>(dstWidth);
    if (ratioSrc > ratioDst) {
        // Source relatively taller: fit the width and trim top and bottom. For 100 x 200 into 100
        // x 100, scaled is 200 and m = 100 / 200 * 0.5 = 0.25, so t runs from 0.25 to 0.75.
        int scaled = static_cast<int>(ratioSrc * static_cast<float>(dstWidth));
        float m = static_cast<float>(scaled - dstHeight) / static_cast<float>(scaled) * 0.5f;
        const float coords[8] = {1.f, 1.f - m, 1.f, m, 0.f, 1.f - m, 0.f, m};
        for (int i = 0; i < 8; ++i) out[i] = coords[i];
    } else {
        // Source relatively wider, or the same shape: fit the height and trim the sides. 200 x 100
        // into 100 x 100 gives s from 0.25 to 0.75; 100 x 100 into 50 x 50 gives m = 0, the full
        // texture.
        int scaled = static_cast<int>(static_cast<float>(dstHeight) / ratioSrc);
        float m = static_cast<float>(scaled - dstWidth) / static_cast<float>(scaled) * 0.5f;
        const float coords[8] = {1.f - m, 1.f, 1.f - m, 0.f, m, 1.f, m, 0.f};
        for (int i = 0; i < 8; ++i) out[i] = coords[i];
    }
}
