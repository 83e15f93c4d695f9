// The C functions: each finds the process-wide manager, looks the instance up by handle and
// calls it. No exception crosses this boundary.
#include "quon_effects.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "EffectsChromaKey.h"
#include "EffectsFaceDetection.h"
#include "EffectsManager.h"
#include "EffectsLookupEffects.h"
#include "EffectsPendant.h"
#include "EffectsSingleFilter.h"
#include "HostCallback.h"
#include "log/SdkLog.h"

namespace {

// Runs `body` so that nothing thrown leaves a C function, and does the deferred work afterwards.
// The public functions reach the manager through here, directly or by way of enableEffect,
// setEffectParam or onBackground. `function` is the name printed on failure. The caller is not
// told of a failure, so a function with a result sets its fallback before calling guarded and lets
// the lambda overwrite it.
template <typename F>
void guarded(const char* function, F&& body) {
    // The deferred step shares this try block with `body`: an exception from it is caught as well,
    // and when `body` throws, the step is skipped for this call.
    try {
        // The body has to finish before the deferred work starts. By then the shared pointers it
        // held as locals are gone, so a deferred destroy does not run while this call is still
        // using the instance.
        body();
        // A destroy or un-init that a host callback asked for during this call happens now that
        // the call is over; a call made from inside a callback leaves it to the outer one.
        if (EffectsInstance::hasDeferred() && !isInsideHostCallback()) EffectsManager::getInstance()->runDeferred();
    } catch (const std::exception& e) {
        // Written with fprintf, a C function that does not throw. The handler is outside the try
        // block, so an exception raised here would escape to the C caller.
        std::fprintf(stderr, "[%s] failed: %s\n", function, e.what());
    } catch (...) {
        // An exception not derived from std::exception offers no text to print, so the function
        // name is the only clue.
        std::fprintf(stderr, "[%s] failed\n", function);
    }
}

constexpr std::uint64_t kMaxLogFileSize = 20971520;  // 20 MiB

// Fixes the level and tag for the log lines of the C functions. The first argument is the format
// string, the rest are its values.
#define C_LOG(...) SDK_LOG(quon::SdkLogLevel_Info, quon::kSdkLogTagC, __VA_ARGS__)

// A null entry counts as the empty path.
std::vector<std::string> pathList(const char** paths, int count) {
    // The strings are copies, so the list no longer depends on the caller's array once this
    // returns. A zero or negative count skips the loop and gives an empty list. `paths` itself
    // must not be null when the count is positive; both callers check it first.
    std::vector<std::string> list;
    // Building a std::string from a null pointer is undefined, hence the test for each entry. With
    // paths = {"a", null} and count = 2 the list is {"a", ""}: the null keeps its position instead
    // of shortening the list.
    for (int i = 0; i < count; ++i) list.emplace_back(paths[i] ? paths[i] : "");
    return list;
}

// The returned shared pointer keeps the instance alive for as long as the caller holds it, even if
// the manager drops its own reference meanwhile. It is empty when the handle is not found, so each
// user tests it before the first call.
std::shared_ptr<EffectsInstance> instanceOf(quon_effects_handle handle) {
    return EffectsManager::getInstance()->findInstance(handle);
}

// The controller of a single-filter effect type, or none (unknown handle, destroyed instance).
std::shared_ptr<EffectsSingleFilter> singleFilterOf(quon_effects_handle handle, int type) {
    // The instance is held only for the lookup. What the caller gets is a reference to the
    // controller, and the local instance pointer is released on return.
    auto instance = instanceOf(handle);
    // static_pointer_cast does no runtime check. `type` must therefore be an id whose feature
    // really is an EffectsSingleFilter; another id would compile and give a pointer of the wrong
    // class. An empty feature pointer stays empty through the cast.
    return instance ? std::static_pointer_cast<EffectsSingleFilter>(instance->getFeature(type)) : nullptr;
}

// The enable and param functions of the single-filter effects: "[name] handle = ..." and the call.
void enableEffect(const char* function, quon_effects_handle handle, int type, bool enable) {
    // `function` comes from the caller because __func__ evaluated here would name this helper, or
    // the lambda's call operator, and not the public function.
    guarded(function, [&] {
        // The format is put together at run time, since the name varies by caller. For
        // quon_effects_enable_smooth it becomes "[quon_effects_enable_smooth] handle = %s enable =
        // %d". Logging comes before the lookup, so a call with an unknown handle still leaves a
        // trace.
        C_LOG(("[" + std::string(function) + "] handle = %s enable = %d").c_str(), handle, enable);
        if (auto controller = singleFilterOf(handle, type)) controller->enable(enable);
    });
}

// One body for the parameter structs of all single-filter effects. `Param` is deduced from the
// pointer and must have an `intensity` member and be accepted, as a pointer, by the controller's
// setIntensity.
template <typename Param>
void setEffectParam(const char* function, quon_effects_handle handle, int type, const Param* param) {
    guarded(function, [&] {
        // Kept in a named string because both branches below use its c_str().
        const std::string format = "[" + std::string(function) + "] handle = %s param->intensity = %d";
        // The test only protects the log line from reading through a null pointer. It does not end
        // the call: a null `param` is still handed to the controller.
        if (param) {
            C_LOG(format.c_str(), handle, param->intensity);
        } else {
            C_LOG(format.c_str(), handle, "(null)");
        }
        if (auto controller = singleFilterOf(handle, type)) controller->setIntensity(param);
    });
}

// The portrait segmentation (2010) or chroma key (4011) controller, or none.
template <typename Controller = EffectsBackgroundFeature>
std::shared_ptr<Controller> backgroundOf(quon_effects_handle handle, int type) {
    // Same lookup as singleFilterOf, but the class is chosen by the caller. The cast is unchecked,
    // so `Controller` and `type` must agree: EffectsChromaKey may be asked for only with 4011,
    // while the default EffectsBackgroundFeature serves both types.
    auto instance = instanceOf(handle);
    return instance ? std::static_pointer_cast<Controller>(instance->getFeature(type)) : nullptr;
}

// One background function: logs `format` with the handle and what `logged` adds, then calls
// `call` on the type's controller.
template <typename Controller = EffectsBackgroundFeature, typename Log, typename Call>
void onBackground(const char* function, quon_effects_handle handle, int type, Log logged, Call call) {
    guarded(function, [&] {
        // Runs before the lookup, so the call is logged even when no controller is found. It also
        // runs inside the guard, so an exception from logging ends the call before `call` is
        // reached.
        logged();
        // `controller` stays in scope until `call` returns, which keeps the object behind the
        // reference alive for the whole call.
        if (auto controller = backgroundOf<Controller>(handle, type)) call(*controller);
    });
}

// These ids are the keys given to getFeature. The segmentation and chroma key functions below come
// in near-identical pairs, and the id is what decides which controller a call changes, so check it
// first when copying one.
constexpr int kSegmentation = 2010;
constexpr int kChromaKey = 4011;

}  // namespace

