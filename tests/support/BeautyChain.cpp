/*
 * Sets up the sample beauty chain for tests in three stages. Models and resources are set first,
 * for handles made afterwards; the effects are then turned on through the C functions before
 * init_env, and the makeup is added after it through the engine behind the handle. The sample
 * files come from one data directory in the source tree.
 */
#include "support/BeautyChain.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "EffectsManager.h"
#include "core/ILumoEngine.h"
#include "filters/makeup/BeautifulMakeupFilter.h"
#include "support/AITestSupport.h"

namespace lumotest {

namespace {
const std::string kData = std::string(LUMO_SOURCE_DIR) + "/examples/data";
}  // namespace

bool setBeautyChainModels(const std::string& segmentationFolder, std::string* why) {
    const std::string face = realModelsDir() + "/FaceDetection";
    const std::string segmentation = realModelsDir() + "/" + segmentationFolder;
    // Both folders are checked before anything is set, so a false return leaves the models and
    // resources as they were.
    if (!std::filesystem::exists(face) || !std::filesystem::exists(segmentation)) {
        if (why) *why = "no real models in " + realModelsDir();
        return false;
    }
    const char* models[] = {face.c_str(), segmentation.c_str()};
    quon_effects_set_models(models, 2);
    std::vector<std::string> resources;
    for (const auto& entry : std::filesystem::directory_iterator(kData + "/resources")) {
        resources.push_back(entry.path().string());
    }
    // Pointers are taken only once `resources` is complete: growing the vector moves its strings,
    // and a short string's characters move with it.
    std::vector<const char*> paths;
    for (const std::string& path : resources) paths.push_back(path.c_str());
    quon_effects_set_resources(paths.data(), static_cast<int>(paths.size()));
    return true;
}

void turnOnBeautyChain(quon_effects_handle handle) {
    // Each strength is set before its effect is enabled.
    quon_effects_smooth_param smooth{70};
    quon_effects_set_smooth_param(handle, &smooth);
    quon_effects_enable_smooth(handle, true);
    quon_effects_whiten_param whiten{60};
    quon_effects_set_whiten_param(handle, &whiten);
    quon_effects_enable_whiten(handle, true);
    quon_effects_face_lifting_param lift{50};
    quon_effects_set_face_lifting_param(handle, &lift);
    quon_effects_enable_face_lifting(handle, true);
    quon_effects_big_eyes_param eyes{40};
    quon_effects_set_big_eyes_param(handle, &eyes);
    quon_effects_enable_big_eyes(handle, true);
    quon_effects_filter_param filter{80};
    quon_effects_set_filter_param(handle, &filter);
    quon_effects_set_filter(handle, (kData + "/filters/warm").c_str());
    quon_effects_enable_portrait_segmentation(handle, true);
    quon_effects_set_portrait_segmentation_background_path(handle, (kData + "/backgrounds/hills.png").c_str(), 1);
    quon_effects_enable_portrait_segmentation_background(handle, true);
}

std::unique_ptr<lumo::IFilterRef> putOnRoseMakeup(quon_effects_handle handle) {
    auto instance = EffectsManager::getInstance()->findInstance(handle);
    // An unknown handle gives a null engine, `ref` then stays null, and the function ends in the
    // same failure as a filter that could not be made.
    std::shared_ptr<lumo::ILumoEngine> engine = instance ? instance->getEngine() : nullptr;
    lumo::IFilterRef* ref = nullptr;
    if (engine) engine->createFilter(lumo::FilterType_BeautifulMakeup, &ref, nullptr);
    // Ownership is taken before the type is checked, so a filter of another type is deleted on the
    // early return. `makeup` is only a second view of the same object.
    std::unique_ptr<lumo::IFilterRef> made(ref);
    auto* makeup = dynamic_cast<lumo::IBeautifulMakeupFilterRef*>(ref);
    EXPECT_NE(makeup, nullptr) << "the makeup filter is made";
    // EXPECT_NE records the failure but does not stop the function, so null needs its own exit.
    if (!makeup) return nullptr;
    makeup->setMakeup(lumo::MakeupWrapperType_All, (kData + "/makeup/rose/").c_str());
    makeup->setEffectIntensity(lumo::MakeupWrapperType_All, 100);
    makeup->setIntensity(100);
    return made;
}

}  // namespace lumotest
