/* C interface of the effects library: plain functions over an opaque instance handle.
 * No function returns an error code: failures reach the host through the error callback. */
#ifndef QUON_EFFECTS_H
#define QUON_EFFECTS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Names one effects instance; 0 names none. */
typedef void* quon_effects_handle;

typedef struct quon_effects_video_frame_param {
    int width;
    int height;
    int format; /* 1 BGRA, 2 RGBA, 3 I420, 4 YV12, 5 NV21, 6 NV12; anything else RGBA */
} quon_effects_video_frame_param;

typedef struct quon_effects_advanced_config {
    const char* advanced_config; /* "key=value;" pairs: "resolution=720p;performance=true;" */
} quon_effects_advanced_config;

typedef struct quon_effects_rect {
    int x;
    int y;
    int width;
    int height;
} quon_effects_rect;

typedef struct quon_effects_face_detection_result {
    float score;
    quon_effects_rect rect; /* render-size pixels: of the frame as handed to process_texture, y from the top */
} quon_effects_face_detection_result;

/* Intensity of an effect, 0..100 (values outside are clamped). */
typedef struct quon_effects_smooth_param {
    int intensity;
} quon_effects_smooth_param;
typedef struct quon_effects_whiten_param {
    int intensity;
} quon_effects_whiten_param;
typedef struct quon_effects_rosy_param {
    int intensity;
} quon_effects_rosy_param;
typedef struct quon_effects_filter_param {
    int intensity;
} quon_effects_filter_param;

/* Intensity of a face-shape effect, nominally 0..100; not clamped: beyond 100 the face is
 * reshaped further, below 0 the other way. */
typedef struct quon_effects_face_lifting_param {
    int intensity;
} quon_effects_face_lifting_param;
typedef struct quon_effects_big_eyes_param {
    int intensity;
} quon_effects_big_eyes_param;
typedef struct quon_effects_small_mouth_param {
    int intensity;
} quon_effects_small_mouth_param;
typedef struct quon_effects_long_chin_param {
    int intensity;
} quon_effects_long_chin_param;
typedef struct quon_effects_nose_narrowing_param {
    int intensity;
} quon_effects_nose_narrowing_param;
typedef struct quon_effects_sharpen_param {
    int intensity;
} quon_effects_sharpen_param;
typedef struct quon_effects_eyes_brightening_param {
    int intensity;
} quon_effects_eyes_brightening_param;
typedef struct quon_effects_teeth_whitening_param {
    int intensity;
} quon_effects_teeth_whitening_param;

/* Background blur behind the person: intensity 0..100 sets the blur radius. */
typedef struct quon_effects_blur_param {
    int intensity;
} quon_effects_blur_param;

/* Background mosaic behind the person: intensity 0..100 sets the cell size (10 to 100 pixels of
 * the inner frame); type 1 triangles, 2 hexagons, anything else squares. */
typedef struct quon_effects_mosaic_param {
    int intensity;
    int type;
} quon_effects_mosaic_param;

/* Chroma key: how far from the key colour a pixel is still keyed out (similarity 0..100,
 * default 67) and over how wide a band it fades in (smoothness 0..100, default 80); the person's
 * opacity (0..100, default 100); the key colour as 0xBBGGRR (red in the low byte; default
 * 0x00FF00, green); the width of the keying window (border_size 0..100 in tenths of pixels,
 * default 10). */
typedef struct quon_effects_chroma_key_param {
    float similarity;
    float smoothness;
    int opacity;
    int key_color;
    int border_size;
} quon_effects_chroma_key_param;

/* Called with an SDK error code and a description that names the cause (a path, or the line the
 * engine logged), on the thread that found it (often the render thread). Errors of set_models and
 * set_resources made while no instance exists reach each instance made after them when its
 * callback is registered.
 *
 *   code     what happened                                       what the host does
 *   5000006  the frame or environment cannot be used: the GL      make an OpenGL ES 3 context current
 *            context current at init_env cannot share, a size     before init_env; hand over the
 *            outside 1..16384, a texture id naming no 2D          frame's texture at its own size (it
 *            texture with storage                                 came back untouched)
 *   5000008  a file could not be read: a resource directory       check the path; the rest goes on
 *            without a readable config.json, a sticker            without it
 *            directory missing or without filter.config
 *   5000100  model settings: a model directory without            hand the model directories over
 *            config.json whose name is no model kind, one         before quon_effects_create; until
 *            whose config.json is no model configuration, or     then the effects needing them do
 *            an effect that needs models found none               nothing
 *   5000102  an inference interpreter or session could not be    check the model files
 *            made from a model file
 *   5000103  the inference engine is missing or a model run       as 5000100; frames still come back
 *            failed (every frame while models are missing)
 *   5000104  a lookup table's path is empty or names nothing      check the path; the frame is left
 *                                                                 unchanged by that effect
 *   5000105  no texture could be made from a lookup table         hand over 8 x 8 squares of 64 x 64
 *   5000106  the background image's path is empty                 set a path
 *   5000107  no texture could be made from the background image   hand over a PNG or JPEG
 *   5000109  a filter could not be made (a second scripted        texture frames in RGBA (2) or BGRA
 *            sticker, an unknown sticker entry), or a colour      (1); one scripted sticker at a time
 *            format the frame path cannot take
 *   5000203  the segmentation run failed                          nothing: the next frame tries again
 *   5000302  the face mesh run failed                             nothing: the next frame tries again
 *   5000701  face lifting found no face mesh data                 give the face models
 *   7        the render thread has not come back from a frame     destroy the handle, make a new one
 *            within 30 s (a GL driver call that does not
 *            return), or a call waited 60 s for another call on
 *            the handle: the handle takes no more work */
