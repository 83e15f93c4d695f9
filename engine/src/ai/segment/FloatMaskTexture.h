// The segmentation model's float output as a texture that the mask draws sample linearly.
//
// GL ES 3.0 filters R32F and RG32F only with GL_OES_texture_float_linear; without it a linear
// sampler makes the texture incomplete and every read gives black. The half-float formats R16F
// and RG16F are filterable in ES 3.0 itself and take the same float upload, with precision to
// spare for a mask, so they stand in when the extension is missing.
#pragma once

#include <GLES3/gl3.h>

namespace lumo {

struct FloatMaskFormat {
    GLenum internalFormat;
    GLenum format;  // GL_RED or GL_RG
};

// Two channels give the RG formats, any other count the R ones.
FloatMaskFormat floatMaskFormat(int channels, bool floatLinear);

// Whether the current context filters 32-bit float textures linearly.
bool floatTexturesFilterLinearly();

// A linear, edge-clamped texture of width x height in `format`, contents undefined.
GLuint createFloatMaskTexture(const FloatMaskFormat& format, int width, int height);

// Replaces the texture's contents with width x height floats per channel of `format`.
void uploadFloatMask(GLuint texture, const FloatMaskFormat& format, int width, int height, const float* values);

}  // namespace lumo