extern "C" {

const char* quon_effects_get_version(void) {
    // Only the log line is guarded. The version is a constant returned outside, so the caller gets
    // it even if logging fails.
    guarded(__func__, [] { C_LOG("[quon_effects_get_version]"); });
    return kEffectsVersion;
}

// Acts on the manager and takes no handle, so the list is process-wide.
void quon_effects_set_models(const char** paths, int count) {
    guarded(__func__, [&] {
        // Logs the address of the array, not the paths in it, so a null or bad entry is not read
        // for the log.
        C_LOG("[quon_effects_set_models] paths = %s model_info_list_size = %d", static_cast<const void*>(paths), count);
        // A null array leaves the manager's models untouched, whereas a non-null array with count
        // 0 passes on an empty list. The two are different requests.
        if (paths) EffectsManager::getInstance()->setModels(pathList(paths, count));
    });
}

void quon_effects_set_resources(const char** paths, int count) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_set_resources] paths = %s resource_info_list_size = %d", static_cast<const void*>(paths),
              count);
        // Same rule as for the models: null means no call to the manager, count 0 means a call
        // with an empty list.
        if (paths) EffectsManager::getInstance()->setResources(pathList(paths, count));
    });
}

void quon_effects_set_advanced_config(const quon_effects_advanced_config* config) {
    // Returns before the guard, so a null config, or one without text, writes nothing and does not
    // trigger deferred work either.
    if (!config || !config->advanced_config) return;
    guarded(__func__, [&] { EffectsManager::getInstance()->setAdvancedConfig(config->advanced_config); });
}