typedef void (*quon_effects_error_callback)(void* handle, int error_code, const char* description);
/* Called on the render thread once per frame while face detection is on, also with count 0; the
 * array lives only during the call. From inside either callback, destroy and uninit_env are
 * deferred until the call that ran the callback returns; init_env and process_texture are refused. */
typedef void (*quon_effects_face_detection_callback)(void* handle, quon_effects_face_detection_result* faces,
                                                     int count);

const char* quon_effects_get_version(void);

/* Call these before quon_effects_create: the settings they fill reach the engine at creation. */
/* Model directories, each with "config.json" or named after its model kind. */
void quon_effects_set_models(const char** paths, int count);
/* Resource directories: common sticker resources and lookup tables. */
void quon_effects_set_resources(const char** paths, int count);
void quon_effects_set_advanced_config(const quon_effects_advanced_config* config);

void quon_effects_create(quon_effects_handle* handle);
void quon_effects_destroy(quon_effects_handle* handle);
/* Call on a thread whose current GL context is in the share group the engine shall join. */
void quon_effects_init_env(quon_effects_handle handle, int width, int height);
void quon_effects_uninit_env(quon_effects_handle handle);
bool quon_effects_is_env_inited(quon_effects_handle handle);
/* Renders the enabled effects into `texture_id` and returns the id of the texture holding the
 * result (the given one). Before init_env, or for an unknown handle, returns the given id. The
 * frame is processed at an inner size, at most 1280 x 720 unless the advanced configuration's
 * "resolution" raises it (1080p: 1920 x 1080), and drawn back at its own size. The texture is read
 * with the library's own sampling (linear, clamped): its parameters need not be set and stay. */
int quon_effects_process_texture(quon_effects_handle handle, int texture_id, quon_effects_video_frame_param param);
void quon_register_error_callback(quon_effects_handle handle, quon_effects_error_callback callback);
void quon_register_face_detection_callback(quon_effects_handle handle, quon_effects_face_detection_callback callback);
void quon_effects_enable_face_detection(quon_effects_handle handle, bool enable);

/* Effects: each is kept while there is no environment and applied when there is one (and again
 * after uninit_env and init_env). Switching one off keeps its filter, disabled. */
void quon_effects_enable_smooth(quon_effects_handle handle, bool enable);
void quon_effects_set_smooth_param(quon_effects_handle handle, const quon_effects_smooth_param* param);
/* Whitening and rosy use the tables of the resource directories (quon_effects_set_resources). */
void quon_effects_enable_whiten(quon_effects_handle handle, bool enable);
void quon_effects_set_whiten_param(quon_effects_handle handle, const quon_effects_whiten_param* param);
void quon_effects_enable_rosy(quon_effects_handle handle, bool enable);
void quon_effects_set_rosy_param(quon_effects_handle handle, const quon_effects_rosy_param* param);
/* A colour filter from a lookup table: an image of 8 x 8 squares of 64 x 64 pixels, or a directory
 * whose "config.json" names one ("lut"). "" or " " (or NULL) switches it off. */
void quon_effects_set_filter(quon_effects_handle handle, const char* path);
void quon_effects_set_filter_param(quon_effects_handle handle, const quon_effects_filter_param* param);

/* Sets the sticker: a directory holding its "filter.config" and resources. "" (or NULL) takes the
 * sticker off. Set before init_env, it is applied during it. */
void quon_effects_set_pendant(quon_effects_handle handle, const char* path);

/* Face shape (they need the face models, quon_effects_set_models): face slimming, big eyes,
 * small mouth, long chin and nose narrowing, all drawn in one pass on the first face found. */
