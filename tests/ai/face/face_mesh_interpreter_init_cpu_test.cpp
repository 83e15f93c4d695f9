// Init of the face mesh interpreter: three usable models, and every list it must refuse, each with
// its log line and error 16 for the face mesh filter; a refused interpreter answers -4.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/face/FaceMeshInterpreter.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"

namespace {

using lumotest::testModelPath;

// One row of the table. `loadsNothing` comes last with a default, so rows that leave it out get
// false; an accepted row's `refusal` is not compared with the log.
struct InitCase {
    const char* name;
    std::vector<std::string> models;  // model paths, in order
    bool accepted;
    std::string refusal;  // the logged error
    bool loadsNothing = false;  // refused before any model is read
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InitCase; a failing row then prints its name.
void PrintTo(const InitCase& c, std::ostream* out) { *out << c.name; }

// Each three-entry refusal spoils one slot and keeps the slots before it usable, so the expected
// line names exactly that slot: {detect, mesh, mesh} gets past the detector and fails at the
// ten-point model. The single-entry bundle row expects a path message, not "size=1, but want=3",
// so a list of one must not be refused for its length.
std::vector<InitCase> cases() {
    const std::string detect = testModelPath("face_detection.onnx");
    const std::string ten = testModelPath("face_landmark10.onnx");
    const std::string mesh = testModelPath("face_landmark468.onnx");
    const std::string missing = testModelPath("no_such_model.onnx");
    const std::string bundle = testModelPath("no_such_models.bundle");
    return {
        {"ThreeModels", {detect, ten, mesh}, true, ""},
        {"NoModels", {}, false, "FaceMeshInterpreter::init interpreter fail! settings size=0, but want=3", true},
        {"TwoModels", {detect, ten}, false, "FaceMeshInterpreter::init interpreter fail! settings size=2, but want=3",
         true},
        {"DetectorMissing", {missing, ten, mesh}, false,
         "FaceMeshInterpreter::init interpreter detectProcessor fail! path=" + missing},
        {"TenPointSlotHoldsTheMesh", {detect, mesh, mesh}, false,
         "FaceMeshInterpreter::init interpreter landmark10outProcessor fail! path=" + mesh},
        {"MeshSlotHoldsTheDetector", {detect, ten, detect}, false,
         "FaceMeshInterpreter::init interpreter lanmarkProcessor fail! path=" + detect},
        {"BundleThatCannotBeOpened", {bundle}, false, "FaceMeshInterpreter::init interpreter fail! path=" + bundle},
    };
}

class FaceMeshInterpreterInitTest : public ::testing::TestWithParam<InitCase>, public lumotest::ModelTestContext {
};

TEST_P(FaceMeshInterpreterInitTest, RefusesWhatItCannotUse) {
    const InitCase& c = GetParam();
    std::vector<lumo::ModelSetting> settings;
    for (const std::string& path : c.models) settings.push_back(lumotest::modelSettingFor(path));
    lumo::FaceMeshInterpreter interpreter;
    // An empty list goes in as a null pointer with count 0, because data() of an empty vector need
    // not be null.
    const bool accepted =
        interpreter.init(context, settings.empty() ? nullptr : settings.data(), static_cast<int>(settings.size()));
    EXPECT_EQ(accepted, c.accepted) << log.dump();
    if (c.accepted) {
        EXPECT_TRUE(errors.errors().empty());
        return;
    }
    EXPECT_TRUE(log.contains(c.refusal, lumo::LogLevel_Error)) << log.dump();
    // The record names the operation the host called, not a helper or lambda of it.
    for (const auto& record : log.records()) {
        // Only records carrying the refusal are checked, so this loop proves nothing unless the
        // expectation above it holds.
        if (record.message.find(c.refusal) != std::string::npos) EXPECT_EQ(record.function, "init");
    }
    // Fatal, since back() on an empty list is undefined. Only the last error is compared, so
    // earlier reports from the same init are tolerated.
    ASSERT_FALSE(errors.errors().empty());
    EXPECT_EQ(errors.errors().back(), std::make_pair(static_cast<int>(lumo::EngineError_InferenceFailed),
                                                     static_cast<int>(lumo::FilterType_FaceMesh)));
    // TwoModels lists two loadable files, so a size check placed after loading would show up here.
    if (c.loadsNothing) {
        EXPECT_FALSE(log.contains("AIEngine create new ins")) << "refused before any model loads";
    }

    // The same refused object is invoked. Ids 1 and 2 are not textures created by this test, so
    // the -4 has to come before any use of them.
    lumo::FaceDetectResult detect;
    lumo::FaceLandmarkResult out;
    EXPECT_EQ(interpreter.invoke(lumo::LumoTexture(1, 64, 64, 0), lumo::LumoTexture(2, 64, 64, 0), &detect, &out), -4);
    EXPECT_TRUE(log.contains("FaceMeshInterpreter: interpreter not init!!!!!!!!!!!", lumo::LogLevel_Error));
}

// The row name becomes the test name suffix, as in RefusesWhatItCannotUse/TwoModels, so names must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lists, FaceMeshInterpreterInitTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

}  // namespace