// `*handle` is read as well as written, so the caller must initialise the variable, for instance
// to null, before the first call.
void quon_effects_create(quon_effects_handle* handle) {
    if (!handle) return;
    guarded(__func__, [&] {
        EffectsManager* manager = EffectsManager::getInstance();
        // Makes a repeated create harmless: if the variable already holds the handle of a live
        // instance, that instance is kept. Without this the old handle would be overwritten and
        // the caller could no longer destroy its instance.
        if (manager->findInstance(*handle)) return;
        // The log is started before the instance is made, so that it is running for the creation
        // and for the line logged after it.
        quon::startSdkLog("", manager->getVersionBanner(), kMaxLogFileSize);
        manager->create(handle);
        // The value logged is the address of the caller's variable, not the handle stored in it.
        // It matches the one logged by quon_effects_destroy only if the same variable is passed
        // there, and it differs from the handle values in the other functions' lines.
        C_LOG("[quon_effects_create] handle = %s", static_cast<void*>(handle));
    });
}

void quon_effects_destroy(quon_effects_handle* handle) {
    if (!handle) return;
    guarded(__func__, [&] {
        C_LOG("[quon_effects_destroy] handle = %s", static_cast<void*>(handle));
        // The manager gets the address of the variable and not just its value. When this is called
        // from inside a host callback, the guard of this nested call skips the deferred step and
        // the outermost call performs it.
        EffectsManager::getInstance()->destroy(handle);
    });
}

void quon_effects_init_env(quon_effects_handle handle, int width, int height) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_init_env] handle = %s width = %d height = %d", handle, width, height);
        // An unknown handle is logged and otherwise ignored; the caller gets no sign of it here
        // and can ask quon_effects_is_env_inited afterwards.
        if (auto instance = instanceOf(handle)) instance->initEnv(width, height);
    });
}

void quon_effects_uninit_env(quon_effects_handle handle) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_uninit_env] handle = %s", handle);
        if (auto instance = instanceOf(handle)) instance->uninitEnv();
    });
}

bool quon_effects_is_env_inited(quon_effects_handle handle) {
    // False is also the answer for an unknown handle and for a lookup that throws, so false does
    // not prove that the instance exists.
    bool inited = false;
    guarded(__func__, [&] {
        C_LOG("[quon_effects_is_env_inited] handle = %s", handle);
        if (auto instance = instanceOf(handle)) inited = instance->isEnvInited();
    });
    return inited;
}

int quon_effects_process_texture(quon_effects_handle handle, int texture_id, quon_effects_video_frame_param param) {
    // The input texture is the fallback. With texture_id = 7 and an unknown handle, or an
    // exception during processing, the function returns 7, so the host can go on drawing the
    // returned id. `result` changes only once processTexture has returned.
    int result = texture_id;
    guarded(__func__, [&] {
        if (auto instance = instanceOf(handle))
            result = instance->processTexture(texture_id, param.width, param.height, param.format);
    });
    return result;
}

// The handle is passed along with the callback, so that the instance has it at hand when reporting
// an error to the host.
void quon_register_error_callback(quon_effects_handle handle, quon_effects_error_callback callback) {
    guarded(__func__, [&] {
        C_LOG("[quon_register_error_callback] handle = %s callback_func =  %d", handle,
              reinterpret_cast<void*>(callback));
        if (auto instance = instanceOf(handle)) instance->setErrorCallback(handle, callback);
    });
}

