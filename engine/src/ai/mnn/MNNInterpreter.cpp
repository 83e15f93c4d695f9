#include "ai/mnn/MNNInterpreter.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "ai/mnn/OnnxModelInfo.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "util/AIUtil.h"
#include "util/TimeUtil.h"
#include "util/ZipUtil.h"

namespace lumo {

// A tensor of the session in the model's own layout. Inputs hold what the next run feeds; outputs
// what the last run produced.
struct SessionTensor {
    std::string name;
    bool isOutput = false;
    int elemType = OnnxElemType_Undefined;  // as the model declares it
    std::vector<int> dims;                  // model order
    bool channelsFirst = false;
    cv::Mat blob;
};

// A host copy in N,H,W,C order with its own memory.
struct HostTensor {
    int dataType = 0;
    std::vector<int> shape;
    cv::Mat values;  // one row of every element, of the host element type
};

struct MNNInterpreter::Interpreter {
    cv::dnn::Net net;
    OnnxModelInfo info;  // dropped once the session is made
};

struct MNNInterpreter::Session {
    std::vector<std::unique_ptr<SessionTensor>> inputs;
    std::vector<std::unique_ptr<SessionTensor>> outputs;
    std::vector<cv::String> outputNames;
    int threadCount = 0;
};

namespace {

constexpr int kDefaultThreadCount = 4;

// Forward types of the inference configuration, as the backend codes select them.
enum ForwardType : int {
    ForwardType_CPU = 0,
    ForwardType_Metal = 1,
    ForwardType_OpenCL = 3,
    ForwardType_Auto = 4,
    ForwardType_OpenGL = 6,
    ForwardType_Vulkan = 7,
};

int forwardTypeOf(int backend) {
    switch (backend) {
        case AIBackend_OpenGL: return ForwardType_OpenGL;
        case AIBackend_Vulkan: return ForwardType_Vulkan;
        case AIBackend_OpenCL: return ForwardType_OpenCL;
        case AIBackend_Metal: return ForwardType_Metal;
        default: return ForwardType_CPU;
    }
}

// OpenCV keeps one thread count for the whole process, and changing it while another thread is
// inside a parallel loop is not safe. Runs share this lock; changing the count takes it alone.
std::shared_mutex& threadCountMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

template <typename Run>
bool runWithThreadCount(int count, Run run) {
    {
        std::shared_lock<std::shared_mutex> shared(threadCountMutex());
        if (cv::getNumThreads() == count) return run();
    }
    std::unique_lock<std::shared_mutex> exclusive(threadCountMutex());
    if (cv::getNumThreads() != count) cv::setNumThreads(count);
    return run();
}

int cvTypeOf(int elemType) {
    switch (elemType) {
        case OnnxElemType_Uint8: return CV_8U;
        case OnnxElemType_Int8: return CV_8S;
        case OnnxElemType_Int32: return CV_32S;
        case OnnxElemType_Double: return CV_64F;
        default: return CV_32F;
    }
}

int dataTypeOf(int elemType) {
    if (elemType == OnnxElemType_Float) return TensorDataType_Float;
    if (elemType == OnnxElemType_Uint8) return TensorDataType_Uint8;
    return -1;
}

int cvTypeOfData(int dataType) { return dataType == TensorDataType_Uint8 ? CV_8U : CV_32F; }

// A 4-D tensor is channels-first when its second dimension is a channel count (1 to 4) and its
// last one is not; every other tensor is taken as the host order already.
bool isChannelsFirst(const std::vector<int>& dims) {
    return dims.size() == 4 && dims[1] >= 1 && dims[1] <= 4 && dims[3] > 4;
}

std::vector<int> hostShapeOf(const SessionTensor& tensor) {
    const std::vector<int>& d = tensor.dims;
    if (tensor.channelsFirst) return {d[0], d[2], d[3], d[1]};
    return d;
}

size_t elementCount(const std::vector<int>& dims) {
    size_t count = 1;
    for (int d : dims) count *= static_cast<size_t>(std::max(d, 0));
    return count;
}

// Between host N,H,W,C and model N,C,H,W; `dims` in model order. One channel plane at a time,
// so one side is walked contiguously: the face mesh input is copied like this every frame.
template <typename T>
void transposeChannels(const T* src, T* dst, const std::vector<int>& dims, bool toModel) {
    const size_t n = dims[0], c = dims[1], plane = static_cast<size_t>(dims[2]) * static_cast<size_t>(dims[3]);
    for (size_t b = 0; b < n; ++b) {
        const size_t batch = b * c * plane;
        for (size_t k = 0; k < c; ++k) {
            if (toModel) {
                const T* in = src + batch + k;
                T* out = dst + batch + k * plane;
                for (size_t p = 0; p < plane; ++p) out[p] = in[p * c];
            } else {
                const T* in = src + batch + k * plane;
                T* out = dst + batch + k;
                for (size_t p = 0; p < plane; ++p) out[p * c] = in[p];
            }
        }
    }
}

// Copies `src` into `dst` (both continuous, same element count and type), transposing between
// host and model order when the tensor is channels-first.
void copyElements(const cv::Mat& src, cv::Mat& dst, const SessionTensor& tensor, bool toModel) {
    if (!tensor.channelsFirst) {
        std::memcpy(dst.data, src.data, src.total() * src.elemSize());
    } else if (src.depth() == CV_8U) {
        transposeChannels(src.ptr<uint8_t>(), dst.ptr<uint8_t>(), tensor.dims, toModel);
    } else {
        transposeChannels(src.ptr<float>(), dst.ptr<float>(), tensor.dims, toModel);
    }
}

std::vector<uint8_t> readModelFile(const char* path) {
    std::vector<uint8_t> bytes;
    if (!path) return bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return bytes;
    uint8_t buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// The model's declarations and its network, or null when the bytes are not a model OpenCV reads.
std::shared_ptr<MNNInterpreter::Interpreter> createInterpreter(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0) return nullptr;
    auto interpreter = std::make_shared<MNNInterpreter::Interpreter>();
    if (!readOnnxModelInfo(bytes, size, &interpreter->info)) return nullptr;
    try {
        // Reading folds constant layers, which may use OpenCV's parallel loops.
        std::shared_lock<std::shared_mutex> shared(threadCountMutex());
        interpreter->net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes), size);
    } catch (...) {
        return nullptr;
    }
    if (interpreter->net.empty()) return nullptr;
    return interpreter;
}

