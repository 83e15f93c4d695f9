// Init of the three face model processors: the right model is taken, and every model the
// processor cannot read safely (a missing tensor, an input that is not a float image or does not
// fit its drawing area, outputs smaller than the decoding reads) is refused with error 16 for the
// face mesh filter, after which the processor stays inert.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/face/model/FaceMeshDetectBoxesProcessor.h"
#include "ai/face/model/FaceMeshLandmark10outModelProcessor.h"
#include "ai/face/model/FaceMeshLandmarkModelProcessor.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"

namespace {

// Selects the processor class the test body builds. Detect and Landmark10 have branches of their
// own and the final else takes the rest, so a new value would run as Mesh until it gets a branch.
enum class Kind { Detect, Landmark10, Mesh };

// One row of the table below. The name becomes part of the gtest test name, so it has to be unique
// and made of letters, digits and underscores.
struct InitCase {
    const char* name;
    Kind kind;
    const char* model;  // in tests/data/models
    bool accepted;
    // Read for refused rows only, since the test returns early for accepted ones.
    const char* refusal;  // logged error when refused
};
// gtest finds this overload by argument type and prints the case name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const InitCase& c, std::ostream* out) { *out << c.name; }

// Expected for the detector and for the ten-point processor alike; the other text belongs to the
// mesh processor alone.
const char* const kNoDetectEngine = "FaceMeshInterpreter: create face detect inference fail, check the config please!";
const char* const kNoMeshEngine = "FaceMeshInterpreter: create face mesh inference fail, check the config please!";

// Three groups of refusal: no model file, another processor's model, and a misfit variant. In the
// second group the file is a working model that another row accepts, so the expected message is
// the "does not fit" one and not the failed engine creation.
const InitCase kCases[] = {
    {"DetectorTakesItsModel", Kind::Detect, "face_detection.onnx", true, ""},
    {"TenPointTakesItsModel", Kind::Landmark10, "face_landmark10.onnx", true, ""},
    {"MeshTakesItsModel", Kind::Mesh, "face_landmark468.onnx", true, ""},
    {"DetectorWithoutModelFile", Kind::Detect, "no_such_model.onnx", false, kNoDetectEngine},
    {"TenPointWithoutModelFile", Kind::Landmark10, "no_such_model.onnx", false, kNoDetectEngine},
    {"MeshWithoutModelFile", Kind::Mesh, "no_such_model.onnx", false, kNoMeshEngine},
    {"DetectorMissingTensorNames", Kind::Detect, "face_landmark10.onnx", false, "face detect model does not fit"},
    {"TenPointMissingTensorNames", Kind::Landmark10, "face_detection.onnx", false, "landmark10out model does not fit"},
    {"MeshMissingOutputNames", Kind::Mesh, "face_detection.onnx", false, "face mesh model does not fit"},
    {"DetectorFewerAnchors", Kind::Detect, "misfit_detect_few_anchors.onnx", false, "face detect model does not fit"},
    {"DetectorByteInput", Kind::Detect, "misfit_detect_uint8_input.onnx", false, "face detect model does not fit"},
    {"MeshInputLargerThanArea", Kind::Mesh, "misfit_mesh_large_input.onnx", false, "face mesh model does not fit"},
    {"MeshFewerPoints", Kind::Mesh, "misfit_mesh_few_points.onnx", false, "face mesh model does not fit"},
    {"TenPointInputLargerThanArea", Kind::Landmark10, "misfit_landmark10_large_input.onnx", false,
     "landmark10out model does not fit"},
    {"TenPointFewerPoints", Kind::Landmark10, "misfit_landmark10_few_points.onnx", false,
     "landmark10out model does not fit"},
};

class FaceModelProcessorInitTest : public ::testing::TestWithParam<InitCase>, public lumotest::ModelTestContext {
};

TEST_P(FaceModelProcessorInitTest, AcceptsOnlyModelsItCanRead) {
    const InitCase& c = GetParam();
    lumo::AISetting setting = lumotest::modelSettingFor(lumotest::testModelPath(c.model));
    lumo::FaceRegion region;
    region.centerX = region.centerY = 32;
    region.width = region.height = 32;
    lumo::FaceLandmark landmark;
    lumo::FaceDetectResult detect;
    detect.faceCount = 7;  // untouched by a processor that cannot run

    bool accepted = false;
    // Starts at 0 so that the final check for -1 passes only if a refused processor was really
    // called and returned it.
    int run = 0;
    if (c.kind == Kind::Detect) {
        lumo::FaceMeshDetectBoxesProcessor processor;
        accepted = processor.init(context.get(), &setting);
        // Only a refused processor is run. The accepted rows end at init, as this test uploads no
        // frame for them to read.
        if (!accepted) run = processor.detectFace(&detect);
    } else if (c.kind == Kind::Landmark10) {
        lumo::FaceMeshLandmark10outModelProcessor processor;
        accepted = processor.init(context.get(), &setting);
        if (!accepted) {
            // Texture id 1 is not a texture this test created, so the input step has to return
            // without using it, and the invoke after it has to report -1.
            processor.faceLandmark10outInput(lumo::LumoTexture(1, 64, 64, 0), region);
            run = processor.invokeFacemes10outLandmark(&landmark);
        }
    } else {
        lumo::FaceMeshLandmarkModelProcessor processor;
        accepted = processor.init(context.get(), &setting);
        if (!accepted) {
            processor.faceLandmarkInput(1, region);
            run = processor.invokeFacemesLandmark(&landmark);
        }
    }

    EXPECT_EQ(accepted, c.accepted) << log.dump();
    bool reported16 = false;
    // The recorded pairs are error code and filter type. The list is searched rather than compared
    // whole, so further errors beside the expected one do not fail a row.
    for (const auto& error : errors.errors()) {
        if (error == std::make_pair(static_cast<int>(lumo::EngineError_InferenceFailed),
                                    static_cast<int>(lumo::FilterType_FaceMesh))) {
            reported16 = true;
        }
    }
    if (c.accepted) {
        EXPECT_TRUE(errors.errors().empty());
        return;
    }
    EXPECT_TRUE(reported16) << "error 16 for type 2086 expected";
    EXPECT_TRUE(log.contains(c.refusal, lumo::LogLevel_Error)) << log.dump();
    // A refused processor runs nothing and writes nothing.
    EXPECT_EQ(run, -1);
    // A row hands its processor only one of the two results. The 7 matters in detector rows and
    // the score in the landmark rows; the other check holds because nothing touched that object.
    EXPECT_EQ(detect.faceCount, 7);
    EXPECT_EQ(landmark.score, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Models, FaceModelProcessorInitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

}  // namespace