void quon_register_face_detection_callback(quon_effects_handle handle, quon_effects_face_detection_callback callback) {
    guarded(__func__, [&] {
        auto instance = instanceOf(handle);
        // Leaves only the lambda, not the C function: guarded still goes on to its deferred step.
        if (!instance) return;
        // Two things can be absent, the instance and the feature, and each is tested. The id 2086
        // and the class EffectsFaceDetection belong together, as the cast does not check them.
        if (auto feature = std::static_pointer_cast<EffectsFaceDetection>(instance->getFeature(2086)))
            feature->setCallback(handle, callback);
    });
}

// Separate from registering the callback: neither function calls the other, so a host that wants
// results makes both calls.
void quon_effects_enable_face_detection(quon_effects_handle handle, bool enable) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_enable_face_detection] handle = %s enable = %d", handle, enable);
        auto instance = instanceOf(handle);
        if (!instance) return;
        if (auto feature = std::static_pointer_cast<EffectsFaceDetection>(instance->getFeature(2086)))
            feature->enable(enable);
    });
}

// The pattern of the single-filter pairs that follow: __func__ is expanded here, in the public
// function, so log and failure messages carry its name, and the number picks the controller. The
// enable function and the param function of one effect must use the same number.
void quon_effects_enable_smooth(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3002, enable);
}

// Sets the intensity only; no enable call is made from here.
void quon_effects_set_smooth_param(quon_effects_handle handle, const quon_effects_smooth_param* param) {
    setEffectParam(__func__, handle, 3002, param);
}

void quon_effects_set_pendant(quon_effects_handle handle, const char* path) {
    guarded(__func__, [&] {
        // Replaces null once, so the log line and setPendant both receive a valid string.
        const char* text = path ? path : "";
        C_LOG("[quon_effects_set_pendant] handle = %s path = %s", handle, text);
        auto instance = instanceOf(handle);
        if (!instance) return;
        // The pendant has its own class and is not reached through singleFilterOf. The id 1015
        // must stay paired with EffectsPendant because of the unchecked cast.
        if (auto feature = std::static_pointer_cast<EffectsPendant>(instance->getFeature(1015)))
            feature->setPendant(text);
    });
}

void quon_effects_enable_face_lifting(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3000, enable);
}

void quon_effects_set_face_lifting_param(quon_effects_handle handle, const quon_effects_face_lifting_param* param) {
    setEffectParam(__func__, handle, 3000, param);
}

void quon_effects_enable_big_eyes(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3003, enable);
}

void quon_effects_set_big_eyes_param(quon_effects_handle handle, const quon_effects_big_eyes_param* param) {
    setEffectParam(__func__, handle, 3003, param);
}

// Types 3051, 3052 and 3053 are the mouth, chin and nose pairs. Since the type is a plain int, a
// mistyped digit would compile and steer a different feature.
void quon_effects_enable_small_mouth(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3051, enable);
}

void quon_effects_set_small_mouth_param(quon_effects_handle handle, const quon_effects_small_mouth_param* param) {
    setEffectParam(__func__, handle, 3051, param);
}

void quon_effects_enable_long_chin(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3052, enable);
}

void quon_effects_set_long_chin_param(quon_effects_handle handle, const quon_effects_long_chin_param* param) {
    setEffectParam(__func__, handle, 3052, param);
}

void quon_effects_enable_nose_narrowing(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3053, enable);
}

void quon_effects_set_nose_narrowing_param(quon_effects_handle handle,
                                           const quon_effects_nose_narrowing_param* param) {
    setEffectParam(__func__, handle, 3053, param);
}

void quon_effects_enable_sharpen(quon_effects_handle handle, bool enable) { enableEffect(__func__, handle, 3004, enable); }

void quon_effects_set_sharpen_param(quon_effects_handle handle, const quon_effects_sharpen_param* param) {
    setEffectParam(__func__, handle, 3004, param);
}

void quon_effects_enable_eyes_brightening(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3040, enable);
}

