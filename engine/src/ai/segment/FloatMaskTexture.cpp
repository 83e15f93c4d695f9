#include "ai/segment/FloatMaskTexture.h"

#include "gl/GLUtils.h"

namespace lumo {

FloatMaskFormat floatMaskFormat(int channels, bool floatLinear) {
    if (channels == 2) return {static_cast<GLenum>(floatLinear ? GL_RG32F : GL_RG16F), GL_RG};
    return {static_cast<GLenum>(floatLinear ? GL_R32F : GL_R16F), GL_RED};
}

bool floatTexturesFilterLinearly() { return hasGLExtension("GL_OES_texture_float_linear"); }

GLuint createFloatMaskTexture(const FloatMaskFormat& format, int width, int height) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.internalFormat), width, height, 0, format.format,
                 GL_FLOAT, nullptr);
    return id;
}

void uploadFloatMask(GLuint texture, const FloatMaskFormat& format, int width, int height, const float* values) {
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of floats are always 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format.format, GL_FLOAT, values);
}

}  // namespace lumo