void quon_effects_enable_face_lifting(quon_effects_handle handle, bool enable);
void quon_effects_set_face_lifting_param(quon_effects_handle handle, const quon_effects_face_lifting_param* param);
void quon_effects_enable_big_eyes(quon_effects_handle handle, bool enable);
void quon_effects_set_big_eyes_param(quon_effects_handle handle, const quon_effects_big_eyes_param* param);
void quon_effects_enable_small_mouth(quon_effects_handle handle, bool enable);
void quon_effects_set_small_mouth_param(quon_effects_handle handle, const quon_effects_small_mouth_param* param);
void quon_effects_enable_long_chin(quon_effects_handle handle, bool enable);
void quon_effects_set_long_chin_param(quon_effects_handle handle, const quon_effects_long_chin_param* param);
void quon_effects_enable_nose_narrowing(quon_effects_handle handle, bool enable);
void quon_effects_set_nose_narrowing_param(quon_effects_handle handle,
                                           const quon_effects_nose_narrowing_param* param);

/* Sharpening of the whole frame, and eye brightening on the first face found (it needs the face
 * models). */
void quon_effects_enable_sharpen(quon_effects_handle handle, bool enable);
void quon_effects_set_sharpen_param(quon_effects_handle handle, const quon_effects_sharpen_param* param);
void quon_effects_enable_eyes_brightening(quon_effects_handle handle, bool enable);
void quon_effects_set_eyes_brightening_param(quon_effects_handle handle,
                                             const quon_effects_eyes_brightening_param* param);
/* Teeth whitening on the first face while its mouth is open (it needs the face models), with the
 * teeth table of the resource directories ("teeth_beauty_lookup", filter 3030): 64 x 64 pixels of
 * 4 x 4 squares of 16 x 16. */
void quon_effects_enable_teeth_whitening(quon_effects_handle handle, bool enable);
void quon_effects_set_teeth_whitening_param(quon_effects_handle handle,
                                            const quon_effects_teeth_whitening_param* param);

/* Portrait segmentation (needs a segmentation model, quon_effects_set_models) and chroma key:
 * each separates the person from the background and then shows her before a new background
 * (an image file or a texture of the host's), a blurred one or a mosaic. The three background
 * modes exclude one another: switching one on switches the others off, switching any of them off
 * leaves none. Background modes: 0 the image scaled to fit inside the frame, centred, with black
 * bars; 1 scaled to fill the frame, cropped centrally; 2 stretched over the frame. A texture is
 * copied during the call and stays the host's; the copy is made again after uninit_env and
 * init_env while the host keeps the texture. The foreground position is where the person is
 * drawn, in frame pixels. Everything is kept while there is no environment and applied when
 * there is one. */
void quon_effects_enable_portrait_segmentation(quon_effects_handle handle, bool enable);
void quon_effects_enable_portrait_segmentation_background(quon_effects_handle handle, bool enable);
void quon_effects_enable_portrait_segmentation_background_blur(quon_effects_handle handle, bool enable);
void quon_effects_set_portrait_segmentation_background_blur_param(quon_effects_handle handle,
                                                                  const quon_effects_blur_param* param);
void quon_effects_enable_portrait_segmentation_background_mosaic(quon_effects_handle handle, bool enable);
void quon_effects_set_portrait_segmentation_background_mosaic_param(quon_effects_handle handle,
                                                                    const quon_effects_mosaic_param* param);
void quon_effects_set_portrait_segmentation_background_path(quon_effects_handle handle, const char* path, int mode);
void quon_effects_set_portrait_segmentation_background_texture(quon_effects_handle handle, int texture_id,
                                                               const quon_effects_video_frame_param* param, int mode);
void quon_effects_set_portrait_segmentation_foreground_position(quon_effects_handle handle,
                                                                const quon_effects_rect* rect);

void quon_effects_enable_chroma_key(quon_effects_handle handle, bool enable);
void quon_effects_set_chroma_key_param(quon_effects_handle handle, const quon_effects_chroma_key_param* param);
void quon_effects_enable_chroma_key_background(quon_effects_handle handle, bool enable);
void quon_effects_enable_chroma_key_background_blur(quon_effects_handle handle, bool enable);
void quon_effects_set_chroma_key_background_blur_param(quon_effects_handle handle,
                                                       const quon_effects_blur_param* param);
void quon_effects_enable_chroma_key_background_mosaic(quon_effects_handle handle, bool enable);
void quon_effects_set_chroma_key_background_mosaic_param(quon_effects_handle handle,
                                                         const quon_effects_mosaic_param* param);
void quon_effects_set_chroma_key_background_path(quon_effects_handle handle, const char* path, int mode);
void quon_effects_set_chroma_key_background_texture(quon_effects_handle handle, int texture_id,
                                                    const quon_effects_video_frame_param* param, int mode);
void quon_effects_set_chroma_key_foreground_position(quon_effects_handle handle, const quon_effects_rect* rect);

#ifdef __cplusplus
}
#endif

#endif