int errorCodeOf(const cv::Exception& e) { return e.code != 0 ? e.code : -1; }

// One forward pass: feeds every input, keeps every output. 0 or the failure's code.
int forward(MNNInterpreter::Interpreter& interpreter, MNNInterpreter::Session& session) {
    try {
        for (const auto& input : session.inputs) interpreter.net.setInput(input->blob, input->name);
        std::vector<cv::Mat> results;
        interpreter.net.forward(results, session.outputNames);
        if (results.size() != session.outputs.size()) return -1;
        for (size_t i = 0; i < results.size(); ++i) session.outputs[i]->blob = results[i];
        return 0;
    } catch (const cv::Exception& e) {
        return errorCodeOf(e);
    } catch (...) {
        return -1;
    }
}

int forwardWithThreads(MNNInterpreter::Interpreter& interpreter, MNNInterpreter::Session& session) {
    int code = 0;
    runWithThreadCount(session.threadCount, [&] {
        code = forward(interpreter, session);
        return code == 0;
    });
    return code;
}

// Input tensors from the declarations, zero-filled, then a warm-up run for the output shapes.
// Null when the model cannot run.
std::unique_ptr<MNNInterpreter::Session> createSession(MNNInterpreter::Interpreter& interpreter, int threadCount) {
    auto session = std::make_unique<MNNInterpreter::Session>();
    session->threadCount = threadCount;
    const OnnxModelInfo& info = interpreter.info;
    for (const OnnxTensorDecl& decl : info.dataInputs()) {
        if (!decl.hasShape) return nullptr;
        auto tensor = std::make_unique<SessionTensor>();
        tensor->name = decl.name;
        tensor->elemType = decl.elemType;
        // A dimension the model leaves open (a batch, usually) is fed as 1.
        for (int64_t d : decl.dims) tensor->dims.push_back(d > 0 ? static_cast<int>(d) : 1);
        if (tensor->dims.empty()) tensor->dims.push_back(1);
        tensor->channelsFirst = isChannelsFirst(tensor->dims);
        tensor->blob.create(static_cast<int>(tensor->dims.size()), tensor->dims.data(), cvTypeOf(decl.elemType));
        tensor->blob.setTo(cv::Scalar(0));
        session->inputs.push_back(std::move(tensor));
    }
    for (const OnnxTensorDecl& decl : info.outputs) {
        auto tensor = std::make_unique<SessionTensor>();
        tensor->name = decl.name;
        tensor->isOutput = true;
        tensor->elemType = decl.elemType;
        session->outputNames.push_back(decl.name);
        session->outputs.push_back(std::move(tensor));
    }
    if (session->outputs.empty()) return nullptr;
    if (forwardWithThreads(interpreter, *session) != 0) return nullptr;

    for (const auto& output : session->outputs) {
        const cv::Mat& blob = output->blob;
        if (blob.empty()) return nullptr;
        std::vector<int> produced(blob.size.p, blob.size.p + blob.dims);
        // The declared shape tells the layout where it agrees with what the run produced.
        const OnnxTensorDecl* decl = info.findOutput(output->name);
        std::vector<int> declared;
        if (decl && decl->hasShape && !decl->dims.empty() &&
            std::all_of(decl->dims.begin(), decl->dims.end(), [](int64_t d) { return d > 0; })) {
            for (int64_t d : decl->dims) declared.push_back(static_cast<int>(d));
        }
        output->dims = (!declared.empty() && elementCount(declared) == blob.total()) ? declared : produced;
        output->channelsFirst = isChannelsFirst(output->dims);
    }
    return session;
}

}  // namespace

