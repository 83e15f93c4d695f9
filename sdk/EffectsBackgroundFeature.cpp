/*
 * Keeps what the host asked for in one settings struct and carries it over to four engine filters
 * whenever those exist. Setters go through change, which stores the value and raises the version
 * of its aspect under the mutex, then through send, which copies settings and handles and lets
 * apply talk to the filters without the lock. The filters are made by tryCreate, reached from
 * onEngineReady or from enable, whichever comes last, and it then replays the kept settings. When
 * the engine goes, the handles are dropped but the settings remain, so the next creation starts
 * from them.
 */
#include "EffectsBackgroundFeature.h"

#include "DebugLine.h"
#include "EffectsChromaKey.h"
#include "SdkMappings.h"
#include "filters/FilterRef.h"
#include "filters/chroma_key/ChromaKeyFilter.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "filters/segment_filter/BackgroundMosaicFilter.h"

namespace {

// The SDK's mosaic types: 1 triangles, 2 hexagons, anything else squares.
lumo::MosaicType toMosaicType(int type) {
    switch (type) {
        case 1: return lumo::MosaicType_Triangle;
        case 2: return lumo::MosaicType_Hexagon;
        default: return lumo::MosaicType_Square;
    }
}

// Copies the host's struct, so its pointer is not needed after the setter returns. Null becomes an
// empty optional, for which apply sends nothing.
template <typename Param>
std::optional<Param> kept(const Param* param) {
    return param ? std::optional<Param>(*param) : std::nullopt;
}

}  // namespace

EffectsBackgroundFeature::EffectsBackgroundFeature(std::weak_ptr<lumo::ILumoEngine> engine, Kind kind)
    : EffectsFeature(std::move(engine)), mKind(std::move(kind)) {}

// The null line means tryCreate prints nothing and sends the modes once. Aspect_Key is left out of
// the replay because this kind has no key parameters.
EffectsPortraitSegmentation::EffectsPortraitSegmentation(std::weak_ptr<lumo::ILumoEngine> engine)
    : EffectsBackgroundFeature(std::move(engine),
                               {lumo::FilterType_Segment, nullptr, {Aspect_Blur, Aspect_Foreground, Aspect_Mosaic}}) {}

EffectsChromaKey::EffectsChromaKey(std::weak_ptr<lumo::ILumoEngine> engine)
    : EffectsBackgroundFeature(std::move(engine), {lumo::FilterType_ChromaKey,
                                                   "[DEBUG] create chroma key filter: %d, background filter: %d",
                                                   {Aspect_Foreground, Aspect_Blur, Aspect_Key, Aspect_Mosaic}}) {}

void EffectsBackgroundFeature::onEngineReady() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!beginEnvironment()) return;
    }
    tryCreate();
}

void EffectsBackgroundFeature::onEngineDestroyed() {
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // unlocked before the last references in here go.
    Handles dropped;
    std::lock_guard<std::mutex> lock(mMutex);
    endEnvironment();
    // The engine removed the filters in its unInit; only the handles are left to drop, after
    // the lock is released. The settings stay for the next environment.
    dropped = std::move(mHandles);
    mHandles = Handles();
}

