// The engine of every model: an ONNX model run on the CPU through OpenCV's DNN module.
//
// OpenCV reports neither the shapes nor the element types a model declares, so they are read
// from the model itself (OnnxModelInfo); output shapes are learnt from one warm-up run when the
// session is made. Host tensors are always N,H,W,C: a 4-D tensor the model keeps channels-first
// (its second dimension a channel count of 1 to 4 and its last one larger, as the face mesh
// input [1,3,192,192]) is transposed on every copy.
//
// The inference thread count is process-wide in OpenCV (cv::setNumThreads), not per network.
// Each run applies its engine's count right before the forward pass; engines with the same count
// run side by side, and a change of count waits until no other engine is running.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/mnn/AIEngine.h"

namespace lumo {

class MNNInterpreter : public AIEngine {
public:
    MNNInterpreter();
    ~MNNInterpreter() override;
    MNNInterpreter(const MNNInterpreter&) = delete;
    MNNInterpreter& operator=(const MNNInterpreter&) = delete;

    // Loads the model (a file, or an entry of the setting's open bundle) and makes the session.
    // Failures are reported through the context: 13 when the model cannot be loaded, 14 when no
    // session can be made of it.
    bool init(LumoContext* context, AISetting* setting) override;
    bool run() override;
    // -1 for a name the model does not have and for element types other than float and uint8
    // (logged with the model's ONNX element type number, 6 for int32).
    int getTensorByName(bool isOutput, const char* name, TensorInfo* out) override;
    // Inputs only; false for a record this engine did not fill or one already released.
    bool copyFromHost(TensorInfo* tensor) override;
    bool copyToHost(TensorInfo* tensor) override;
    void releaseTensor(TensorInfo* tensor) override;

    bool runImpl();

    struct Interpreter;
    struct Session;

private:
    bool ownsTensor(const TensorInfo* tensor) const;

    std::shared_ptr<Interpreter> mInterpreter;
    std::unique_ptr<Session> mSession;
};

// Keeps the first GPU shader library path given in the process; every later call prints
// "metallibPath aready have value." on standard output. Safe to call from any thread; a null
// path is ignored.
void setMetallibPath(const char* path);
// The kept path, "" while none is kept.
std::string getMetallibPath();

}  // namespace lumo