void quon_effects_set_eyes_brightening_param(quon_effects_handle handle,
                                             const quon_effects_eyes_brightening_param* param) {
    setEffectParam(__func__, handle, 3040, param);
}

// Teeth whitening is 3030 and is independent of the whiten effect, 3001, further down; the param
// structs differ too.
void quon_effects_enable_teeth_whitening(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3030, enable);
}

void quon_effects_set_teeth_whitening_param(quon_effects_handle handle,
                                            const quon_effects_teeth_whitening_param* param) {
    setEffectParam(__func__, handle, 3030, param);
}

void quon_effects_enable_whiten(quon_effects_handle handle, bool enable) { enableEffect(__func__, handle, 3001, enable); }

void quon_effects_set_whiten_param(quon_effects_handle handle, const quon_effects_whiten_param* param) {
    setEffectParam(__func__, handle, 3001, param);
}

void quon_effects_enable_rosy(quon_effects_handle handle, bool enable) { enableEffect(__func__, handle, 3005, enable); }

void quon_effects_set_rosy_param(quon_effects_handle handle, const quon_effects_rosy_param* param) {
    setEffectParam(__func__, handle, 3005, param);
}

// The filter has no enable function here: it is driven by this path and by the intensity from
// quon_effects_set_filter_param.
void quon_effects_set_filter(quon_effects_handle handle, const char* path) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_set_filter] handle = %s path = %s", handle, path);
        // Two casts in a row: singleFilterOf gives the common class, and the second narrows it to
        // EffectsFilter, which has setFilter. Neither is checked, so 4100 must remain the id of an
        // EffectsFilter.
        if (auto filter = std::static_pointer_cast<EffectsFilter>(singleFilterOf(handle, 4100))) filter->setFilter(path);
    });
}

// Reaches the same 4100 controller as quon_effects_set_filter, but only its intensity; the path is
// not touched.
void quon_effects_set_filter_param(quon_effects_handle handle, const quon_effects_filter_param* param) {
    setEffectParam(__func__, handle, 4100, param);
}

void quon_effects_enable_portrait_segmentation(quon_effects_handle handle, bool enable) {
    // The lambdas here and in the functions below capture by reference. That works because
    // onBackground runs both before it returns and stores neither, so the parameters are still
    // alive.
    onBackground(
        __func__, handle, kSegmentation,
        [&] { C_LOG("[quon_effects_enable_portrait_segmentation] handle = %s enable = %d", handle, enable); },
        [&](EffectsBackgroundFeature& c) { c.enable(enable); });
}

// Three switches act on the segmentation controller's background: this one, blur and mosaic. Each
// forwards only its own flag, so any interplay between them is up to the controller.
void quon_effects_enable_portrait_segmentation_background(quon_effects_handle handle, bool enable) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] { C_LOG("[quon_effects_enable_portrait_segmentation_background] handle = %s enable = %d", handle, enable); },
        [&](EffectsBackgroundFeature& c) { c.enableBackground(enable); });
}

void quon_effects_enable_portrait_segmentation_background_blur(quon_effects_handle handle, bool enable) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] {
            C_LOG("[quon_effects_enable_portrait_segmentation_background_blur] handle = %s enable = %d", handle,
                  enable);
        },
        [&](EffectsBackgroundFeature& c) { c.enableBackgroundBlur(enable); });
}

void quon_effects_set_portrait_segmentation_background_blur_param(quon_effects_handle handle,
                                                                  const quon_effects_blur_param* param) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] {
            const char* format = "[quon_effects_set_portrait_segmentation_background_blur_param] handle = %s "
                                 "param.intensity = %d";
            // Guards only the log line; the controller receives `param` even when it is null.
            if (param) {
                C_LOG(format, handle, param->intensity);
            } else {
                C_LOG(format, handle, "(null)");
            }
        },
        [&](EffectsBackgroundFeature& c) { c.setBackgroundBlurParam(param); });
}

