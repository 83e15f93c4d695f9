#include "ai/mnn/OnnxModelInfo.h"

#include <cstdio>
#include <utility>

namespace lumo {

namespace {

// Field numbers of onnx.proto used on the way to the declarations.
constexpr uint32_t kModelGraph = 7;
constexpr uint32_t kGraphInitializer = 5;
constexpr uint32_t kGraphInput = 11;
constexpr uint32_t kGraphOutput = 12;
constexpr uint32_t kGraphSparseInitializer = 15;
constexpr uint32_t kValueInfoName = 1;
constexpr uint32_t kValueInfoType = 2;
constexpr uint32_t kTypeTensor = 1;
constexpr uint32_t kTypeSparseTensor = 8;  // same layout as a dense tensor type
constexpr uint32_t kTensorTypeElemType = 1;
constexpr uint32_t kTensorTypeShape = 2;
constexpr uint32_t kShapeDim = 1;
constexpr uint32_t kDimValue = 1;
constexpr uint32_t kDimParam = 2;
constexpr uint32_t kTensorDims = 1;
constexpr uint32_t kTensorDataType = 2;
constexpr uint32_t kTensorName = 8;
constexpr uint32_t kSparseValues = 1;
constexpr uint32_t kSparseDims = 3;

enum WireType : uint32_t { Wire_Varint = 0, Wire_Fixed64 = 1, Wire_Bytes = 2, Wire_Fixed32 = 5 };

// A bounded view over one protobuf message. Every read checks the bytes left, and a
// length-delimited field is only ever handed out as a sub-view of the bytes already in hand,
// so a bogus length fails instead of reading on or sizing an allocation.
class Reader {
public:
    Reader(const uint8_t* begin, const uint8_t* end, const uint8_t* base, std::string* error)
        : pos_(begin), end_(end), base_(base), error_(error) {}

    bool atEnd() const { return pos_ == end_; }

    // Next field's number and wire type; false at a malformed key.
    bool next(uint32_t* field, uint32_t* wire) {
        uint64_t key = 0;
        if (!varint(&key)) return false;
        *field = static_cast<uint32_t>(key >> 3);
        *wire = static_cast<uint32_t>(key & 7);
        if (*field == 0 || (key >> 3) > 0x1FFFFFFFu) return fail("bad field number");
        return true;
    }

    bool varint(uint64_t* value) {
        uint64_t result = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ == end_) return fail("truncated varint");
            uint8_t byte = *pos_++;
            // the tenth byte may only carry the top bit of a 64-bit value
            if (shift == 63 && byte > 1) return fail("varint too long");
            result |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                *value = result;
                return true;
            }
        }
        return fail("varint too long");
    }

    bool bytes(Reader* sub) {
        uint64_t length = 0;
        if (!varint(&length)) return false;
        if (length > static_cast<uint64_t>(end_ - pos_)) return fail("length past the end of the data");
        *sub = Reader(pos_, pos_ + length, base_, error_);
        pos_ += length;
        return true;
    }

    bool string(std::string* out) {
        Reader sub(nullptr, nullptr, base_, error_);
        if (!bytes(&sub)) return false;
        out->assign(reinterpret_cast<const char*>(sub.pos_), static_cast<size_t>(sub.end_ - sub.pos_));
        return true;
    }

    bool skip(uint32_t wire) {
        uint64_t ignored = 0;
        Reader sub(nullptr, nullptr, base_, error_);
        switch (wire) {
            case Wire_Varint: return varint(&ignored);
            case Wire_Fixed64: return advance(8);
            case Wire_Bytes: return bytes(&sub);
            case Wire_Fixed32: return advance(4);
            default: return fail("unsupported wire type");  // groups never occur in ONNX
        }
    }

    bool expect(uint32_t wire, uint32_t wanted) { return wire == wanted || fail("unexpected wire type"); }

    bool fail(const char* what) {
        if (error_ && error_->empty()) {
            char buffer[128];
            std::snprintf(buffer, sizeof(buffer), "onnx: %s at byte %zu", what, static_cast<size_t>(pos_ - base_));
            *error_ = buffer;
        }
        return false;
    }

