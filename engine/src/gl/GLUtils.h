// GL helpers shared by every program, filter and texture: frame buffers, shader compilation and
// linking, 2D textures, centre-crop coordinates and the GL error check.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

// Drains the GL error queue, logging one record per pending error.
void GLError(const char* file, int line, const char* function, const std::string& label);
#define LUMO_GL_CHECK(label) GLError(__FILE__, __LINE__, __func__, (label))
// The same from a helper or a lambda, naming the public operation (see LUMO_LOG_IN).
#define LUMO_GL_CHECK_IN(function, label) GLError(__FILE__, __LINE__, (function), (label))

int genFramebuffer();
void deleteFramebuffer(int* fbo);
void bind_fbo(GLuint texture, GLuint fbo);
// Whether `texture` names a 2D texture with storage that can be drawn into (glIsTexture alone
// also accepts a name that was bound once but never given storage). Leaves it attached to `fbo`.
bool isRenderableTexture(GLuint texture, GLuint fbo);

int createProgram(const char* vertexSource, const char* fragmentSource);
int createProgram(const char* fragmentSource);
int build_program(const char* vertexSource, const char* fragmentSource);
GLuint compile_shader_text(GLenum type, const char* source);
GLuint link_shaders(GLuint vertexShader, GLuint fragmentShader);

GLuint create2DTexture(const uint8_t* data, int width, int height, GLenum format);
void updateTexture(const uint8_t* data, GLuint texture, int width, int height, GLenum format);
void deleteTexture(int texture);

void centerCropTexCoords(float out[8], int srcWidth, int srcHeight, int dstWidth, int dstHeight);

// Whether the current context lists the extension `name` (exact match).
bool hasGLExtension(const char* name);

// The default vertex shader of full-frame programs.
extern const char* const kDefaultVertexShader;

// The standard full-frame quad (a 4-vertex triangle strip) and the default y-mirror matrix that
// turns its t = 0 at the top back into a straight copy.
extern const float kStandardQuadPositions[8];
extern const float kStandardQuadTexCoords[8];
extern const float kMirrorMatrix[16];
extern const float kIdentityMatrix[16];
