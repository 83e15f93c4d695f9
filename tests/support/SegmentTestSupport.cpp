#include "support/SegmentTestSupport.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/EngineError.h"
#include "core/LumoContext.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"

namespace lumotest {

lumo::LumoServiceSettings segmentSettings(const std::vector<lumo::ModelSetting>& models) {
    lumo::LumoServiceSettings settings;
    if (!models.empty()) {
        lumo::FilterModelSettings segment;
        segment.setFilterType(lumo::FilterType_Segment);
        segment.setModelSettings(models.data(), static_cast<int>(models.size()));
        settings.setFilterModelSettings(&segment, 1);
    }
    return settings;
}

std::vector<lumo::ModelSetting> testSegmentModel(const std::string& file) {
    return {modelSettingFor(testModelPath(file))};
}

MaskProbe::MaskProbe()
    : mClass(Declaration{kType, 1500, 0, false, false}, nullptr,
             [this](DeclaredFilter& filter, lumo::filter::RenderParams* params) {
                 SeenMask seen;
                 seen.seq = params->seq;
                 auto mask = std::dynamic_pointer_cast<lumo::LumoTexture>(
                     filter.context()->getOutputData(lumo::OutputDataKey_SegmentMask));
                 if (mask && mask->id > 0) {
                     seen.present = true;
                     seen.maskSeq = mask->seq;
                     seen.image = readTexture(static_cast<GLuint>(mask->id), mask->width, mask->height);
                 }
                 std::lock_guard<std::mutex> lock(mMutex);
                 mSeen.push_back(std::move(seen));
             }) {}

std::vector<SeenMask> MaskProbe::take() {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::exchange(mSeen, {});
}

double testModelPerson(Rgba pixel) {
    const double mean = (pixel.r + pixel.g + pixel.b) / (3.0 * 255.0);
    return 1.0 / (1.0 + std::exp(-20.0 * (mean - 0.5)));
}

double thresholdedMask(double v) { return v > 0.8 ? 1.0 : (v < 0.2 ? 0.0 : v); }

}  // namespace lumotest
