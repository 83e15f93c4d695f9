// Puts a new background behind the person: an image file, an RGBA buffer or a texture, fitted to
// the frame by the clip type, with the frame blended over it by its alpha.
// Reads:     the frame's alpha (the person), written by the segmentation composite (order 1001)
//            or the chroma key (order 1000); the face landmarks (10001) for hiding the person
//            when no face is found; the landmark coordinates (10003), moved with the person when a
//            foreground rectangle is set.
// Publishes: the foreground rectangle (10006) while one is set.
// Order 1010. Without a background the frame passes unchanged.
//
// Every background is a texture the filter made and owns: a texture handed in is copied, never
// taken over, so the caller keeps (and deletes) its own.
#pragma once

#include <memory>

#include "filters/segment_filter/BackgroundBaseFilter.h"

namespace lumo {

class ImageBuffer;

// How a new background is fitted to the frame.
enum BackgroundClipType : int {
    BackgroundClipType_Stretch = 0,     // over the whole frame, whatever its aspect
    BackgroundClipType_CenterFill = 1,  // cropped centrally to the frame's aspect, filling it
    BackgroundClipType_CenterZoom = 2,  // scaled to fit inside, centred, the rest opaque black
};

class IBackgroundFilterRef : public IFilterRef {
public:
    // The caller's texture is copied during the call and stays the caller's; a name that is no
    // texture (any more) is refused, the background staying as it was.
    virtual void setBackgroundTexture(LumoTexture* texture) = 0;
    // RGBA only; any other format is refused with error 22.
    virtual void setBackgroundImage(ImageBuffer* image) = 0;
    virtual void setBackgroundPath(const char* path) = 0;
    // Fits the backgrounds set after it; the current one keeps its fit.
    virtual void setBackgroundClipType(BackgroundClipType type) = 0;
    // Where the person is drawn, in the render size's pixels.
    virtual void setForegroundPosition(LumoRectangle* rect) = 0;
};

namespace filter {

class BackgroundFilter : public BackgroundBaseFilter {
public:
    class FilterRefImpl : public FilterRefImplBase<IBackgroundFilterRef, BackgroundFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setBackgroundTexture(LumoTexture* texture) override;
        void setBackgroundImage(ImageBuffer* image) override;
        void setBackgroundPath(const char* path) override;
        void setBackgroundClipType(BackgroundClipType type) override;
        void setForegroundPosition(LumoRectangle* rect) override;
    };

    BackgroundFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~BackgroundFilter() override;

    void setEnable(bool enable) override;
    int getOrder() override { return 1010; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // Render thread.
    void setBackgroundPath(const char* path);
    void setBackgroundTexture(LumoTexture* texture);
    void setBackgroundImage(ImageBuffer* image);
    void setBackgroundClipType(BackgroundClipType type) { clipType = type; }
    void setForegroundPosition(LumoRectangle* rect);

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    // Fits `texture`, which this filter made and now gives up, by the clip type.
    void setBackground(LumoTexture* texture);
    void releaseBackground();
    void moveLandmarkCoordinates(int64_t seq);

    int clipType = BackgroundClipType_CenterFill;
    int backgroundTexture = 0;  // owned; 0 = none
    std::shared_ptr<LumoRectangle> foregroundRect;  // inner-size pixels
    int64_t movedCoordinatesSeq = -1;  // the frame whose landmark coordinates were last moved
};

}  // namespace filter
}  // namespace lumo
