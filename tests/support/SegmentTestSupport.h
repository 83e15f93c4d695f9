// Test helpers for portrait segmentation: the service's models of the segmentation filter, a
// probe that reads the published mask back in every frame, and the closed form of the generated
// segmentation models.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/LumoServiceSettings.h"
#include "support/GLTestSupport.h"
#include "support/TestFilters.h"

namespace lumotest {

// Service settings whose models of the segmentation filter (2010) are `models` (none: a filter
// without a model path); with ScopedServiceSettings.
lumo::LumoServiceSettings segmentSettings(const std::vector<lumo::ModelSetting>& models);

// A generated model of tests/data/models as the only model.
std::vector<lumo::ModelSetting> testSegmentModel(const std::string& file);

struct SeenMask {
    int64_t seq = 0;       // the frame
    bool present = false;  // data item 10005 was a texture
    int64_t maskSeq = -1;
    Image image;           // the mask read back, rows in GL order
};

// A filter of order 1500 (after the segmentation composite) that reads back whatever mask the
// store holds when it renders. Create it in the engine as type kType.
class MaskProbe {
public:
    static constexpr lumo::FilterType kType = 19992;
    MaskProbe();
    std::vector<SeenMask> take();

private:
    std::mutex mMutex;
    std::vector<SeenMask> mSeen;
    ScopedFilterClass mClass;
};

// The person value p = sigmoid(20 * (mean(R, G, B) - 0.5)) of the generated segmentation models.
double testModelPerson(Rgba pixel);
// What the mask mix makes of a lone value: 1 above 0.8, 0 below 0.2.
double thresholdedMask(double v);

}  // namespace lumotest
