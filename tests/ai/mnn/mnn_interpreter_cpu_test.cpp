// The model engine on the test models of tests/data/models (tools/models/make_test_models.py
// gives each model's formula) and, when present, on the real models.
#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ai/mnn/MNNInterpreter.h"
#include "ai/mnn/OnnxModelInfo.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "support/AITestSupport.h"
#include "util/AIUtil.h"
#include "util/ZipUtil.h"

namespace {

using lumo::AISetting;
using lumo::MNNInterpreter;
using lumo::TensorInfo;
using lumotest::testModelPath;

// Leaves inBundle and bundle at their defaults, so the path means a file on disk.
// ModelFromAnOpenBundle sets both fields itself after calling this.
AISetting modelSetting(const std::string& path, int backend = lumo::AIBackend_CPU) {
    AISetting setting;
    setting.setModelPath(path.c_str());
    setting.setEngineType(lumo::AIEngineType_MNN);
    setting.setBackend(backend);
    return setting;
}

// Makes the service's settings hold one engine setting of type 2 (or none when threads is 0 and
// no backends are given).
void useEngineSetting(int threads, const std::vector<int>& backends) {
    lumo::EngineSetting engine;
    engine.setEngineType(lumo::AIEngineType_MNN);
    engine.setThreadCount(threads);
    engine.setBackends(backends.data(), static_cast<int>(backends.size()));
    lumo::LumoServiceSettings settings;
    // The count is a constant 1, so a record is installed even for zero threads and an empty
    // backend list. The schedule test relies on that for its "negative threads" row, and uses a
    // default LumoServiceSettings where it wants no engine setting.
    settings.setEngineSettings(&engine, 1);
    lumo::getService()->setSettings(settings);
}

// Gives each test a context whose errors and log lines are recorded. The service and its settings
// outlive a test, so they are reset on both sides: before, so that leftovers can't change a thread
// count or backend, and after, so that useEngineSetting has no effect on later tests.
class MNNInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumo::getService()->setSettings(lumo::LumoServiceSettings());
        context.setErrorListener(&errors);
    }
    void TearDown() override { lumo::getService()->setSettings(lumo::LumoServiceSettings()); }

    // A ready engine of the test model `name`.
    std::unique_ptr<MNNInterpreter> load(const std::string& name) {
        // A failed init is recorded with EXPECT, because a function that returns a value can't use
        // ASSERT; the caller still gets the engine back. The setting is a local that dies on
        // return while the engine goes on running, so the engine must not need that AISetting
        // object after init.
        auto engine = std::make_unique<MNNInterpreter>();
        AISetting setting = modelSetting(testModelPath(name));
        EXPECT_TRUE(engine->init(&context, &setting)) << name << "\n" << log.dump();
        return engine;
    }

    lumotest::LevelLogCapture log;
    lumotest::RecordingErrorListener errors;
    // Declared after the listener it points to. Members are destroyed in reverse order, so the
    // context goes first and does not outlive `errors`.
    lumo::LumoContext context{nullptr, nullptr};
};

// TensorInfo has four shape slots whatever the rank of the model's tensor. Expected shapes must
// therefore list four numbers, such as {1, 840, 14, 1} for a declared [1, 840, 14].
std::vector<int> shapeOf(const TensorInfo& t) { return {t.shape[0], t.shape[1], t.shape[2], t.shape[3]}; }

// Host tensor N,H,W,C of floats: sets rows [r0, r1) x columns [c0, c1) to `value`.
void paint(TensorInfo& t, int r0, int r1, int c0, int c1, const std::vector<float>& value) {
    // The offset of a value is (row * width + column) * channels + channel, within batch 0. With
    // width 64 and 3 channels, row 10, column 4 starts at (640 + 4) * 3 = 1932. Nothing is
    // range-checked: the rectangle must lie inside the tensor and `value` must hold at least as
    // many entries as there are channels. An empty range paints nothing.
    const int w = t.shape[2], c = t.shape[3];
    float* data = static_cast<float*>(t.data);
    for (int r = r0; r < r1; ++r)
        for (int col = c0; col < c1; ++col)
            for (int k = 0; k < c; ++k) data[(r * w + col) * c + k] = value[k];
}