// Claims the creation under the lock, makes the filters without it, then stores them under it
// again. Nothing is made until the separating effect is enabled: enableBackground(true) alone only
// records the mode, which is sent once enable(true) has led to the filters.
void EffectsBackgroundFeature::tryCreate() {
    uint64_t environment = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mSettings.enabled || !engine()) return;
        environment = claimCreation();
    }
    if (!environment) return;
    int separatingResult = -1, backgroundResult = -1;
    Handles made;
    made.separating = createFilter(mKind.separating, &separatingResult);
    // The cast gives null when no filter came back, and apply tests each handle before using it,
    // so one missing filter does not stop the others from being set.
    made.background = std::dynamic_pointer_cast<lumo::IBackgroundFilterRef>(
        createFilter(lumo::FilterType_Background, &backgroundResult));
    made.blur = createFilter(lumo::FilterType_BackgroundBlur);
    made.mosaic =
        std::dynamic_pointer_cast<lumo::IBackgroundMosaicFilterRef>(createFilter(lumo::FilterType_BackgroundMosaic));
    bool kept = false, enabled = true;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Checked under the same lock that stores the handles, so onEngineDestroyed cannot slip in
        // between and leave handles of an ended environment behind.
        kept = isCurrent(environment);
        if (kept) mHandles = made;
        enabled = mSettings.enabled;
    }
    if (!kept) {
        // Made for an environment that ended meanwhile.
        for (const auto& handle : std::vector<std::shared_ptr<lumo::IFilterRef>>{made.separating, made.background,
                                                                                 made.blur, made.mosaic})
            deleteFilter(handle);
        return;
    }
    // The new filters start enabled: the background flags are sent, and the separating flag only
    // when a host thread switched the effect off during the creation.
    send(Aspect_Modes);
    if (!enabled) send(Aspect_Switch);
    if (mKind.createdLine) {
        quon::printDebugLine(mKind.createdLine, separatingResult, backgroundResult);
        send(Aspect_Modes);
    }
    send(Aspect_Source);
    for (Aspect aspect : mKind.replay) send(aspect);
}

// The parameter apply is the caller's functor and hides the member function of that name here. It
// runs with the mutex held, so it must only assign settings and not call back into this class.
template <typename Change>
void EffectsBackgroundFeature::change(Aspect aspect, Change apply) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        apply(mSettings);
        // Raised in the same locked section as the value, even when the value is unchanged, so a
        // send running on another thread notices and goes round again.
        ++mVersions[aspect];
    }
    send(aspect);
}

void EffectsBackgroundFeature::enable(bool on) {
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSettings.enabled = on;
        ++mVersions[Aspect_Switch];
        pending = state() == State_Pending;
    }
    // With the effect switched off, tryCreate returns at once, and the send below does nothing
    // until filters exist.
    if (pending) tryCreate();
    send(Aspect_Switch);
}

// Switching off any mode clears whichever is active: with blur on, enableBackground(false) also
// ends the blur.
void EffectsBackgroundFeature::chooseMode(Mode mode, bool on) {
    change(Aspect_Modes, [&](Settings& s) { s.mode = on ? mode : Mode_None; });
}

void EffectsBackgroundFeature::enableBackground(bool on) { chooseMode(Mode_Image, on); }
void EffectsBackgroundFeature::enableBackgroundBlur(bool on) { chooseMode(Mode_Blur, on); }
void EffectsBackgroundFeature::enableBackgroundMosaic(bool on) { chooseMode(Mode_Mosaic, on); }

void EffectsBackgroundFeature::setBackgroundBlurParam(const quon_effects_blur_param* param) {
    change(Aspect_Blur, [&](Settings& s) {
        s.blurIntensity = param ? std::optional<int>(param->intensity) : std::nullopt;
    });
}

void EffectsBackgroundFeature::setBackgroundMosaicParam(const quon_effects_mosaic_param* param) {
    change(Aspect_Mosaic, [&](Settings& s) { s.mosaic = kept(param); });
}

void EffectsBackgroundFeature::setForegroundPosition(const quon_effects_rect* rect) {
    change(Aspect_Foreground, [&](Settings& s) { s.foreground = kept(rect); });
}

void EffectsBackgroundFeature::setKeyParam(const quon_effects_chroma_key_param* param) {
    change(Aspect_Key, [&](Settings& s) { s.key = kept(param); });
}

void EffectsBackgroundFeature::setBackgroundPath(int mode, const char* path) {
    change(Aspect_Source, [&](Settings& s) {
        s.source = Source_Path;
        s.backgroundMode = mode;
        // A null path is kept as an empty string and is still sent, unlike the null parameters of
        // the other setters.
        s.path = path ? path : "";
    });
}

