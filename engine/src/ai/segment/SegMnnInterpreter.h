// The segmentation model run through the context's cached engine (key 4): the RGBA input scaled to
// RGB 0..1, one run, the output copied out in N,H,W,C order with every value clamped to 0..1.
//
// init refuses a model the filter cannot feed or upload: an input that is not a float image of
// three channels, or an output that is not float with one or two channels, and sizes outside
// 1..kMaxSegmentSide.
#pragma once

#include <memory>

#include "ai/mnn/AIEngine.h"
#include "ai/segment/SegmentEngine.h"

namespace lumo {

class ImageProcess;

// The largest input or output side the filter draws or uploads: a texture side every GL ES 3
// device supports.
constexpr int kMaxSegmentSide = 2048;

class SegMnnInterpreter : public SegmentEngine {
public:
    SegMnnInterpreter();
    ~SegMnnInterpreter() override;
    SegMnnInterpreter(const SegMnnInterpreter&) = delete;
    SegMnnInterpreter& operator=(const SegMnnInterpreter&) = delete;

    bool init(LumoContext* context, AISetting* setting) override;
    bool invoke(const uint8_t* rgba, int width, int height, uint8_t** out) override;
    void getOutputSize(int* width, int* height, int* channels) override;
    void getInputSize(int* width, int* height, int* channels) override;

private:
    bool checkTensors();
    void release();

    std::shared_ptr<AIEngine> engine;
    std::shared_ptr<ImageProcess> imageProcess;
    TensorInfo input;
    TensorInfo output;
};

}  // namespace lumo