void fill(TensorInfo& t, float value) {
    // The data is written as floats without looking at dataType, so this must not be used on a
    // uint8 tensor, whose buffer is read as bytes elsewhere in these tests.
    float* data = static_cast<float*>(t.data);
    for (int i = 0; i < t.shape[0] * t.shape[1] * t.shape[2] * t.shape[3]; ++i) data[i] = value;
}

// Follows the full cycle the other run tests repeat: look up the records, write the host input,
// copyFromHost, run, copyToHost, read, release. Writing input.data alone does not reach the
// session, and output.data holds the result only after copyToHost.
TEST_F(MNNInterpreterTest, TenPointModelFromFileFindsTheColouredDots) {
    auto engine = load("face_landmark10.onnx");
    TensorInfo input, output;
    ASSERT_EQ(engine->getTensorByName(false, "input_image", &input), 0);
    ASSERT_EQ(engine->getTensorByName(true, "Identity", &output), 0);
    EXPECT_EQ(input.dataType, lumo::TensorDataType_Float);
    EXPECT_EQ(shapeOf(input), (std::vector<int>{1, 64, 64, 3}));
    EXPECT_EQ(shapeOf(output), (std::vector<int>{1, 20, 1, 1}));  // rank 2: the rest are 1
    EXPECT_EQ(input.isOutput, 0);
    EXPECT_EQ(output.isOutput, 1);

    // Every channel starts at -1, the level that carries no weight in this model, so each coloured
    // square alone decides its point. A square's centre is the middle of its half-open ranges:
    // columns 4 to 8 and rows 10 to 14 give (6, 12).
    fill(input, -1.0f);
    paint(input, 10, 14, 4, 8, {1.0f, -1.0f, -1.0f});     // red: point 0 at (6, 12)
    paint(input, 20, 24, 40, 44, {-1.0f, 1.0f, -1.0f});   // green: point 1 at (42, 22)
    paint(input, 40, 42, 30, 34, {-1.0f, -1.0f, 1.0f});   // blue: points 2..9 at (32, 41)
    ASSERT_TRUE(engine->copyFromHost(&input));
    ASSERT_TRUE(engine->run());
    ASSERT_TRUE(engine->copyToHost(&output));
    const float* uv = static_cast<const float*>(output.data);
    const float expected[3][2] = {{6, 12}, {42, 22}, {32, 41}};
    for (int point = 0; point < 10; ++point) {
        // Points 0 and 1 have a channel of their own, and the remaining eight share blue. Point 5,
        // for example, reads expected[2] and must be (32/64, 41/64) = (0.5, 0.640625).
        const int channel = point < 2 ? point : 2;
        EXPECT_NEAR(uv[2 * point], expected[channel][0] / 64, 1e-5f) << point;
        EXPECT_NEAR(uv[2 * point + 1], expected[channel][1] / 64, 1e-5f) << point;
    }
    engine->releaseTensor(&input);
    engine->releaseTensor(&output);
    EXPECT_TRUE(errors.errors().empty());
    // The text stops at "time cost=" because the number after it differs from run to run. A count
    // of 1 also shows that a single init does not log its completion twice.
    EXPECT_EQ(log.count("MNNInterpreter init model: " + testModelPath("face_landmark10.onnx") + " done, time cost="), 1);
}

