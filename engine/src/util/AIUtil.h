// Helpers between the service settings and the users of models: the inner render size, the model
// settings of a filter turned into loadable records (plain files or a ".bundle" archive with its
// own "config.json"), searches of the service settings, and rectangle border points.
#pragma once

#include <functional>
#include <string>

#include "core/LumoServiceSettings.h"
#include "filters/FilterType.h"

namespace lumo {

class LumoContext;
class ZipUtil;

// Engine type codes of a model setting.
enum AIEngineType : int {
    AIEngineType_Other = 1,
    AIEngineType_MNN = 2,  // the only one an engine is made for
};

// Backend codes of a model setting and of an engine setting's backend list.
enum AIBackend : int {
    AIBackend_CPU = 1,
    AIBackend_OpenGL = 2,
    AIBackend_Vulkan = 3,
    AIBackend_OpenCL = 4,
    AIBackend_Metal = 5,
};

// A model setting as the model loaders take it: for a model inside a bundle the model path is the
// entry's name and `bundle` the open archive, valid only during loadAISettings' callback.
class AISetting : public ModelSetting {
public:
    AISetting() = default;
    explicit AISetting(const ModelSetting& setting) : ModelSetting(setting) {}

    bool inBundle = false;
    ZipUtil* bundle = nullptr;
};

// Picks the engine's inner render size: the first candidate up to `level` that holds the frame
// (else candidate `level`), shrunk to the frame's aspect and turned to its orientation.
void chooseRenderSize(const int candidates[5][2], int level, int width, int height, int* outWidth, int* outHeight);

using AISettingsCallback = std::function<bool(AISetting* settings, int count)>;

// Hands the callback `count` loadable settings made from `settings` and returns its result. When
// the first model path ends in ".bundle" the archive is opened with the bundle password, its
// "config.json" decides engine, backend and the model entries (no more than `count`, fewer when
// the bundle lists fewer), and the archive stays open until the callback returns; false without
// calling the callback when the bundle cannot be opened or its configuration read. No settings
// (null or a count below 1) give the callback an empty list. `context` is not used.
bool loadAISettings(LumoContext* context, const ModelSetting* settings, int count, const AISettingsCallback& callback);

// The password of model bundles, put together from its pieces on each call. Bundles are packed
// with the build setting LUMO_BUNDLE_PASSWORD. Never log it.
std::string buildBundlePassword();

// The first filter model settings of `type`, null when none (or no settings).
const FilterModelSettings* findFilterSettings(const LumoServiceSettings* settings, FilterType type);

// The first engine setting of `engineType`, null when none (or no settings).
const EngineSetting* findEngineSetting(const LumoServiceSettings* settings, int engineType);

// Whether the engine setting lists `backend`; false for a null setting.
bool containsBackend(const EngineSetting* setting, int backend);

// Writes 16 floats: (x0, y0), (x1, y1), (xm, y0), (x1, y0), (x0, ym), (x0, y1), (xm, y1), (x1, ym)
// with xm, ym the midpoints.
void makeRectPoints(float* out, float x0, float y0, float x1, float y1);

}  // namespace lumo
