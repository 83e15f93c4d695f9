// The C functions: each finds the process-wide manager, looks the instance up by handle and
// calls it. No exception crosses this boundary.
#include "quon_effects.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "EffectsManager.h"

namespace {

template <typename F>
void guarded(const char* function, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[%s] failed: %s\n", function, e.what());
    } catch (...) {
        std::fprintf(stderr, "[%s] failed\n", function);
    }
}

// A null entry counts as the empty path.
std::vector<std::string> pathList(const char** paths, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.emplace_back(paths[i] ? paths[i] : "");
    return list;
}

std::shared_ptr<EffectsInstance> instanceOf(quon_effects_handle handle) {
    return EffectsManager::getInstance()->findInstance(handle);
}

}  // namespace

extern "C" {

const char* quon_effects_get_version(void) { return kEffectsVersion; }

void quon_effects_set_models(const char** paths, int count) {
    if (!paths) return;
    guarded(__func__, [&] { EffectsManager::getInstance()->setModels(pathList(paths, count)); });
}

void quon_effects_set_resources(const char** paths, int count) {
    if (!paths) return;
    guarded(__func__, [&] { EffectsManager::getInstance()->setResources(pathList(paths, count)); });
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
        manager->create(handle);
    });
}

void quon_effects_destroy(quon_effects_handle* handle) {
    if (!handle) return;
    guarded(__func__, [&] { EffectsManager::getInstance()->destroy(handle); });
}

void quon_effects_init_env(quon_effects_handle handle, int width, int height) {
    guarded(__func__, [&] {
        if (auto instance = instanceOf(handle)) instance->initEnv(width, height);
    });
}

void quon_effects_uninit_env(quon_effects_handle handle) {
    guarded(__func__, [&] {
        if (auto instance = instanceOf(handle)) instance->uninitEnv();
    });
}

bool quon_effects_is_env_inited(quon_effects_handle handle) {
    bool inited = false;
    guarded(__func__, [&] {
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
        if (auto instance = instanceOf(handle)) instance->setErrorCallback(handle, callback);
    });
}

}  // extern "C"