// The mesh model is the one channels-first model: its host input is N,H,W,C all the same, and a
// red dot painted there must reach the model's red plane at the same place.
TEST_F(MNNInterpreterTest, ChannelsFirstInputIsTransposedBothWays) {
    auto engine = load("face_landmark468.onnx");
    TensorInfo input, points, score;
    ASSERT_EQ(engine->getTensorByName(false, "input_1", &input), 0);
    ASSERT_EQ(engine->getTensorByName(true, "conv2d_21", &points), 0);
    ASSERT_EQ(engine->getTensorByName(true, "conv2d_31", &score), 0);
    EXPECT_EQ(shapeOf(input), (std::vector<int>{1, 192, 192, 3}));  // declared [1,3,192,192]
    // Checks the number of elements rather than the four slots: 468 points with 3 values each make
    // 1404.
    EXPECT_EQ(points.shape[0] * points.shape[1] * points.shape[2] * points.shape[3], 1404);

    fill(input, -1.0f);
    // The centre of this dot is column (50 + 60) / 2 = 55 and row (100 + 110) / 2 = 105. The two
    // numbers differ, so an engine that swapped rows and columns would fail the checks below.
    paint(input, 100, 110, 50, 60, {1.0f, -1.0f, -1.0f});
    paint(input, 0, 4, 188, 192, {-1.0f, 1.0f, 0.5f});  // green/blue only: weighs nothing
    ASSERT_TRUE(engine->copyFromHost(&input));
    ASSERT_TRUE(engine->run());
    ASSERT_TRUE(engine->copyToHost(&points));
    ASSERT_TRUE(engine->copyToHost(&score));
    const float* p = static_cast<const float*>(points.data);
    // Points cycle through four places around the dot: 64 pixels above, below, left and right,
    // chosen by k % 4. Point 5 has 5 % 4 = 1 and must be at (55, 105 + 64) = (55, 169). Unlike the
    // ten-point model, these coordinates are in input pixels and not divided by the input size.
    const float ox[4] = {0, 0, -64, 64}, oy[4] = {-64, 64, 0, 0};
    for (int k = 0; k < 468; ++k) {
        ASSERT_NEAR(p[3 * k], 55.0f + ox[k % 4], 1e-3f) << k;
        ASSERT_NEAR(p[3 * k + 1], 105.0f + oy[k % 4], 1e-3f) << k;
    }
    EXPECT_FLOAT_EQ(static_cast<const float*>(score.data)[0], 3.0f);

    // Back from the session into a fresh host record: the same N,H,W,C values.
    TensorInfo again;
    // A null name asks for the first input, the same tensor as `input`, but the record gets host
    // memory of its own. Its values can thus come only from the copy out of the session.
    ASSERT_EQ(engine->getTensorByName(false, nullptr, &again), 0);
    ASSERT_TRUE(engine->copyToHost(&again));
    const size_t count = 192 * 192 * 3;
    // Compares bytes, with no tolerance: going to channels-first and back may only move values,
    // never recompute them. It also requires that the run has left the session's input as it was.
    EXPECT_EQ(std::memcmp(again.data, input.data, count * sizeof(float)), 0);
    for (TensorInfo* t : {&input, &points, &score, &again}) engine->releaseTensor(t);
}

