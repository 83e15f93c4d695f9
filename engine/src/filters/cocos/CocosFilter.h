// Puts a scripted sticker into the chain: the sticker's Lua application runs on the game engine
// through a MobileLuaRenderer, and the engine's picture becomes this filter's output.
// Reads:     the face landmarks (data key 10001) when the sticker lists the face mesh before this
//            entry; the person mask (10005) of this frame when it lists segmentation before it.
// Publishes: nothing. To the script: the texture parameters "media" (this frame's input: the
//            game engine reads the input wherever a script shows "media", no copy is made) and,
//            with segmentation, "segment" (the input with the mask as alpha),
//            and the face event every frame once a landmark result exists (zero faces included),
//            handed over with the frame.
// Order 2000; more than one may exist (only one runs per process, see MobileLuaRenderer.h).
// Created by the pendant controller with lumo::CocosInitData; without it the filter does nothing
// and passes frames through. The first two frames after start are the input, unchanged.
#pragma once

#include <memory>
#include <string>

#include "filters/Filter.h"

class ImageMixinProgram;

namespace lumo {

class CocosRenderer;
class ILumoEngineHolder;

class CocosFilter : public filter::Filter {
public:
    CocosFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~CocosFilter() override;

    int getOrder() override { return 2000; }
    bool isAllowMultiInstance() override { return true; }

protected:
    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(filter::RenderParams* params) override;
    void onDestroy() override;

private:
    void sendFaces();
    void updateSegment(const filter::RenderParams& params);
    // A pooled texture of the full inner size, cleared to transparent white, handed to the holder
    // under `name`.
    std::shared_ptr<LumoTexture> shareTexture(const std::string& name);

    std::shared_ptr<CocosRenderer> mRenderer;
    std::string mPendantPath;
    bool mHasFaceMesh = false;
    bool mHasSegment = false;
    std::shared_ptr<LumoTexture> mSegmentTexture;
    std::shared_ptr<LumoTexture> mMediaTexture;
    std::unique_ptr<ImageMixinProgram> mMixProgram;
    std::shared_ptr<ILumoEngineHolder> mHolder;
};

}  // namespace lumo