void quon_effects_enable_portrait_segmentation_background_mosaic(quon_effects_handle handle, bool enable) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] {
            C_LOG("[quon_effects_enable_portrait_segmentation_background_mosaic] handle = %s enable = %d", handle,
                  enable);
        },
        [&](EffectsBackgroundFeature& c) { c.enableBackgroundMosaic(enable); });
}

void quon_effects_set_portrait_segmentation_background_mosaic_param(quon_effects_handle handle,
                                                                    const quon_effects_mosaic_param* param) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] {
            const char* format = "[quon_effects_set_portrait_segmentation_background_mosaic_param] handle = %s "
                                 "param.intensity = %d";
            // Only the intensity is logged. The mosaic type is passed on with the struct but does
            // not appear in the log.
            if (param) {
                C_LOG(format, handle, param->intensity);
            } else {
                C_LOG(format, handle, "(null)");
            }
        },
        [&](EffectsBackgroundFeature& c) { c.setBackgroundMosaicParam(param); });
}

// The C order is path, then mode; the controller takes mode first, so the arguments are swapped in
// the call.
void quon_effects_set_portrait_segmentation_background_path(quon_effects_handle handle, const char* path, int mode) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] {
            C_LOG("[quon_effects_set_portrait_segmentation_background_path] handle = %s image_path = %s mode = %d ",
                  handle, path, mode);
        },
        [&](EffectsBackgroundFeature& c) { c.setBackgroundPath(mode, path); });
}

// The controller expects mode, texture id, param, while the C order ends with mode. Mode and
// texture id are both integers, so exchanging them would compile unnoticed.
void quon_effects_set_portrait_segmentation_background_texture(quon_effects_handle handle, int texture_id,
                                                               const quon_effects_video_frame_param* param, int mode) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] {
            const char* format = "[quon_effects_set_portrait_segmentation_background_texture] handle = %s "
                                 "texture_id = %s param->width = %d param->height = %d param->format = %d";
            if (param) {
                C_LOG(format, handle, texture_id, param->width, param->height, param->format);
            } else {
                C_LOG(format, handle, texture_id, "(null)");
            }
        },
        [&](EffectsBackgroundFeature& c) { c.setBackgroundTexture(mode, texture_id, param); });
}

void quon_effects_set_portrait_segmentation_foreground_position(quon_effects_handle handle,
                                                                const quon_effects_rect* rect) {
    onBackground(
        __func__, handle, kSegmentation,
        [&] {
            const char* format = "[quon_effects_set_portrait_segmentation_foreground_position] handle = %s "
                                 "param->x = %d param->y = %d param->width = %d param->height = %d";
            // A null rectangle is kept out of the log values but still reaches
            // setForegroundPosition, as null.
            if (rect) {
                C_LOG(format, handle, rect->x, rect->y, rect->width, rect->height);
            } else {
                C_LOG(format, handle, "(null)");
            }
        },
        [&](EffectsBackgroundFeature& c) { c.setForegroundPosition(rect); });
}

void quon_effects_enable_chroma_key(quon_effects_handle handle, bool enable) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] { C_LOG("quon_effects_enable_chroma_key handle : %s enable : %d", handle, enable); },
        [&](EffectsBackgroundFeature& c) { c.enable(enable); });
}

void quon_effects_set_chroma_key_param(quon_effects_handle handle, const quon_effects_chroma_key_param* param) {
    // The controller class is named explicitly because setChromaKeyParam is called on an
    // EffectsChromaKey; the two lambda types are still deduced. The other chroma key functions use
    // the default base class.
    onBackground<EffectsChromaKey>(
        __func__, handle, kChromaKey,
        [&] {
            const char* format = "[quon_effects_set_chroma_key_param] handle = %s param->similarity = %d "
                                 "param->smoothness = %d param->opacity = %d param->key_color = %d "
                                 "param->border_size = %d";
            if (param) {
                C_LOG(format, handle, param->similarity, param->smoothness, param->opacity, param->key_color,
                      param->border_size);
            } else {
                C_LOG(format, handle, "(null)");
            }
        },
        [&](EffectsChromaKey& c) { c.setChromaKeyParam(param); });
}