TEST_F(MNNInterpreterTest, ChannelsLastOutputKeepsItsOrder) {
    auto engine = load("segmentation_256x144.onnx");
    TensorInfo input, mask;
    ASSERT_EQ(engine->getTensorByName(false, nullptr, &input), 0);
    ASSERT_EQ(engine->getTensorByName(true, nullptr, &mask), 0);
    EXPECT_EQ(shapeOf(input), (std::vector<int>{1, 144, 256, 3}));
    EXPECT_EQ(shapeOf(mask), (std::vector<int>{1, 144, 256, 2}));
    fill(input, 0.0f);
    // A block away from the centre and wider than it is high, so that a flipped or transposed mask
    // would put it elsewhere.
    paint(input, 10, 30, 200, 240, {1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(engine->copyFromHost(&input));
    ASSERT_TRUE(engine->run());
    ASSERT_TRUE(engine->copyToHost(&mask));
    const float* m = static_cast<const float*>(mask.data);
    // The model applies a sigmoid of slope 20 around a brightness of 0.5. White gives 20 * (1 -
    // 0.5) = 10 and black gives -10, so `on` is about 0.99995 and `off` about 0.000045. The
    // tolerance of 1e-5 is smaller than `off`, so a mask of plain zeros would not pass either.
    const float on = 1.0f / (1.0f + std::exp(-10.0f)), off = 1.0f / (1.0f + std::exp(10.0f));
    // Two values are stored per pixel, background first and person second. Row 20, column 220 is
    // pixel 20 * 256 + 220 = 5340, so its person value is at 10681 and its background value at
    // 10680. A channels-first result would show up here as wrong neighbours.
    EXPECT_NEAR(m[(20 * 256 + 220) * 2 + 1], on, 1e-5f);   // person channel inside the block
    EXPECT_NEAR(m[(20 * 256 + 220) * 2 + 0], off, 1e-5f);
    EXPECT_NEAR(m[(50 * 256 + 220) * 2 + 1], off, 1e-5f);  // outside
    engine->releaseTensor(&input);
    engine->releaseTensor(&mask);
}

// One lookup and its answer. A null or empty `name` stands for the first tensor of the chosen
// direction, and `result` is 0 when found and -1 when not.
struct NameCase {
    const char* model;
    bool isOutput;
    const char* name;
    int result;
    std::vector<int> shape;  // expected when found
};

TEST_F(MNNInterpreterTest, TensorsByNameDefaultAndMissing) {
    const NameCase cases[] = {
        {"face_detection.onnx", false, "input_1", 0, {1, 160, 96, 3}},
        {"face_detection.onnx", false, nullptr, 0, {1, 160, 96, 3}},
        {"face_detection.onnx", false, "", 0, {1, 160, 96, 3}},
        {"face_detection.onnx", true, "Identity_1", 0, {1, 840, 14, 1}},
        {"face_detection.onnx", true, nullptr, 0, {1, 840, 1, 1}},  // the first output, Identity
        {"face_detection.onnx", true, "input_1", -1, {}},           // an input is not an output
        {"face_detection.onnx", false, "Identity", -1, {}},
        {"face_detection.onnx", false, "no_such_tensor", -1, {}},
        {"element_types.onnx", false, nullptr, 0, {1, 2, 2, 3}},    // first declared: pixels
    };
    for (const NameCase& c : cases) {
        // The null check is needed because building a std::string from a null pointer is undefined
        // behaviour, and several rows pass null on purpose.
        SCOPED_TRACE(std::string(c.model) + " " + (c.isOutput ? "output " : "input ") + (c.name ? c.name : "(null)"));
        auto engine = load(c.model);
        // Drops the lines written while loading, so that the count below covers this lookup alone.
        log.clear();
        TensorInfo t;
        ASSERT_EQ(engine->getTensorByName(c.isOutput, c.name, &t), c.result);
        if (c.result == 0) {
            EXPECT_EQ(shapeOf(t), c.shape);
            EXPECT_NE(t.hostTensor, nullptr);
            EXPECT_NE(t.data, nullptr);
        } else {
            EXPECT_EQ(t.hostTensor, nullptr);
            EXPECT_EQ(t.sessionTensor, nullptr);
            // c.name is turned into a string without a null check, so a row that expects -1 must
            // carry a real name.
            EXPECT_EQ(log.count("MNNInterpreter::getTensorByName can't find tensor name=" + std::string(c.name),
                                lumo::LogLevel_Error),
                      1);
        }
        // Also reached after a failed lookup, when the record has null pointers. Releasing such a
        // record has to do nothing.
        engine->releaseTensor(&t);
    }
}

TEST_F(MNNInterpreterTest, ElementTypesFloatUint8AndRefused) {
    auto engine = load("element_types.onnx");
    TensorInfo pixels, counts, pixelsOut;
    ASSERT_EQ(engine->getTensorByName(false, "pixels", &pixels), 0);
    EXPECT_EQ(pixels.dataType, lumo::TensorDataType_Uint8);
    EXPECT_EQ(shapeOf(pixels), (std::vector<int>{1, 2, 2, 3}));

    // A type the engine refuses fails in the lookup, before any record is handed out. The checks
    // that follow require the record to stay as it was constructed, with no half-filled pointers
    // or type.
    EXPECT_EQ(engine->getTensorByName(false, "counts", &counts), -1);  // int32
    EXPECT_EQ(log.count("MNNInterpreter::getTensorByName unsupported type=6", lumo::LogLevel_Error), 1);
    EXPECT_EQ(counts.hostTensor, nullptr);
    EXPECT_EQ(counts.data, nullptr);
    EXPECT_EQ(counts.dataType, 0);

    ASSERT_EQ(engine->getTensorByName(true, "pixels_f", &pixelsOut), 0);
    EXPECT_EQ(pixelsOut.dataType, lumo::TensorDataType_Float);
    uint8_t* bytes = static_cast<uint8_t*>(pixels.data);
    // Values 244 to 255 have the top bit set. Bytes read as signed would come out negative (244 as
    // -12), so this catches a wrong conversion. The last value is 244 + 11 = 255, which just fits.
    for (int i = 0; i < 12; ++i) bytes[i] = static_cast<uint8_t>(244 + i);
    ASSERT_TRUE(engine->copyFromHost(&pixels));
    ASSERT_TRUE(engine->run());  // the refused int32 input runs with zeros
    ASSERT_TRUE(engine->copyToHost(&pixelsOut));
    // Compared without tolerance, since whole numbers this small are exact in a float.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<const float*>(pixelsOut.data)[i], 244.0f + i) << i;
    engine->releaseTensor(&pixels);
    engine->releaseTensor(&pixelsOut);
}

TEST_F(MNNInterpreterTest, ReleasedRecordHoldsNoPointersAndIsRefused) {
    auto engine = load("face_landmark10.onnx");
    TensorInfo input;
    ASSERT_EQ(engine->getTensorByName(false, nullptr, &input), 0);
    // The record is deliberately not released in between. A caller may reuse a filled record, and
    // the engine must deal with the host copy it already holds.
    ASSERT_EQ(engine->getTensorByName(false, nullptr, &input), 0);  // refilling gives the old copy back
    engine->releaseTensor(&input);
    EXPECT_EQ(input.hostTensor, nullptr);
    EXPECT_EQ(input.data, nullptr);
    engine->releaseTensor(&input);  // twice is harmless
    // After release the record has no host or session tensor, so both copy directions must return
    // false instead of following a null pointer.
    EXPECT_FALSE(engine->copyFromHost(&input));
    EXPECT_FALSE(engine->copyToHost(&input));
    EXPECT_FALSE(engine->copyFromHost(nullptr));

    // A record of another engine is not this engine's to copy.
    auto other = load("face_landmark10.onnx");
    // Comes from the same model file, so its name, type and shape all match. The refusal can
    // therefore rest only on which engine the record belongs to.
    TensorInfo foreign;
    ASSERT_EQ(other->getTensorByName(false, nullptr, &foreign), 0);
    EXPECT_FALSE(engine->copyFromHost(&foreign));
    // Handed back to the engine that filled it, because the record is not `engine`'s.
    other->releaseTensor(&foreign);
}

// One way for init to fail, with the error code the listener must get and the log line that goes
// with it. `label` also becomes the name of the temporary file, so it must be usable as one and
// differ between rows.
struct LoadFailure {
    const char* label;
    std::string bytes;  // written as the model file; "" for no file at all
    int code;
    const char* line;
};

TEST_F(MNNInterpreterTest, UnloadableModelsReportTheirError) {
    const std::string model = lumotest::readFileBytes(testModelPath("face_landmark10.onnx"));
    // Needed for the "truncated" row: half of an empty string is empty, which the loop takes as
    // "write no file", and the row would then quietly test a missing file instead.
    ASSERT_FALSE(model.empty());
    const LoadFailure cases[] = {
        {"missing", "", lumo::EngineError_CreateInterpreterFailed, "MNNInterpreter: create interpreter fail"},
        {"garbage", std::string(300, '\x7f'), lumo::EngineError_CreateInterpreterFailed,
         "MNNInterpreter: create interpreter fail"},
        {"truncated", model.substr(0, model.size() / 2), lumo::EngineError_CreateInterpreterFailed,
         "MNNInterpreter: create interpreter fail"},
        {"runs into an error", lumotest::readFileBytes(testModelPath("session_fails.onnx")),
         lumo::EngineError_CreateSessionFailed, "MNNInterpreter: create session fail"},
    };
    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.label);
        // A new listener for each case, so that its list holds just this init's errors. The shared
        // `errors` recorder would add up the codes of all the rows.
        lumotest::RecordingErrorListener listener;
        context.setErrorListener(&listener);
        log.clear();
        const std::string path = lumotest::tempFilePath(std::string(c.label) + ".onnx");
        // Removes a file left by an earlier run. Without this the "missing" case could find one
        // and load it.
        std::remove(path.c_str());
        if (!c.bytes.empty()) lumotest::writeFileBytes(path, c.bytes);
        MNNInterpreter engine;
        AISetting setting = modelSetting(path);
        EXPECT_FALSE(engine.init(&context, &setting));
        // Exactly one error is expected. A file that can't be read or parsed fails as the
        // interpreter is created, while a model that parses but can't run fails one step later,
        // with the session code.
        EXPECT_EQ(listener.errors(), (std::vector<std::pair<int, int>>{{c.code, 0}}));
        EXPECT_EQ(log.count(c.line, lumo::LogLevel_Error), 1) << log.dump();
        // Nothing to run and nothing to hand out.
        EXPECT_FALSE(engine.run());
        EXPECT_TRUE(log.contains("MNNInterpreter::run MNN interpreter is null!!!", lumo::LogLevel_Error));
        TensorInfo t;
        // A failed init leaves an engine that still answers: run returns false and lookups return
        // -1. In the session failure case the model had already been parsed, so this also checks
        // that nothing usable is left behind from that step.
        EXPECT_EQ(engine.getTensorByName(false, nullptr, &t), -1);
    }
}

