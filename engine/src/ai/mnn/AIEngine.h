// The one interface every model runs through. A model processor asks its engine once for named
// input and output tensors, then per frame fills the host copy of the input, runs, and reads the
// host copies of the outputs.
#pragma once

namespace lumo {

class LumoContext;
class AISetting;
struct SessionTensor;
struct HostTensor;

// Element types of a host tensor.
enum TensorDataType : int {
    TensorDataType_Float = 1,
    TensorDataType_Uint8 = 3,
};

// Keys of the per-context engine cache.
enum AIEngineKey : int {
    AIEngineKey_FaceDetect = 1,
    AIEngineKey_FaceLandmark10 = 2,
    AIEngineKey_FaceLandmark = 3,
    AIEngineKey_Segment = 4,
};

// Filled by getTensorByName; owned by the caller, which hands it back to releaseTensor.
struct TensorInfo {
    SessionTensor* sessionTensor = nullptr;  // the engine's tensor, valid while the engine lives
    HostTensor* hostTensor = nullptr;        // owned by this record until releaseTensor
    int isOutput = 0;
    int dataType = 0;                        // TensorDataType
    void* data = nullptr;                    // float* or uint8_t* by dataType, in N,H,W,C order
    // The first four dimensions in N,H,W,C order; a tensor of lower rank has 1 in the rest, so
    // the product is the element count.
    int shape[4] = {0, 0, 0, 0};
};

class AIEngine {
public:
    virtual ~AIEngine() = default;
    virtual bool init(LumoContext* context, AISetting* setting) = 0;
    virtual bool run() = 0;
    // 0 on success, -1 when refused. A null or empty name selects the first input or output.
    virtual int getTensorByName(bool isOutput, const char* name, TensorInfo* out) = 0;
    // Host copy into the engine's tensor (the input upload).
    virtual bool copyFromHost(TensorInfo* tensor) = 0;
    // The engine's tensor into the host copy (the output download).
    virtual bool copyToHost(TensorInfo* tensor) = 0;
    // Frees the host copy and clears the record's host pointers; safe to repeat.
    virtual void releaseTensor(TensorInfo* tensor) = 0;
};

}  // namespace lumo