// From here on the functions repeat the segmentation ones with kChromaKey. The two controllers are
// separate features, so a background set on one is not set on the other by these calls.
void quon_effects_enable_chroma_key_background(quon_effects_handle handle, bool enable) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] { C_LOG("[quon_effects_enable_chroma_key_background] handle = %s enable = %d", handle, enable); },
        [&](EffectsBackgroundFeature& c) { c.enableBackground(enable); });
}

void quon_effects_enable_chroma_key_background_blur(quon_effects_handle handle, bool enable) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] { C_LOG("quon_effects_enable_chroma_key_background_blur handle : %s enable : %d", handle, enable); },
        [&](EffectsBackgroundFeature& c) { c.enableBackgroundBlur(enable); });
}

void quon_effects_set_chroma_key_background_blur_param(quon_effects_handle handle,
                                                       const quon_effects_blur_param* param) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] {
            const char* format = "[quon_effects_set_chroma_key_background_blur_param] handle = %s "
                                 "param->intensity = %d";
            if (param) {
                C_LOG(format, handle, param->intensity);
            } else {
                C_LOG(format, handle, "(null)");
            }
        },
        [&](EffectsBackgroundFeature& c) { c.setBackgroundBlurParam(param); });
}

void quon_effects_enable_chroma_key_background_mosaic(quon_effects_handle handle, bool enable) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] { C_LOG("quon_effects_enable_chroma_key_background_mosaic handle : %s enable : %d", handle, enable); },
        [&](EffectsBackgroundFeature& c) { c.enableBackgroundMosaic(enable); });
}

void quon_effects_set_chroma_key_background_mosaic_param(quon_effects_handle handle,
                                                         const quon_effects_mosaic_param* param) {
    // The empty first lambda means that this call writes no log line of its own; the parameter,
    // null or not, goes straight to the controller.
    onBackground(
        __func__, handle, kChromaKey, [] {}, [&](EffectsBackgroundFeature& c) { c.setBackgroundMosaicParam(param); });
}

// As in the segmentation version, mode moves in front of the path when the controller is called.
void quon_effects_set_chroma_key_background_path(quon_effects_handle handle, const char* path, int mode) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] {
            C_LOG("[quon_effects_set_chroma_key_background_path] handle = %s image_path = %d mode = %d", handle, path,
                  mode);
        },
        [&](EffectsBackgroundFeature& c) { c.setBackgroundPath(mode, path); });
}

void quon_effects_set_chroma_key_background_texture(quon_effects_handle handle, int texture_id,
                                                    const quon_effects_video_frame_param* param, int mode) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] {
            const char* format = "[quon_effects_set_chroma_key_background_texture] handle = %s texture_id = %d "
                                 "param->width = %d param->height = %d param->format = %d mode = %d";
            // The frame description is read for the log only when it is present. The controller is
            // called in both cases, again with mode first.
            if (param) {
                C_LOG(format, handle, texture_id, param->width, param->height, param->format, mode);
            } else {
                C_LOG(format, handle, texture_id, "(null)");
            }
        },
        [&](EffectsBackgroundFeature& c) { c.setBackgroundTexture(mode, texture_id, param); });
}

void quon_effects_set_chroma_key_foreground_position(quon_effects_handle handle, const quon_effects_rect* rect) {
    onBackground(
        __func__, handle, kChromaKey,
        [&] {
            const char* format = "[quon_effects_set_chroma_key_foreground_position] handle = %s param->x = %d "
                                 "param->y = %d param->width = %d param->height = %d";
            // The rectangle's fields are read here only for logging; the controller gets the
            // pointer itself.
            if (rect) {
                C_LOG(format, handle, rect->x, rect->y, rect->width, rect->height);
            } else {
                C_LOG(format, handle, "(null)");
            }
        },
        [&](EffectsBackgroundFeature& c) { c.setForegroundPosition(rect); });
}

}  // extern "C"
