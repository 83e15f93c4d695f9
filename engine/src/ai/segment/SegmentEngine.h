// What the segmentation filter asks of a model engine: an RGBA image of the input's size in, the
// person mask out (output width x height x channels floats, channel 1 the person when there are
// two, else channel 0).
#pragma once

#include <cstdint>

namespace lumo {

class LumoContext;
class AISetting;

class SegmentEngine {
public:
    virtual ~SegmentEngine() = default;
    virtual bool init(LumoContext* context, AISetting* setting) = 0;
    // `rgba` holds width x height pixels; *out receives the mask floats as bytes.
    virtual bool invoke(const uint8_t* rgba, int width, int height, uint8_t** out) = 0;
    virtual void getOutputSize(int* width, int* height, int* channels) = 0;
    virtual void getInputSize(int* width, int* height, int* channels) = 0;
};

}  // namespace lumo
