// Base of the background filters (replacement, blur, mosaic): they draw a background of their
// own kind and blend the frame over it with the frame's alpha, which the segmentation composite
// (order 1001) or the chroma key (order 1000) wrote. Never created by itself.
#pragma once

#include "filters/Filter.h"

namespace lumo {
namespace filter {

class BackgroundBaseFilter : public Filter {
public:
    using Filter::Filter;

    // True when the person must not be drawn over the background in this frame: with both the
    // face mesh and the segmentation filter present and enabled, from the ninth consecutive frame
    // whose landmarks hold no face. A frame with a face, or without a landmark item, starts the
    // count again; without either filter (chroma-key use) the person is always drawn.
    bool isOnlyShowBackground();

protected:
    // Blends `frame` by its alpha into `viewport` of the bound target, which holds the
    // background. The alpha adds up as coverage, so the result stays opaque where the background
    // is.
    void drawPersonOver(LumoTexture* frame, LumoRectangle viewport);

private:
    int missingFaceCount = 0;  // render thread only
};

}  // namespace filter
}  // namespace lumo
