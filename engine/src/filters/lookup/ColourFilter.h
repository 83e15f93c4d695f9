// The colour grading a sticker carries: its lookup table (an image of 8 x 8 squares of 64 x 64,
// named by the creation data, lumo::ColourInitData) applied at the intensity, 50 unless the
// sticker sets it. The table is taken once, at init; a sticker with another table makes another
// filter. Without a table the frame passes unchanged and every frame logs so.
// Reads:     the chain's frame (params.input).
// Publishes: nothing.
// Order 1000; no dependency; no handle of its own. Made by the pendant controller.
#pragma once

#include <memory>

#include "filters/Filter.h"
#include "texture/LumoTexture.h"

class LookupProgram;

class ColourFilter : public lumo::filter::Filter {
public:
    ColourFilter(const std::shared_ptr<lumo::LumoContext>& context, lumo::FilterType type);
    ~ColourFilter() override;

protected:
    void onCreate(lumo::FilterInitData* initData) override;
    void onInit(lumo::FilterInitParams* params) override;
    std::shared_ptr<lumo::LumoTexture> onRender(lumo::filter::RenderParams* params) override;
    void onDestroy() override;

private:
    // Render thread. Failures are logged and, for an empty path or an image that does not load,
    // reported (23, 24, with filter type 3000); a missing file is only logged.
    void setLookupTable(const std::string& path);
    void deleteLookupTexture();

    std::unique_ptr<LookupProgram> mProgram;
    // Loaded when its id is above 0: glGenTextures never names a texture 0.
    lumo::LumoTexture mLookupTexture;
};
