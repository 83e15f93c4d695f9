// Adaptive skin mask of the frame at quarter size: the first face's mesh drawn as a mask (1.0 on
// facial skin, 0.2 on lips and eyebrows, 1/255 on the eye and mouth openings), the rest of the
// frame classified by the face's own skin colour, then a 3x3 box blur. Every fifth frame with a face,
// the frame is read back at quarter size to update the colour statistics.
// Reads:     face landmarks (data key 10001), first face scoring at least 5.
// Publishes: the skin mask (10000), a quarter-size texture, stamped with the frame.
// Order 1000; depends on the face mesh filter (2086), which it switches on when found off. It
// leaves the picture as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "filters/Filter.h"
#include "filters/base_beauty/SkinColorCollector.h"

class BoxFilterProgram;
class ColorCollectSkinDetectionProgram;
class MaskProgram;

namespace lumo {
namespace filter {

class ColorCollectSkinDetectFilter : public Filter {
public:
    ColorCollectSkinDetectFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~ColorCollectSkinDetectFilter() override;
    FilterType getDependentFilterType() override { return FilterType_FaceMesh; }

    // The collector, for tests: its statistics are those of the latest collections.
    const SkinColorCollector& getCollector() const { return collector; }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    uint8_t* readPixelToBuffer(int width, int height);
    std::shared_ptr<FaceLandmark> firstFace();
    void collect(const LumoTexture& input, const std::shared_ptr<FaceLandmark>& face);
    void drawFaceMask(const LumoTexture& mask, const FaceLandmark* face);

    SkinColorCollector collector;
    std::unique_ptr<ColorCollectSkinDetectionProgram> colorCollectProgram;
    std::unique_ptr<BoxFilterProgram> boxProgram;
    std::unique_ptr<MaskProgram> maskProgram;
    std::vector<uint8_t> pixelBuffer;
    std::vector<uint32_t> faceIndices;
    std::vector<uint32_t> lipBrowIndices;  // lips without the mouth opening, then both eyebrows
    std::vector<uint32_t> openingIndices;  // the eye openings, then the mouth opening
    float faceVertices[kFaceMeshPointCount][2] = {};
};

}  // namespace filter
}  // namespace lumo