private:
    bool advance(size_t count) {
        if (count > static_cast<size_t>(end_ - pos_)) return fail("truncated fixed-size field");
        pos_ += count;
        return true;
    }

    const uint8_t* pos_;
    const uint8_t* end_;
    const uint8_t* base_;
    std::string* error_;
};

bool readDim(Reader r, std::vector<int64_t>* dims) {
    int64_t dim = kOnnxUnknownDim;
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kDimValue) {
            uint64_t value = 0;
            if (!r.expect(wire, Wire_Varint) || !r.varint(&value)) return false;
            int64_t signedValue = static_cast<int64_t>(value);
            dim = signedValue >= 0 ? signedValue : kOnnxUnknownDim;
        } else if (field == kDimParam) {
            std::string symbol;
            if (!r.expect(wire, Wire_Bytes) || !r.string(&symbol)) return false;
            dim = kOnnxUnknownDim;  // dim_value and dim_param are one oneof: the last one wins
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    dims->push_back(dim);
    return true;
}

bool readShape(Reader r, OnnxTensorDecl* decl) {
    decl->hasShape = true;
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kShapeDim) {
            Reader sub(nullptr, nullptr, nullptr, nullptr);
            if (!r.expect(wire, Wire_Bytes) || !r.bytes(&sub) || !readDim(sub, &decl->dims)) return false;
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    return true;
}

bool readTensorType(Reader r, OnnxTensorDecl* decl) {
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kTensorTypeElemType) {
            uint64_t value = 0;
            if (!r.expect(wire, Wire_Varint) || !r.varint(&value)) return false;
            decl->elemType = static_cast<int32_t>(value);
        } else if (field == kTensorTypeShape) {
            Reader sub(nullptr, nullptr, nullptr, nullptr);
            if (!r.expect(wire, Wire_Bytes) || !r.bytes(&sub) || !readShape(sub, decl)) return false;
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    return true;
}

bool readType(Reader r, OnnxTensorDecl* decl) {
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kTypeTensor || field == kTypeSparseTensor) {
            Reader sub(nullptr, nullptr, nullptr, nullptr);
            if (!r.expect(wire, Wire_Bytes) || !r.bytes(&sub) || !readTensorType(sub, decl)) return false;
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    return true;
}

bool readValueInfo(Reader r, std::vector<OnnxTensorDecl>* list) {
    OnnxTensorDecl decl;
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kValueInfoName) {
            if (!r.expect(wire, Wire_Bytes) || !r.string(&decl.name)) return false;
        } else if (field == kValueInfoType) {
            Reader sub(nullptr, nullptr, nullptr, nullptr);
            if (!r.expect(wire, Wire_Bytes) || !r.bytes(&sub) || !readType(sub, &decl)) return false;
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    list->push_back(std::move(decl));
    return true;
}

// Repeated int64: written packed (one length-delimited run) or one varint per element.
bool readInt64s(Reader& r, uint32_t wire, std::vector<int64_t>* values) {
    uint64_t value = 0;
    if (wire == Wire_Varint) {
        if (!r.varint(&value)) return false;
        values->push_back(static_cast<int64_t>(value));
        return true;
    }
    Reader packed(nullptr, nullptr, nullptr, nullptr);
    if (!r.expect(wire, Wire_Bytes) || !r.bytes(&packed)) return false;
    while (!packed.atEnd()) {
        if (!packed.varint(&value)) return false;
        values->push_back(static_cast<int64_t>(value));
    }
    return true;
}

// TensorProto: name, data type and dims; the weights themselves are skipped.
bool readTensor(Reader r, OnnxTensorDecl* decl) {
    decl->hasShape = true;
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kTensorDims) {
            if (!readInt64s(r, wire, &decl->dims)) return false;
        } else if (field == kTensorDataType) {
            uint64_t value = 0;
            if (!r.expect(wire, Wire_Varint) || !r.varint(&value)) return false;
            decl->elemType = static_cast<int32_t>(value);
        } else if (field == kTensorName) {
            if (!r.expect(wire, Wire_Bytes) || !r.string(&decl->name)) return false;
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    return true;
}