void EffectsBackgroundFeature::setBackgroundTexture(int mode, int textureId,
                                                    const quon_effects_video_frame_param* param) {
    change(Aspect_Source, [&](Settings& s) {
        s.source = Source_Texture;
        s.backgroundMode = mode;
        s.textureId = textureId;
        s.textureParam = kept(param);
    });
}

// Works on copies, whose shared pointers keep the filters' handles alive during apply. If the
// version was 4 when copied and a host thread makes it 5 meanwhile, the comparison fails and the
// loop sends the newer value. It also ends when the state is no longer created.
void EffectsBackgroundFeature::send(Aspect aspect) {
    for (;;) {
        Settings settings;
        Handles handles;
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (state() != State_Created) return;
            settings = mSettings;
            handles = mHandles;
            seen = mVersions[aspect];
        }
        apply(aspect, settings, handles);
        std::lock_guard<std::mutex> lock(mMutex);
        if (mVersions[aspect] == seen) return;
    }
}

void EffectsBackgroundFeature::apply(Aspect aspect, const Settings& s, const Handles& h) {
    switch (aspect) {
        case Aspect_Switch:
            if (h.separating) h.separating->setEnable(s.enabled);
            break;
        case Aspect_Modes: {
            // The two others off first, so that at no time are two on.
            const std::pair<Mode, lumo::IFilterRef*> filters[] = {
                {Mode_Image, h.background.get()}, {Mode_Blur, h.blur.get()}, {Mode_Mosaic, h.mosaic.get()}};
            // For Mode_None this loop switches off all three, and the next one matches nothing.
            for (const auto& f : filters)
                if (f.second && f.first != s.mode) f.second->setEnable(false);
            for (const auto& f : filters)
                if (f.second && f.first == s.mode) f.second->setEnable(true);
            break;
        }
        case Aspect_Source: {
            if (!h.background) break;
            const auto clipType = static_cast<lumo::BackgroundClipType>(quon::toBackgroundClipType(s.backgroundMode));
            // The clip type first: it fits the backgrounds set after it.
            if (s.source == Source_Path) {
                h.background->setBackgroundClipType(clipType);
                h.background->setBackgroundPath(s.path.c_str());
            } else if (s.source == Source_Texture && s.textureParam) {
                // Without texture parameters neither call is made, so the filter keeps the
                // background it had.
                h.background->setBackgroundClipType(clipType);
                lumo::LumoTexture texture(s.textureId, s.textureParam->width, s.textureParam->height,
                                          quon::toEngineColorFormat(s.textureParam->format));
                h.background->setBackgroundTexture(&texture);
            }
            break;
        }
        case Aspect_Blur:
            // Tests whether a value is kept, not what it is: an intensity of 0 is sent too.
            if (s.blurIntensity && h.blur) h.blur->setIntensity(*s.blurIntensity);
            break;
        case Aspect_Foreground:
            if (s.foreground && h.background) {
                lumo::LumoRectangle rect(s.foreground->x, s.foreground->y, s.foreground->width, s.foreground->height);
                h.background->setForegroundPosition(&rect);
            }
            break;
        case Aspect_Mosaic:
            if (s.mosaic && h.mosaic) {
                h.mosaic->setMosaicType(toMosaicType(s.mosaic->type));
                h.mosaic->setIntensity(s.mosaic->intensity);
            }
            break;
        case Aspect_Key: {
            // Null when there is no separating filter or it is not a chroma key one; the key
            // parameters are then skipped.
            auto* key = dynamic_cast<lumo::IChromaKeyFilterRef*>(h.separating.get());
            if (s.key && key) {
                key->setBorderSize(s.key->border_size);
                key->setKeyColor(s.key->key_color);
                key->setOpacity(s.key->opacity);
                key->setSmoothness(s.key->smoothness);
                key->setSimilarity(s.key->similarity);
            }
            break;
        }
        case Aspect_Count: break;
    }
}
