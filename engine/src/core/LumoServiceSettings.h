// Settings handed from the SDK layer to the engine service, copied deeply.
#pragma once

namespace lumo {

class LumoServiceSettings {
public:
    LumoServiceSettings() = default;
    LumoServiceSettings(const LumoServiceSettings& other) = default;
    LumoServiceSettings& operator=(const LumoServiceSettings& other) = default;
    ~LumoServiceSettings() = default;

    void setResolutionLevel(int level) { mResolutionLevel = level; }
    int getResolutionLevel() const { return mResolutionLevel; }
    // Performance mode caps the resolution level at 1 when it is switched on.
    void setPerformance(bool performance) {
        mPerformance = performance;
        if (performance && mResolutionLevel > 1) mResolutionLevel = 1;
    }
    bool getPerformance() const { return mPerformance; }

private:
    int mResolutionLevel = 2;
    bool mPerformance = false;
};

}  // namespace lumo