MNNInterpreter::MNNInterpreter() = default;

MNNInterpreter::~MNNInterpreter() {
    if (mInterpreter) {
        mSession.reset();
        mInterpreter.reset();
    }
}

bool MNNInterpreter::init(LumoContext* context, AISetting* setting) {
    const double start = currentTimeMs();
    mSession.reset();
    mInterpreter.reset();
    auto report = [context](int code) {
        if (context) context->reportError(code, 0);
    };
    if (!setting) {
        report(EngineError_CreateInterpreterFailed);
        LUMO_LOGE(LogTag_AI, "MNNInterpreter: create interpreter fail");
        return false;
    }
    const char* modelPath = setting->getModelPath();

    if (setting->inBundle) {
        char* data = nullptr;
        long length = 0;
        const int result = setting->bundle ? setting->bundle->readFile(modelPath, &data, &length) : -1;
        if (result != 0) {
            report(EngineError_CreateInterpreterFailed);
            LUMO_LOGE(LogTag_AI, "MNNInterpreter: create interpreter from bundle fail");
            return false;
        }
        mInterpreter = createInterpreter(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length));
        delete[] data;
    } else {
        const std::vector<uint8_t> bytes = readModelFile(modelPath);
        mInterpreter = createInterpreter(bytes.data(), bytes.size());
    }
    if (!mInterpreter) {
        report(EngineError_CreateInterpreterFailed);
        LUMO_LOGE(LogTag_AI, "MNNInterpreter: create interpreter fail");
        return false;
    }

    int forwardType = ForwardType_Auto;
    int threadCount = kDefaultThreadCount;
    const std::shared_ptr<const LumoServiceSettings> serviceSettings =
        context ? context->getServiceSettings() : nullptr;
    const EngineSetting* engineSetting = findEngineSetting(serviceSettings.get(), AIEngineType_MNN);
    if (engineSetting) {
        threadCount = engineSetting->getThreadCount();
        const int backend = setting->getBackend();
        if (backend != 0 && containsBackend(engineSetting, backend)) forwardType = forwardTypeOf(backend);
    }
    // No thread count below one: a configured 0 or less means the default.
    if (threadCount < 1) threadCount = kDefaultThreadCount;

    setMetallibPath(setting->getMetalLibPath());
    // Every forward type runs on OpenCV's CPU path; the chosen type is kept for the log.
    LUMO_LOGI(LogTag_AI, "MNNInterpreter: setting backend=%d, mnn backend=%d", setting->getBackend(), forwardType);

    try {
        mInterpreter->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        mInterpreter->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        mSession = createSession(*mInterpreter, threadCount);
    } catch (...) {
        mSession.reset();
    }
    if (!mSession) {
        report(EngineError_CreateSessionFailed);
        LUMO_LOGE(LogTag_AI, "MNNInterpreter: create session fail");
        mInterpreter.reset();
        return false;
    }
    LUMO_LOGI(LogTag_AI, "MNNInterpreter init model: %s done, time cost=%.1f", modelPath ? modelPath : "",
              currentTimeMs() - start);
    // The session has all it needs; the declarations go.
    mInterpreter->info = OnnxModelInfo();
    return true;
}

// No autorelease pool on this platform: the run is the run itself.
bool MNNInterpreter::run() { return runImpl(); }

bool MNNInterpreter::runImpl() {
    if (!mInterpreter || !mSession) {
        LUMO_LOGE(LogTag_AI, "MNNInterpreter::run MNN interpreter is null!!!");
        return false;
    }
    const int code = forwardWithThreads(*mInterpreter, *mSession);
    if (code != 0) {
        LUMO_LOGE(LogTag_AI, "MNNInterpreter::run MNN runSession Error, code=%d", code);
        return false;
    }
    return true;
}

