// The chain a real session turns on, through the C functions: skin smoothing 70, whitening 60,
// face lift 50, big eyes 40, the sample warm colour table at 80 and portrait segmentation with
// the sample hills behind the person (centre-filled). Shared by the beauty chain benchmark and
// the steady-frame check, which add what they look at besides.
#pragma once

#include <string>

#include "quon_effects.h"

namespace lumotest {

// The real face models and those of realModelsDir()/<segmentationFolder>, and every resource
// directory of the sample data, set for the handles made after; false, with `why` set, when the
// models are absent.
bool setBeautyChainModels(const std::string& segmentationFolder, std::string* why);

// Before init_env.
void turnOnBeautyChain(quon_effects_handle handle);

}  // namespace lumotest