TEST_F(MNNInterpreterTest, ModelFromAnOpenBundle) {
    const std::string path = lumotest::tempFilePath("models.bundle");
    const std::string model = lumotest::readFileBytes(testModelPath("face_landmark10.onnx"));
    // writeZip returns an error text, so an empty string means success. The entry is encrypted
    // with the same password that openArchive is given below.
    ASSERT_EQ(lumotest::writeZip(path, {{"models/lm10.onnx", model, ZIP_EM_AES_256}}, LUMO_BUNDLE_PASSWORD), "");
    lumo::ZipUtil bundle;
    ASSERT_EQ(bundle.openArchive(path.c_str(), LUMO_BUNDLE_PASSWORD), 0);

    // With inBundle set, the model path is the name of an entry in the archive and not a path on
    // disk. The archive has to be open already, and here it is declared before the engine and so
    // outlives it.
    AISetting setting = modelSetting("models/lm10.onnx");
    setting.inBundle = true;
    setting.bundle = &bundle;
    MNNInterpreter engine;
    ASSERT_TRUE(engine.init(&context, &setting)) << log.dump();
    TensorInfo input, output;
    ASSERT_EQ(engine.getTensorByName(false, "input_image", &input), 0);
    ASSERT_EQ(engine.getTensorByName(true, "Identity", &output), 0);
    fill(input, -1.0f);
    // White is bright in all three channels, so every point follows this one square. Its centre
    // column is (16 + 18) / 2 = 17, which makes the first output value 17/64 = 0.265625.
    paint(input, 32, 34, 16, 18, {1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(engine.copyFromHost(&input));
    ASSERT_TRUE(engine.run());
    ASSERT_TRUE(engine.copyToHost(&output));
    EXPECT_NEAR(static_cast<const float*>(output.data)[0], 17.0f / 64, 1e-5f);
    engine.releaseTensor(&input);
    engine.releaseTensor(&output);

    // An entry the bundle does not have, and a bundle setting without its archive.
    for (lumo::ZipUtil* archive : {&bundle, static_cast<lumo::ZipUtil*>(nullptr)}) {
        lumotest::RecordingErrorListener listener;
        context.setErrorListener(&listener);
        log.clear();
        // The two passes fail for different reasons: an open archive that lacks the entry, then a
        // valid entry name with a null archive. Both must end in the same error code and log line.
        AISetting missing = modelSetting(archive ? "models/none.onnx" : "models/lm10.onnx");
        missing.inBundle = true;
        missing.bundle = archive;
        MNNInterpreter failed;
        EXPECT_FALSE(failed.init(&context, &missing));
        EXPECT_EQ(listener.errors(), (std::vector<std::pair<int, int>>{{lumo::EngineError_CreateInterpreterFailed, 0}}));
        EXPECT_EQ(log.count("MNNInterpreter: create interpreter from bundle fail", lumo::LogLevel_Error), 1);
    }
}

// One combination of service settings and requested backend. `threads` and `backends` matter only
// when engineSetting is true, and forwardType is the number the engine logs as "mnn backend".
struct ScheduleCase {
    const char* label;
    bool engineSetting;
    int threads;
    std::vector<int> backends;
    int modelBackend;
    int expectedThreads;
    int forwardType;
};

// OpenCV's thread count is process-wide; the engine sets its own before each run.
TEST_F(MNNInterpreterTest, ScheduleFromTheEngineSetting) {
    // Thread count and backend are decided separately. A missing setting or a count of 0 or less
    // gives 4 threads. The requested backend is mapped only if the setting lists it, and otherwise
    // the logged value is 4. "metal not listed", for example, keeps its 2 threads but falls back
    // to 4, while "zero threads" falls back to 4 threads but still maps CPU to 0.
    const ScheduleCase cases[] = {
        {"no engine setting", false, 0, {}, lumo::AIBackend_CPU, 4, 4},
        {"metal not listed", true, 2, {lumo::AIBackend_CPU}, lumo::AIBackend_Metal, 2, 4},
        {"cpu listed", true, 3, {lumo::AIBackend_CPU}, lumo::AIBackend_CPU, 3, 0},
        {"metal listed", true, 1, {lumo::AIBackend_CPU, lumo::AIBackend_Metal}, lumo::AIBackend_Metal, 1, 1},
        {"opengl", true, 2, {lumo::AIBackend_OpenGL}, lumo::AIBackend_OpenGL, 2, 6},
        {"vulkan", true, 2, {lumo::AIBackend_Vulkan}, lumo::AIBackend_Vulkan, 2, 7},
        {"opencl", true, 2, {lumo::AIBackend_OpenCL}, lumo::AIBackend_OpenCL, 2, 3},
        {"backend 0 never maps", true, 2, {0}, 0, 2, 4},
        {"zero threads", true, 0, {lumo::AIBackend_CPU}, lumo::AIBackend_CPU, 4, 0},
        {"negative threads", true, -3, {}, lumo::AIBackend_CPU, 4, 4},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.engineSetting) {
            // The settings must be in place before init, which is where the schedule is worked out
            // and logged.
            useEngineSetting(c.threads, c.backends);
        } else {
            lumo::getService()->setSettings(lumo::LumoServiceSettings());
        }
        log.clear();
        MNNInterpreter engine;
        AISetting setting = modelSetting(testModelPath("face_landmark10.onnx"), c.modelBackend);
        ASSERT_TRUE(engine.init(&context, &setting));
        const std::string line = "MNNInterpreter: setting backend=" + std::to_string(c.modelBackend) +
                                 ", mnn backend=" + std::to_string(c.forwardType);
        EXPECT_EQ(log.count(line, lumo::LogLevel_Info), 1) << log.dump();
        // No row expects 7, so the check after the run can pass only if run itself has set
        // OpenCV's count.
        cv::setNumThreads(7);
        ASSERT_TRUE(engine.run());
        EXPECT_EQ(cv::getNumThreads(), c.expectedThreads);
    }
}

// Engines of different thread counts running at once: each run has its count in force and no
// change of count lands inside another engine's run (ThreadSanitizer watches the rest).
TEST_F(MNNInterpreterTest, EnginesOfDifferentThreadCountsRunSideBySide) {
    std::vector<std::unique_ptr<MNNInterpreter>> engines;
    for (int threads : {1, 2, 3}) {
        // The service holds one set of settings at a time, so each engine is loaded right after
        // its own are installed. When the threads start, only the setting for 3 threads is left,
        // and the engines must work from what they took at init.
        useEngineSetting(threads, {lumo::AIBackend_CPU});
        engines.push_back(load("face_landmark10.onnx"));
    }
    // The latch must be built for exactly the number of threads started below. It makes the runs
    // overlap from the first one instead of following each other.
    lumotest::StartLatch start(static_cast<int>(engines.size()));
    // Each thread writes to its own element, so no lock is needed. The vector is read only after
    // every thread has been joined.
    std::vector<int> failures(engines.size(), 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < engines.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it while the threads start.
        threads.emplace_back([&, i] {
            start.arriveAndWait();
            for (int run = 0; run < 20; ++run) {
                if (!engines[i]->run()) ++failures[i];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(engines.size(), 0));
}

TEST_F(MNNInterpreterTest, ShaderLibraryPathIsKeptOnceAcrossThreads) {
    lumo::setMetallibPath(nullptr);  // ignored: nothing kept, nothing printed
    // The kept path belongs to the process and can't be cleared here, so an earlier test may
    // already have set it. The expected results below depend on that.
    const bool heldBefore = !lumo::getMetallibPath().empty();
    const int kThreads = 6;
    lumotest::StartLatch start(kThreads);
    std::vector<std::string> paths;
    // Every thread gets a different path, which lets the test tell whose was kept. The strings are
    // complete before the first thread starts, so the c_str pointers stay valid.
    for (int i = 0; i < kThreads; ++i) paths.push_back("/models/" + std::to_string(i) + "/mnn.ios.metallib");
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arriveAndWait();
            lumo::setMetallibPath(paths[i].c_str());
        });
    }
    for (std::thread& t : threads) t.join();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = printed.find("metallibPath aready have value.\n"); at != std::string::npos;
         at = printed.find("metallibPath aready have value.\n", at + 1)) {
        ++lines;
    }
    // The call that stores the path prints nothing and each later one prints a line. Six threads
    // thus give 5 lines when the path was still empty and 6 when it was not. A race that let two
    // threads store would give fewer.
    EXPECT_EQ(lines, heldBefore ? static_cast<size_t>(kThreads) : static_cast<size_t>(kThreads - 1));
    const std::string kept = lumo::getMetallibPath();
    if (!heldBefore) {
        // Which thread wins is not fixed, so any of the six paths will do, but it must be a whole
        // one and not a mixture.
        EXPECT_NE(std::find(paths.begin(), paths.end(), kept), paths.end()) << kept;
    }

    // Every later init prints the line, on standard error (the host's standard output stays its
    // own), and keeps the first path.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto engine = load("face_landmark10.onnx");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("metallibPath aready have value."), std::string::npos);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lumo::getMetallibPath(), kept);
}

