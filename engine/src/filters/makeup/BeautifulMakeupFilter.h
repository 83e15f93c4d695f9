// Puts makeup packages onto the first face. Every frame the held items are drawn into layers
// in the space of the normal face ("res/normal_face.png" of the common resources, measured once
// with the face mesh models at init): the lip layer (mode 3 items, made while a "lip" item is
// held) and one blend layer per "blend" value of the mode 1 and 2 items. The face film program
// then carries each layer triangle by triangle onto the live face and combines it with the
// picture by the layer's blend mode: the lip layer inside a soft mask of the lips first, then
// the blend layers in ascending blend value. The face film program draws at full strength, so
// the result goes over the frame at the filter's intensity (faded in while the face scores 10
// to 15). A part's intensity is the alpha of its item in its layer. Every pass is drawn only
// where it can change something (the layers around the normal face, the rest around the live
// face and the lips) over a copy of the frame, so the cost follows the face, not the frame.
// Reads:     face landmarks (data key 10001): face 0 while it scores above 10; the lip mask from
//            the first face scoring at least 5.
// Publishes: nothing.
// Order 1000; depends on the face mesh filter (2086), which the manager creates with it. Without
// items, a measured normal face or a face, the frame passes unchanged.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/face/model/FaceTypes.h"
#include "filters/Filter.h"
#include "filters/makeup/MakeupPackage.h"
#include "texture/GLTexturePool.h"

class FaceFilmProgram;
class GaussianBlurProgram;
class MaskFeatherProgram;
class MaskProgram;
class MaskRegion;
class MaskTextureProgram;
class TextureMeshProgram;

namespace lumo {

class IBeautifulMakeupFilterRef : public IFilterRef {
public:
    // Each posted to the render thread; the call returns once it has run there.
    virtual void setMakeup(MakeupWrapperType type, const char* packagePath) = 0;
    virtual void removeMakeup(MakeupWrapperType type) = 0;
    virtual void setEffectIntensity(MakeupWrapperType type, int value) = 0;
    // On the caller's thread; 50 once the filter or the engine is gone.
    virtual int getEffectIntensity(MakeupWrapperType type) = 0;
};

namespace filter {

class BeautifulMakeupFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<IBeautifulMakeupFilterRef, BeautifulMakeupFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setMakeup(MakeupWrapperType type, const char* packagePath) override;
        void removeMakeup(MakeupWrapperType type) override;
        void setEffectIntensity(MakeupWrapperType type, int value) override;
        int getEffectIntensity(MakeupWrapperType type) override;
    };

    BeautifulMakeupFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~BeautifulMakeupFilter() override;

    FilterType getDependentFilterType() override { return FilterType_FaceMesh; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // On the render thread, after init. Loads every usable item of the package; parts it does
    // not hold keep their items.
    virtual void setMakeup(const char* packagePath);
    // Types 0-5 load only the group's items (its other parts keep theirs); 6 removes every
    // item first, then loads the whole package. Other types are ignored.
    virtual void setMakeup(MakeupWrapperType type, const char* packagePath);
    // Drops the group's items and their images; 6 drops all.
    virtual void removeMakeup(MakeupWrapperType type);
    // Every part of the group, clamped to 0..100.
    virtual void setEffectIntensity(MakeupWrapperType type, int value);
    // Any thread: the intensity of the group's first part in name order (6 answers for
    // "cheek"); -1 for a type outside 0-6.
    virtual int getEffectIntensity(MakeupWrapperType type);

    // The item held for `part`, or null; on the render thread.
    const MakeupItem* heldItem(int part) const;

    // The lip mask's feather in mask texels for a mouth `mouthWidth` mask texels wide (between
    // its corners): a sixteenth of it, from 1 to 20. The lower lip is about an eighth as thick as
    // the mouth is wide, so the ramp ends in its middle on a face of any size; a fixed ramp of
    // 20 texels would leave the lips of all but close-up faces nearly bare.
    static float lipFeatherRadius(float mouthWidth);

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    // The layer the items are drawn into, in normal-face space (a pooled texture).
    struct Layer {
        int blend = 0;
        std::shared_ptr<LumoTexture> texture;
    };

    void initNormalFace();
    // An RGBA texture of the image file, or null with a warning when it is missing or no image.
    std::shared_ptr<LumoTexture> file2Texture(const std::string& path);
    void countSrcKeyPoints(const LumoTexture& normalFace);
    void loadItems(const char* packagePath, const MakeupGroup* group);
    bool drawsItem(const MakeupItem& item) const;
    // A pooled texture cleared to white with `alpha` over `region` (what later passes read).
    std::shared_ptr<LumoTexture> clearedTexture(TextureSizeClass sizeClass, float alpha, const MaskRegion& region);
    // The items drawn into their layers over `region`; lipLayer stays null without a drawn lip
    // layer.
    void drawLayers(Layer* lipLayer, std::map<int, Layer>* blendLayers, const MaskRegion& region);
    // A layer with `items` drawn into it, or null without a texture.
    std::shared_ptr<LumoTexture> drawLayer(const std::vector<const MakeupItem*>& items, const MaskRegion& region);
    void drawItem(const MakeupItem& item, const LumoTexture& layer, const MaskRegion& region);
    // The soft lip mask at half size and the region where it is not 0, or null without a face to
    // draw it on.
    std::shared_ptr<LumoTexture> drawLipMask(const LumoTexture& input, MaskRegion* region);
    // The frame with the lip layer put onto the face inside the lip mask, valid over `changed`,
    // which grows by the mask's region; null without a mask.
    std::shared_ptr<LumoTexture> putOnLips(const Layer& lipLayer, const LumoTexture& input, MaskRegion* changed);
    // The live face's arrays and this frame's alpha; false without a face to draw on.
    bool countDstKeyPoints(const LumoTexture& input);
    // `layer` carried onto the face over `base` into `target` with blend mode `blend`.
    void drawFaceLayer(const LumoTexture& layer, const LumoTexture& base, const LumoTexture& target, int blend);

    // Without the normal face's points (no image, no models, no face in it) nothing is drawn.
    bool mNormalFaceMeasured = false;
    int mNormalWidth = 0;
    int mNormalHeight = 0;
    float mNormalTexCoords[kFaceMeshPointCount][2] = {};
    float mNormalVertices[kFaceMeshPointCount][2] = {};
    const float* mMeshUVs = nullptr;
    float mFaceTexCoords[kFaceMeshPointCount][2] = {};
    float mFaceVertices[kFaceMeshPointCount][2] = {};
    float mVertexAlphas[kFaceMeshPointCount] = {};
    float mGlobalAlpha = 0.0f;
    std::vector<uint32_t> mFaceTriangles;
    std::vector<uint32_t> mLipTriangles;

    std::unique_ptr<TextureMeshProgram> mMeshProgram;
    std::unique_ptr<FaceFilmProgram> mFilmProgram;
    std::unique_ptr<MaskProgram> mMaskProgram;
    std::unique_ptr<MaskFeatherProgram> mFeatherProgram;
    std::unique_ptr<GaussianBlurProgram> mBlurProgram;
    std::unique_ptr<MaskTextureProgram> mMaskTextureProgram;

    // Read by callers' threads through the handle.
    std::array<std::atomic<int>, kMakeupPartCount> mIntensities;
    std::map<int, MakeupItem> mItems;
};

}  // namespace filter
}  // namespace lumo
