// The chain a real session turns on, through the C functions: skin smoothing 70, whitening 60,
// face lift 50, big eyes 40, the sample warm colour table at 80 and portrait segmentation with
// the sample hills behind the person (centre-filled). Shared by the beauty chain benchmark and
// the steady-frame check, which add what they look at besides.
#pragma once

#include <memory>
#include <string>

#include "filters/FilterRef.h"
#include "quon_effects.h"

namespace lumotest {

// The real face models and those of realModelsDir()/<segmentationFolder>, and every resource
// directory of the sample data, set for the handles made after; false, with `why` set, when the
// models are absent.
bool setBeautyChainModels(const std::string& segmentationFolder, std::string* why);

// Before init_env.
void turnOnBeautyChain(quon_effects_handle handle);

// After init_env: the sample rose makeup at full strength, every part too, through the makeup
// filter's handle from the handle's engine (no C function sets a package). Null, with a test
// failure, when the filter cannot be made; the handle goes before the instance.
std::unique_ptr<lumo::IFilterRef> putOnRoseMakeup(quon_effects_handle handle);

}  // namespace lumotest
