#include "ai/segment/SegMnnInterpreter.h"

#include <cstddef>

#include "ai/mnn/AIEngineCache.h"
#include "ai/mnn/ImageProcess.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "util/TimeUtil.h"

namespace lumo {

namespace {

size_t elementCount(const TensorInfo& tensor) {
    size_t count = 1;
    for (int dim : tensor.shape) count *= dim > 0 ? static_cast<size_t>(dim) : 0;
    return count;
}

bool sideFits(int side) { return side >= 1 && side <= kMaxSegmentSide; }

// Models may hand out logits a little past the ends, or NaN: the mask is a coverage, 0..1.
float clampUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

SegMnnInterpreter::SegMnnInterpreter() = default;

SegMnnInterpreter::~SegMnnInterpreter() { release(); }

void SegMnnInterpreter::release() {
    if (!engine) return;
    engine->releaseTensor(&input);
    engine->releaseTensor(&output);
}

bool SegMnnInterpreter::init(LumoContext* context, AISetting* setting) {
    release();
    engine.reset();
    std::shared_ptr<AIEngineCache> cache = context ? context->getAIEngineCache() : nullptr;
    std::shared_ptr<AIEngine> made = cache ? cache->makeEngine(context, AIEngineKey_Segment, setting) : nullptr;
    if (!made) return false;
    engine = made;
    if (engine->getTensorByName(false, nullptr, &input) != 0 || engine->getTensorByName(true, nullptr, &output) != 0 ||
        !checkTensors()) {
        release();
        engine.reset();
        return false;
    }
    ImageProcess::Config config;
    for (int c = 0; c < 3; ++c) config.normal[c] = 0.0039215689f;
    imageProcess = std::make_shared<ImageProcess>(config);
    return true;
}

bool SegMnnInterpreter::checkTensors() {
    const int inW = input.shape[2], inH = input.shape[1], inC = input.shape[3];
    if (input.dataType != TensorDataType_Float || inC != 3 || !sideFits(inW) || !sideFits(inH)) {
        LUMO_LOGE(LogTag_AI, "SegMnnInterpreter: input must be a float RGB image of 1..%d per side, got %dx%dx%d type=%d",
                  kMaxSegmentSide, inW, inH, inC, input.dataType);
        return false;
    }
    const int outW = output.shape[2], outH = output.shape[1], outC = output.shape[3];
    if (output.dataType != TensorDataType_Float || (outC != 1 && outC != 2) || !sideFits(outW) || !sideFits(outH) ||
        elementCount(output) != static_cast<size_t>(outW) * outH * outC) {
        LUMO_LOGE(LogTag_AI,
                  "SegMnnInterpreter: output must be a float mask of 1 or 2 channels and 1..%d per side, got %dx%dx%d "
                  "type=%d",
                  kMaxSegmentSide, outW, outH, outC, output.dataType);
        return false;
    }
    return true;
}

bool SegMnnInterpreter::invoke(const uint8_t* rgba, int width, int height, uint8_t** out) {
    if (!engine) return false;
    if (!rgba || width != input.shape[2] || height != input.shape[1]) return false;
    double start = currentTimeMs();
    imageProcess->convert(rgba, width, height, static_cast<float*>(input.data));
    if (!engine->copyFromHost(&input)) return false;
    LUMO_LOGI(LogTag_AI, "SegmentFilter: ==>normailize time cost=%.1f", currentTimeMs() - start);

    start = currentTimeMs();
    if (!engine->run()) return false;
    LUMO_LOGI(LogTag_AI, "SegmentFilter: ==>interpreter run time cost=%.1f", currentTimeMs() - start);

    start = currentTimeMs();
    if (!engine->copyToHost(&output)) return false;
    LUMO_LOGI(LogTag_AI, "SegmentFilter: ==>copyToHostTensor time cost=%.1f", currentTimeMs() - start);

    if (!out || !*out) return false;
    start = currentTimeMs();
    const float* values = static_cast<const float*>(output.data);
    float* mask = reinterpret_cast<float*>(*out);
    const size_t count = elementCount(output);
    for (size_t i = 0; i < count; ++i) mask[i] = clampUnit(values[i]);
    LUMO_LOGI(LogTag_AI, "SegmentFilter: ==>copy to output time cost=%.1f", currentTimeMs() - start);
    return true;
}

void SegMnnInterpreter::getOutputSize(int* width, int* height, int* channels) {
    if (!output.data) return;
    // Host copies are N,H,W,C whatever layout the model keeps.
    if (width) *width = output.shape[2];
    if (height) *height = output.shape[1];
    if (channels) *channels = output.shape[3];
}

void SegMnnInterpreter::getInputSize(int* width, int* height, int* channels) {
    if (!input.data) return;
    if (width) *width = input.shape[2];
    if (height) *height = input.shape[1];
    if (channels) *channels = input.shape[3];
}

}  // namespace lumo