// --- the real models -------------------------------------------------------------------------

struct RealModel {
    const char* file;
    std::vector<int> input;  // host order
    std::vector<std::pair<const char*, int>> outputs;  // name, element count
};

TEST_F(MNNInterpreterTest, RealModelsLoadAndRunOnce) {
    const std::string dir = lumotest::realModelsDir();
    // The detector file stands for the whole set. If it can't be read the test is skipped, but if
    // it is there and another model is missing, the test fails.
    if (lumotest::readFileBytes(dir + "/FaceDetection/det_96x160.onnx").empty())
        GTEST_SKIP() << "real models not found in " << dir << " (set LUMO_MODELS_DIR)";
    const RealModel models[] = {
        {"FaceDetection/det_96x160.onnx", {1, 160, 96, 3}, {{"Identity", 840}, {"Identity_1", 840 * 14}}},
        {"FaceDetection/face_landmark.onnx", {1, 192, 192, 3}, {{"conv2d_21", 1404}, {"conv2d_31", 1}}},
        {"FaceDetection/lm10_from_mesh.onnx", {1, 64, 64, 3}, {{"Identity", 20}}},
        {"Segmentation/seg_selfie_fixed.onnx", {1, 256, 256, 3}, {{"activation_10", 256 * 256}}},
        {"SegmentationLandscape/seg_landscape_softmax.onnx", {1, 144, 256, 3}, {{"mask", 144 * 256 * 2}}},
    };
    for (const RealModel& model : models) {
        SCOPED_TRACE(model.file);
        const std::string path = dir + "/" + model.file;
        // The file is also read by the separate declaration reader, which gives a second opinion
        // on the output sizes that does not come from the engine.
        lumo::OnnxModelInfo info;
        ASSERT_TRUE(lumo::readOnnxModelInfoFile(path, &info));
        MNNInterpreter engine;
        AISetting setting = modelSetting(path);
        ASSERT_TRUE(engine.init(&context, &setting)) << log.dump();
        TensorInfo input;
        ASSERT_EQ(engine.getTensorByName(false, nullptr, &input), 0);
        EXPECT_EQ(shapeOf(input), model.input);
        fill(input, 0.25f);
        ASSERT_TRUE(engine.copyFromHost(&input));
        ASSERT_TRUE(engine.run());
        for (const auto& [name, count] : model.outputs) {
            TensorInfo output;
            ASSERT_EQ(engine.getTensorByName(true, name, &output), 0) << name;
            ASSERT_TRUE(engine.copyToHost(&output));
            const lumo::OnnxTensorDecl* decl = info.findOutput(name);
            ASSERT_NE(decl, nullptr);
            int64_t declared = 1;
            for (int64_t d : decl->dims) declared *= d;
            // The table, the file's declaration and the engine's record must agree on the element
            // count. Counts are compared and not shapes, because the record pads to four slots:
            // [1, 20] and {1, 20, 1, 1} both give 20.
            EXPECT_EQ(declared, count) << name;
            EXPECT_EQ(output.shape[0] * output.shape[1] * output.shape[2] * output.shape[3], count) << name;
            const float* values = static_cast<const float*>(output.data);
            // The right values for real weights are not known here, so the test only rules out NaN
            // and infinity. ASSERT stops at the first bad one instead of printing up to 256 * 256
            // failures.
            for (int i = 0; i < count; ++i) ASSERT_TRUE(std::isfinite(values[i])) << name << " " << i;
            engine.releaseTensor(&output);
        }
        engine.releaseTensor(&input);
    }
    EXPECT_TRUE(errors.errors().empty());
}

}  // namespace
