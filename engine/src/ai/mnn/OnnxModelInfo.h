// Declared tensors of an ONNX model, read straight from the model's protobuf bytes.
// OpenCV's DNN module runs the models but tells nothing of the shapes and element types a model
// declares for its inputs and outputs; the inference wrapper needs both to size its host
// tensors and to refuse element types it cannot hand over. This reader walks only the fields
// on the way to them (model.graph -> input, output, initializer) and skips everything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

// Element type codes as ONNX numbers them (TensorProto.DataType); the ones the engine meets.
enum OnnxElemType : int {
    OnnxElemType_Undefined = 0,
    OnnxElemType_Float = 1,
    OnnxElemType_Uint8 = 2,
    OnnxElemType_Int8 = 3,
    OnnxElemType_Int32 = 6,
    OnnxElemType_Int64 = 7,
    OnnxElemType_Float16 = 10,
    OnnxElemType_Double = 11,
};

// A dimension whose size the model does not fix: symbolic (a dim_param) or left out.
constexpr int64_t kOnnxUnknownDim = -1;

struct OnnxTensorDecl {
    std::string name;
    int elemType = OnnxElemType_Undefined;  // 0 when the declaration carries no tensor type
    bool hasShape = false;                  // false: rank unknown, dims empty
    std::vector<int64_t> dims;              // kOnnxUnknownDim where not fixed
};

struct OnnxModelInfo {
    std::vector<OnnxTensorDecl> inputs;        // graph inputs in declared order (initializers included)
    std::vector<OnnxTensorDecl> outputs;       // graph outputs in declared order
    std::vector<OnnxTensorDecl> initializers;  // weights: name, element type and dims

    // The inputs a caller has to feed: graph inputs that no initializer supplies (older
    // exporters list every weight as a graph input too).
    std::vector<OnnxTensorDecl> dataInputs() const;

    const OnnxTensorDecl* findInput(const std::string& name) const;
    const OnnxTensorDecl* findOutput(const std::string& name) const;
};

// Reads the graph declarations from the bytes of an .onnx file. Returns false, with `error`
// set when given, for bytes that are not a well-formed model with a graph: truncated or
// corrupt input never reads past `size` and never allocates more than the bytes could hold.
bool readOnnxModelInfo(const uint8_t* data, size_t size, OnnxModelInfo* out, std::string* error = nullptr);

// Same, for a file on disk.
bool readOnnxModelInfoFile(const std::string& path, OnnxModelInfo* out, std::string* error = nullptr);

}  // namespace lumo