int MNNInterpreter::getTensorByName(bool isOutput, const char* name, TensorInfo* out) {
    if (!out) return -1;
    const bool byDefault = !name || !*name;
    SessionTensor* tensor = nullptr;
    if (mSession) {
        auto& list = isOutput ? mSession->outputs : mSession->inputs;
        for (const auto& candidate : list) {
            if (byDefault || candidate->name == name) {
                tensor = candidate.get();
                break;
            }
        }
    }
    if (!tensor) {
        LUMO_LOGE(LogTag_AI, "MNNInterpreter::getTensorByName can't find tensor name=%s", byDefault ? "" : name);
        return -1;
    }
    const int dataType = dataTypeOf(tensor->elemType);
    if (dataType < 0) {
        LUMO_LOGE(LogTag_AI, "MNNInterpreter::getTensorByName unsupported type=%d", tensor->elemType);
        return -1;
    }

    auto host = std::make_unique<HostTensor>();
    host->dataType = dataType;
    host->shape = hostShapeOf(*tensor);
    host->values.create(1, static_cast<int>(elementCount(host->shape)), cvTypeOfData(dataType));
    host->values.setTo(cv::Scalar(0));

    releaseTensor(out);  // a record filled before gives its old copy back
    out->sessionTensor = tensor;
    out->hostTensor = host.release();
    out->isOutput = isOutput ? 1 : 0;
    out->dataType = dataType;
    out->data = out->hostTensor->values.data;
    for (int i = 0; i < 4; ++i) {
        out->shape[i] = i < static_cast<int>(out->hostTensor->shape.size()) ? out->hostTensor->shape[i] : 1;
    }
    return 0;
}

bool MNNInterpreter::ownsTensor(const TensorInfo* tensor) const {
    if (!tensor || !tensor->sessionTensor || !tensor->hostTensor || !mSession) return false;
    for (const auto* list : {&mSession->inputs, &mSession->outputs}) {
        for (const auto& candidate : *list) {
            if (candidate.get() == tensor->sessionTensor) return true;
        }
    }
    return false;
}

bool MNNInterpreter::copyFromHost(TensorInfo* tensor) {
    if (!ownsTensor(tensor) || tensor->sessionTensor->isOutput) return false;
    SessionTensor& session = *tensor->sessionTensor;
    const cv::Mat& host = tensor->hostTensor->values;
    if (session.blob.total() != host.total() || !session.blob.isContinuous()) return false;
    if (session.blob.type() == host.type()) {
        copyElements(host, session.blob, session, true);
        return true;
    }
    cv::Mat ordered(1, static_cast<int>(host.total()), host.type());
    copyElements(host, ordered, session, true);
    cv::Mat target(1, static_cast<int>(host.total()), session.blob.type(), session.blob.data);
    ordered.convertTo(target, session.blob.type());
    return true;
}

bool MNNInterpreter::copyToHost(TensorInfo* tensor) {
    if (!ownsTensor(tensor)) return false;
    const SessionTensor& session = *tensor->sessionTensor;
    cv::Mat& host = tensor->hostTensor->values;
    if (session.blob.total() != host.total()) return false;
    cv::Mat source = session.blob.isContinuous() ? session.blob : session.blob.clone();
    if (source.type() != host.type()) {
        cv::Mat converted;
        source.convertTo(converted, host.type());
        source = converted;
    }
    copyElements(source, host, session, false);
    return true;
}

void MNNInterpreter::releaseTensor(TensorInfo* tensor) {
    if (!tensor) return;
    delete tensor->hostTensor;
    tensor->hostTensor = nullptr;
    tensor->data = nullptr;
}

namespace {

std::mutex& metallibMutex() {
    static std::mutex mutex;
    return mutex;
}

struct HeldMetallibPath {
    bool held = false;
    std::string path;
};

HeldMetallibPath& heldMetallibPath() {
    static HeldMetallibPath held;
    return held;
}

}  // namespace

void setMetallibPath(const char* path) {
    if (!path) return;
    std::lock_guard<std::mutex> lock(metallibMutex());
    HeldMetallibPath& held = heldMetallibPath();
    if (held.held) {
        // Standard error: the host's standard output may carry its own data.
        std::fputs("metallibPath aready have value.\n", stderr);
        return;
    }
    held.path = path;
    held.held = true;
}

std::string getMetallibPath() {
    std::lock_guard<std::mutex> lock(metallibMutex());
    return heldMetallibPath().path;
}

}  // namespace lumo
