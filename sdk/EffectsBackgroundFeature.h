// The controllers of the two effects that separate the person from the background and then
// replace, blur or pixelate it: portrait segmentation (type 2010, the person found by the
// segmentation model) and chroma key (type 4011, the person found by keying out a colour). Each
// drives four filters: its separating filter, background replacement (4013), background blur
// (4015) and background mosaic (4014). The three background modes are mutually exclusive: the
// last one switched on is the one shown, and switching any of them off leaves none. The
// background source, the foreground position and the parameters are kept whether or not there
// is an engine and applied again whenever the filters are made anew.
//
// Calls follow EffectsFeature's rules. Each kind of setting is sent outside the lock and sent
// again when a host thread changed it meanwhile, so the filters end with the host's last word.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EffectsFeature.h"
#include "quon_effects.h"

namespace lumo {
class IBackgroundFilterRef;
class IBackgroundMosaicFilterRef;
}  // namespace lumo

class EffectsBackgroundFeature : public EffectsFeature {
public:
    void onEngineReady() override;
    void onEngineDestroyed() override;

    // The separating effect. Switching it off leaves the background filters as they are.
    void enable(bool on);
    void enableBackground(bool on);
    void enableBackgroundBlur(bool on);
    void enableBackgroundMosaic(bool on);
    // Null drops the kept value (nothing is sent), in these and the setters below.
    void setBackgroundBlurParam(const quon_effects_blur_param* param);
    void setBackgroundMosaicParam(const quon_effects_mosaic_param* param);
    // `mode` is the SDK background mode (0 centre zoom, 1 centre fill, 2 stretch).
    void setBackgroundPath(int mode, const char* path);
    // The host's texture is copied during the call (and again in a new environment, while the
    // host keeps it): it stays the host's. Without `param` only the id and mode are kept.
    void setBackgroundTexture(int mode, int textureId, const quon_effects_video_frame_param* param);
    // In render-size pixels.
    void setForegroundPosition(const quon_effects_rect* rect);

protected:
    // The kinds of setting, each sent on its own.
    enum Aspect : int {
        Aspect_Switch,  // the separating effect's flag
        Aspect_Modes,   // the three background flags
        Aspect_Source,  // the background image or texture with its mode
        Aspect_Blur,
        Aspect_Foreground,
        Aspect_Mosaic,
        Aspect_Key,  // the chroma key's parameters
        Aspect_Count,
    };

    struct Kind {
        lumo::FilterType separating;
        // printf format taking the separating and background filters' createFilter results,
        // printed after creation with the background flag sent once more; or null.
        const char* createdLine;
        // The kept parameters in the order they are applied after creation.
        std::vector<Aspect> replay;
    };

    EffectsBackgroundFeature(std::weak_ptr<lumo::ILumoEngine> engine, Kind kind);

    void setKeyParam(const quon_effects_chroma_key_param* param);

private:
    enum Mode : int { Mode_None, Mode_Image, Mode_Blur, Mode_Mosaic };
    enum Source : int { Source_None, Source_Path, Source_Texture };

    // What the host asked for.
    struct Settings {
        bool enabled = false;
        Mode mode = Mode_None;
        std::optional<quon_effects_rect> foreground;
        std::optional<int> blurIntensity;
        std::optional<quon_effects_mosaic_param> mosaic;
        std::optional<quon_effects_chroma_key_param> key;
        Source source = Source_None;
        int backgroundMode = 0;
        std::string path;
        int textureId = -1;
        std::optional<quon_effects_video_frame_param> textureParam;
    };

    struct Handles {
        std::shared_ptr<lumo::IFilterRef> separating;
        std::shared_ptr<lumo::IBackgroundFilterRef> background;
        std::shared_ptr<lumo::IFilterRef> blur;
        std::shared_ptr<lumo::IBackgroundMosaicFilterRef> mosaic;
    };

    // Changes the settings under the lock and sends `aspect`.
    template <typename Change>
    void change(Aspect aspect, Change apply);
    void chooseMode(Mode mode, bool on);
    void tryCreate();
    // Sends the current value of `aspect` to the handles there are, again while it changed.
    void send(Aspect aspect);
    static void apply(Aspect aspect, const Settings& settings, const Handles& handles);

    const Kind mKind;
    // Under mMutex.
    Settings mSettings;
    Handles mHandles;
    uint64_t mVersions[Aspect_Count] = {};
};

// Portrait segmentation, type 2010.
class EffectsPortraitSegmentation : public EffectsBackgroundFeature {
public:
    explicit EffectsPortraitSegmentation(std::weak_ptr<lumo::ILumoEngine> engine);
};
