/* A C program linked against the library: every function the C header declares must be defined
 * (the generated calls fail the link otherwise) and must take a call with zero arguments, an
 * unknown handle and null pointers, without harm. Then one instance goes through its life with
 * the functions a host calls first. Exits 0 when all is well. */
#include <stdio.h>
#include <string.h>

#include "c_interface_calls.h"
#include "quon_effects.h"

static int failures = 0;

static void expect(int ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
}

int main(void) {
    int i;
    quon_effects_handle handle = 0;
    quon_effects_video_frame_param frame = {64, 64, 2};

    for (i = 0; i < c_interface_call_count; ++i) {
        printf("%s\n", c_interface_calls[i].name);
        fflush(stdout);
        c_interface_calls[i].call();
    }
    printf("%d functions called\n", c_interface_call_count);

    expect(strcmp(quon_effects_get_version(), "1.1.0.393") == 0, "the version text");
    quon_effects_create(&handle);
    expect(handle != 0, "create writes a handle");
    expect(!quon_effects_is_env_inited(handle), "no environment before init_env");
    expect(quon_effects_process_texture(handle, 7, frame) == 7, "a frame before init_env gives its texture back");
    quon_effects_destroy(&handle);
    expect(handle == 0, "destroy clears the handle");
    return failures == 0 ? 0 : 1;
}
