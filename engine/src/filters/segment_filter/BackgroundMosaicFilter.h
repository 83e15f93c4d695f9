// Turns the background into a mosaic of squares, triangles, circles or hexagons and keeps the
// person as she is: the whole frame is smoothed, drawn as cells, and the frame is blended over
// it by its alpha.
// Reads:     the frame's alpha (the person), written by the segmentation composite (order 1001)
//            or the chroma key (order 1000); the face landmarks (10001) for hiding the person
//            when no face is found.
// Publishes: nothing.
// Order 1010. The intensity (default 50) sets the cell size: 10 + intensity x 0.9 pixels of the
// inner size (a hexagon's side is two thirds of that); the mosaic type sets the shape.
#pragma once

#include <memory>

#include "filters/segment_filter/BackgroundBaseFilter.h"

class BoxFilterProgram;
class MosaicProgram;

namespace lumo {

enum MosaicType : int {
    MosaicType_Triangle = 0,
    MosaicType_Square = 1,
    MosaicType_Circle = 2,
    MosaicType_Hexagon = 3,
};

class IBackgroundMosaicFilterRef : public IFilterRef {
public:
    // A type outside 0..3 keeps the current shape.
    virtual void setMosaicType(MosaicType type) = 0;
};

namespace filter {

class BackgroundMosaicFilter : public BackgroundBaseFilter {
public:
    class FilterRefImpl : public FilterRefImplBase<IBackgroundMosaicFilterRef, BackgroundMosaicFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setMosaicType(MosaicType type) override;
    };

    BackgroundMosaicFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~BackgroundMosaicFilter() override;

    int getOrder() override { return 1010; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // Render thread. A new type of 0..3 makes its program at once; any type is stored.
    void setMosaicType(int type);
    int getMosaicType() const { return mosaicType; }
    // The cell size of the last frame drawn, 0 before the first.
    float getMosaicSize() const;

protected:
    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<MosaicProgram> mosaicProgram;
    std::unique_ptr<BoxFilterProgram> smoothingProgram;
    int mosaicType = MosaicType_Square;
};

}  // namespace filter
}  // namespace lumo
