/* One frame through the installed library from a plain C host: a surfaceless EGL context made
 * with plain EGL calls, a 640 x 480 texture (a size the library renders at as it is) with a
 * vertical edge, sharpening at full intensity through the C functions, and the pixels read back.
 * Exits 0 when the edge came back sharpened and the flat parts untouched, 1 otherwise. Run with
 * EGL_PLATFORM=surfaceless. */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <quon_effects.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

enum { kWidth = 640, kHeight = 480, kDark = 64, kLight = 192, kSdkRgba = 2 };

static atomic_int gErrors;

/* May run on the library's render thread. */
static void on_error(void* handle, int code, const char* description) {
    (void)handle;
    fprintf(stderr, "quon_linked_host: library error %d: %s\n", code, description ? description : "");
    atomic_fetch_add(&gErrors, 1);
}

static int fail(const char* what) {
    fprintf(stderr, "quon_linked_host: %s (EGL 0x%x, GL 0x%x)\n", what, (unsigned)eglGetError(),
            (unsigned)glGetError());
    return 1;
}

/* Left half dark grey, right half light grey, opaque. */
static void fill_edge(unsigned char* pixels) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = pixels + 4 * (y * kWidth + x);
            p[0] = p[1] = p[2] = x < kWidth / 2 ? kDark : kLight;
            p[3] = 255;
        }
}

static int read_texture(GLuint texture, unsigned char* pixels) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    int ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return ok && glGetError() == GL_NO_ERROR;
}

/* The grey level of column x in the middle row. */
static int grey_at(const unsigned char* pixels, int x) { return pixels[4 * ((kHeight / 2) * kWidth + x)]; }

static int check_frame(const unsigned char* pixels) {
    /* A four-neighbour sharpen pushes the two columns at the edge apart and leaves flat grey as
     * it was. */
    struct { const char* where; int x, lo, hi; } checks[] = {
        {"dark side far from the edge", 2, kDark - 2, kDark + 2},
        {"light side far from the edge", kWidth - 3, kLight - 2, kLight + 2},
        {"dark column at the edge", kWidth / 2 - 1, 0, kDark - 40},
        {"light column at the edge", kWidth / 2, kLight + 40, 255},
    };
    int ok = 1;
    for (size_t i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
        int v = grey_at(pixels, checks[i].x);
        if (v < checks[i].lo || v > checks[i].hi) {
            fprintf(stderr, "quon_linked_host: %s is %d, expected %d..%d\n", checks[i].where, v, checks[i].lo,
                    checks[i].hi);
            ok = 0;
        }
    }
    return ok;
}

int main(void) {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, NULL, NULL)) return fail("no surfaceless EGL display");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return fail("no OpenGL ES 3 context");

    static unsigned char pixels[kWidth * kHeight * 4];
    fill_edge(pixels);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);

    quon_effects_handle handle = 0;
    quon_effects_create(&handle);
    if (!handle) return fail("quon_effects_create gave no handle");
    quon_register_error_callback(handle, on_error);
    quon_effects_enable_sharpen(handle, true);
    quon_effects_sharpen_param sharpen = {100};
    quon_effects_set_sharpen_param(handle, &sharpen);
    quon_effects_init_env(handle, kWidth, kHeight);
    int inited = quon_effects_is_env_inited(handle);
    quon_effects_video_frame_param frame = {kWidth, kHeight, kSdkRgba};
    int result = quon_effects_process_texture(handle, (int)texture, frame);
    int read = read_texture(texture, pixels);
    quon_effects_uninit_env(handle);
    quon_effects_destroy(&handle);

    int ok = inited && result == (int)texture && read && check_frame(pixels) && atomic_load(&gErrors) == 0;
    if (!inited) fprintf(stderr, "quon_linked_host: the environment did not come up\n");
    if (result != (int)texture) fprintf(stderr, "quon_linked_host: result texture %d, not %u\n", result, texture);
    if (!read) fail("could not read the texture back");

    glDeleteTextures(1, &texture);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    if (!ok) return 1;
    printf("quon_linked_host: library %s, one %dx%d frame sharpened through the installed package\n",
           quon_effects_get_version(), kWidth, kHeight);
    return 0;
}