// SparseTensorProto: the name and element type live in its values tensor, the dense shape
// beside it.
bool readSparseTensor(Reader r, OnnxTensorDecl* decl) {
    std::vector<int64_t> denseDims;
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kSparseValues) {
            Reader sub(nullptr, nullptr, nullptr, nullptr);
            if (!r.expect(wire, Wire_Bytes) || !r.bytes(&sub) || !readTensor(sub, decl)) return false;
        } else if (field == kSparseDims) {
            if (!readInt64s(r, wire, &denseDims)) return false;
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    decl->dims = std::move(denseDims);
    decl->hasShape = true;
    return true;
}

bool readGraph(Reader r, OnnxModelInfo* info) {
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        Reader sub(nullptr, nullptr, nullptr, nullptr);
        bool known = field == kGraphInput || field == kGraphOutput || field == kGraphInitializer ||
                     field == kGraphSparseInitializer;
        if (!known) {
            if (!r.skip(wire)) return false;
            continue;
        }
        if (!r.expect(wire, Wire_Bytes) || !r.bytes(&sub)) return false;
        bool ok = true;
        if (field == kGraphInput) {
            ok = readValueInfo(sub, &info->inputs);
        } else if (field == kGraphOutput) {
            ok = readValueInfo(sub, &info->outputs);
        } else {
            OnnxTensorDecl decl;
            ok = field == kGraphInitializer ? readTensor(sub, &decl) : readSparseTensor(sub, &decl);
            if (ok) info->initializers.push_back(std::move(decl));
        }
        if (!ok) return false;
    }
    return true;
}

void setError(std::string* error, const char* what) {
    if (error && error->empty()) *error = what;
}

}  // namespace

std::vector<OnnxTensorDecl> OnnxModelInfo::dataInputs() const {
    std::vector<OnnxTensorDecl> result;
    for (const OnnxTensorDecl& input : inputs) {
        bool supplied = false;
        for (const OnnxTensorDecl& init : initializers) {
            if (init.name == input.name) {
                supplied = true;
                break;
            }
        }
        if (!supplied) result.push_back(input);
    }
    return result;
}

const OnnxTensorDecl* OnnxModelInfo::findInput(const std::string& name) const {
    for (const OnnxTensorDecl& input : inputs)
        if (input.name == name) return &input;
    return nullptr;
}

const OnnxTensorDecl* OnnxModelInfo::findOutput(const std::string& name) const {
    for (const OnnxTensorDecl& output : outputs)
        if (output.name == name) return &output;
    return nullptr;
}

bool readOnnxModelInfo(const uint8_t* data, size_t size, OnnxModelInfo* out, std::string* error) {
    if (error) error->clear();
    if (!data || size == 0) {
        setError(error, "onnx: no model data");
        return false;
    }
    OnnxModelInfo info;
    bool sawGraph = false;
    Reader r(data, data + size, data, error);
    uint32_t field = 0, wire = 0;
    while (!r.atEnd()) {
        if (!r.next(&field, &wire)) return false;
        if (field == kModelGraph) {
            Reader sub(nullptr, nullptr, nullptr, nullptr);
            if (!r.expect(wire, Wire_Bytes) || !r.bytes(&sub) || !readGraph(sub, &info)) return false;
            sawGraph = true;
        } else if (!r.skip(wire)) {
            return false;
        }
    }
    if (!sawGraph) {
        setError(error, "onnx: the model has no graph");
        return false;
    }
    if (out) *out = std::move(info);
    return true;
}

bool readOnnxModelInfoFile(const std::string& path, OnnxModelInfo* out, std::string* error) {
    if (error) error->clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        setError(error, "onnx: cannot open the model file");
        return false;
    }
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(file) : -1;
    ok = ok && length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(length));
        ok = length == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) {
        setError(error, "onnx: cannot read the model file");
        return false;
    }
    return readOnnxModelInfo(bytes.data(), bytes.size(), out, error);
}

}  // namespace lumo
