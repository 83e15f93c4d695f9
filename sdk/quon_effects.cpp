// The C functions: each finds the process-wide manager, looks the instance up by handle and
// calls it. No exception crosses this boundary.
#include "quon_effects.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "EffectsFaceDetection.h"
#include "EffectsManager.h"
#include "EffectsLookupEffects.h"
#include "EffectsPendant.h"
#include "EffectsSingleFilter.h"
#include "HostCallback.h"
#include "log/SdkLog.h"

namespace {

template <typename F>
void guarded(const char* function, F&& body) {
    try {
        body();
        // A destroy or un-init that a host callback asked for during this call happens now that
        // the call is over; a call made from inside a callback leaves it to the outer one.
        if (EffectsInstance::hasDeferred() && !isInsideHostCallback()) EffectsManager::getInstance()->runDeferred();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[%s] failed: %s\n", function, e.what());
    } catch (...) {
        std::fprintf(stderr, "[%s] failed\n", function);
    }
}

constexpr std::uint64_t kMaxLogFileSize = 20971520;  // 20 MiB

#define C_LOG(...) SDK_LOG(quon::SdkLogLevel_Info, quon::kSdkLogTagC, __VA_ARGS__)

// A null entry counts as the empty path.
std::vector<std::string> pathList(const char** paths, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.emplace_back(paths[i] ? paths[i] : "");
    return list;
}

std::shared_ptr<EffectsInstance> instanceOf(quon_effects_handle handle) {
    return EffectsManager::getInstance()->findInstance(handle);
}

// The controller of a single-filter effect type, or none (unknown handle, destroyed instance).
std::shared_ptr<EffectsSingleFilter> singleFilterOf(quon_effects_handle handle, int type) {
    auto instance = instanceOf(handle);
    return instance ? std::static_pointer_cast<EffectsSingleFilter>(instance->getFeature(type)) : nullptr;
}

// The enable and param functions of the single-filter effects: "[name] handle = ..." and the call.
void enableEffect(const char* function, quon_effects_handle handle, int type, bool enable) {
    guarded(function, [&] {
        C_LOG(("[" + std::string(function) + "] handle = %s enable = %d").c_str(), handle, enable);
        if (auto controller = singleFilterOf(handle, type)) controller->enable(enable);
    });
}

template <typename Param>
void setEffectParam(const char* function, quon_effects_handle handle, int type, const Param* param) {
    guarded(function, [&] {
        const std::string format = "[" + std::string(function) + "] handle = %s param->intensity = %d";
        if (param) {
            C_LOG(format.c_str(), handle, param->intensity);
        } else {
            C_LOG(format.c_str(), handle, "(null)");
        }
        if (auto controller = singleFilterOf(handle, type)) controller->setIntensity(param);
    });
}

}  // namespace

extern "C" {

const char* quon_effects_get_version(void) {
    guarded(__func__, [] { C_LOG("[quon_effects_get_version]"); });
    return kEffectsVersion;
}

void quon_effects_set_models(const char** paths, int count) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_set_models] paths = %s model_info_list_size = %d", static_cast<const void*>(paths), count);
        if (paths) EffectsManager::getInstance()->setModels(pathList(paths, count));
    });
}

void quon_effects_set_resources(const char** paths, int count) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_set_resources] paths = %s resource_info_list_size = %d", static_cast<const void*>(paths),
              count);
        if (paths) EffectsManager::getInstance()->setResources(pathList(paths, count));
    });
}

void quon_effects_set_advanced_config(const quon_effects_advanced_config* config) {
    if (!config || !config->advanced_config) return;
    guarded(__func__, [&] { EffectsManager::getInstance()->setAdvancedConfig(config->advanced_config); });
}

void quon_effects_create(quon_effects_handle* handle) {
    if (!handle) return;
    guarded(__func__, [&] {
        EffectsManager* manager = EffectsManager::getInstance();
        if (manager->findInstance(*handle)) return;
        quon::startSdkLog("", manager->getVersionBanner(), kMaxLogFileSize);
        manager->create(handle);
        C_LOG("[quon_effects_create] handle = %s", static_cast<void*>(handle));
    });
}

void quon_effects_destroy(quon_effects_handle* handle) {
    if (!handle) return;
    guarded(__func__, [&] {
        C_LOG("[quon_effects_destroy] handle = %s", static_cast<void*>(handle));
        EffectsManager::getInstance()->destroy(handle);
    });
}

void quon_effects_init_env(quon_effects_handle handle, int width, int height) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_init_env] handle = %s width = %d height = %d", handle, width, height);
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
    bool inited = false;
    guarded(__func__, [&] {
        C_LOG("[quon_effects_is_env_inited] handle = %s", handle);
        if (auto instance = instanceOf(handle)) inited = instance->isEnvInited();
    });
    return inited;
}

int quon_effects_process_texture(quon_effects_handle handle, int texture_id, quon_effects_video_frame_param param) {
    int result = texture_id;
    guarded(__func__, [&] {
        if (auto instance = instanceOf(handle))
            result = instance->processTexture(texture_id, param.width, param.height, param.format);
    });
    return result;
}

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
        if (!instance) return;
        if (auto feature = std::static_pointer_cast<EffectsFaceDetection>(instance->getFeature(2086)))
            feature->setCallback(handle, callback);
    });
}

void quon_effects_enable_face_detection(quon_effects_handle handle, bool enable) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_enable_face_detection] handle = %s enable = %d", handle, enable);
        auto instance = instanceOf(handle);
        if (!instance) return;
        if (auto feature = std::static_pointer_cast<EffectsFaceDetection>(instance->getFeature(2086)))
            feature->enable(enable);
    });
}

void quon_effects_enable_smooth(quon_effects_handle handle, bool enable) {
    enableEffect(__func__, handle, 3002, enable);
}

void quon_effects_set_smooth_param(quon_effects_handle handle, const quon_effects_smooth_param* param) {
    setEffectParam(__func__, handle, 3002, param);
}

void quon_effects_set_pendant(quon_effects_handle handle, const char* path) {
    guarded(__func__, [&] {
        const char* text = path ? path : "";
        C_LOG("[quon_effects_set_pendant] handle = %s path = %s", handle, text);
        auto instance = instanceOf(handle);
        if (!instance) return;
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

void quon_effects_enable_whiten(quon_effects_handle handle, bool enable) { enableEffect(__func__, handle, 3001, enable); }

void quon_effects_set_whiten_param(quon_effects_handle handle, const quon_effects_whiten_param* param) {
    setEffectParam(__func__, handle, 3001, param);
}

void quon_effects_enable_rosy(quon_effects_handle handle, bool enable) { enableEffect(__func__, handle, 3005, enable); }

void quon_effects_set_rosy_param(quon_effects_handle handle, const quon_effects_rosy_param* param) {
    setEffectParam(__func__, handle, 3005, param);
}

void quon_effects_set_filter(quon_effects_handle handle, const char* path) {
    guarded(__func__, [&] {
        C_LOG("[quon_effects_set_filter] handle = %s path = %s", handle, path);
        if (auto filter = std::static_pointer_cast<EffectsFilter>(singleFilterOf(handle, 4100))) filter->setFilter(path);
    });
}

void quon_effects_set_filter_param(quon_effects_handle handle, const quon_effects_filter_param* param) {
    setEffectParam(__func__, handle, 4100, param);
}

}  // extern "C"
