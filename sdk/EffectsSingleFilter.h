// The controller of an effect made of one filter: the host's switch and intensity, kept whether or
// not there is an engine, the filter created when the effect is on and the engine ready, later
// changes forwarded to its handle, and both replayed on every new environment. Each effect is one
// small subclass naming its filter type and debug lines (EffectsSmooth below); effects with more
// to send (a lookup table) override onHandle.
//
// Calls follow EffectsFeature's rules. A value is sent outside the lock and sent again when a
// host thread changed it meanwhile, so the handle ends with the last value the host gave.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "EffectsFeature.h"

class EffectsSingleFilter : public EffectsFeature {
public:
    struct Kind {
        lumo::FilterType type;
        // Each printed to standard output as a line of its own.
        const char* createdLine;  // printf format taking createFilter's result, or null
        const char* enableLine;   // printed by enable, or null
        // In enable, onHandle follows the switch instead of going before it.
        bool handleAfterSwitch = false;
    };

    EffectsSingleFilter(std::weak_ptr<lumo::ILumoEngine> engine, Kind kind)
        : EffectsFeature(std::move(engine)), mKind(kind) {}

    void onEngineReady() override;
    void onEngineDestroyed() override;

    void enable(bool on);
    // Null drops the kept intensity (nothing is sent); the filter clamps the value.
    void setIntensity(const int* intensity);
    // Any of the SDK's intensity structs.
    template <typename Param>
    void setIntensity(const Param* param) {
        setIntensity(param ? &param->intensity : nullptr);
    }

    lumo::FilterType getType() const { return mKind.type; }
    bool isEnabled() const;
    std::optional<int> getIntensity() const;

protected:
    // Called with a new handle before its intensity is sent, and in enable before the switch is
    // sent (after it with Kind::handleAfterSwitch), without the lock.
    virtual void onHandle(lumo::IFilterRef& /*handle*/) {}
    // enable(on), with `alongside` run under the lock that stores the flag, for state of the
    // subclass that must change together with it.
    void enable(bool on, const std::function<void()>& alongside);

private:
    void tryCreate();
    void sendEnable();
    void sendIntensity();
    std::shared_ptr<lumo::IFilterRef> handle() const;

    const Kind mKind;
    // Under mMutex.
    bool mEnabled = false;
    std::optional<int> mIntensity;
    std::shared_ptr<lumo::IFilterRef> mHandle;
};

// Skin smoothing, type 3002 (the guided filter, or the bilateral one with performance on).
class EffectsSmooth : public EffectsSingleFilter {
public:
    explicit EffectsSmooth(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_BeautyFace, "[DEBUG] create lumo smooth filter: %d",
                                                  "[Debug] EffectsSmooth::enable"}) {}
};

// Sharpening, type 3004.
class EffectsSharpen : public EffectsSingleFilter {
public:
    explicit EffectsSharpen(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_Sharpen, "[DEBUG] create lumo sharpen filter: %d",
                                                  "[Debug] EffectsSharpen::enable"}) {}
};

// Eye brightening, type 3040.
class EffectsEyesBrightening : public EffectsSingleFilter {
public:
    explicit EffectsEyesBrightening(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_BrightEye, nullptr, nullptr}) {}
};
