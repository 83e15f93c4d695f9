// The face film filters on real GL at 640 x 480 (the engine's inner size for that frame, so the
// film draws on the frame itself): a film whose frame marks face points lands the marks on the
// live face's points with the real face models, for both reference layouts; every blend mode
// against the blend library itself; and frames without a face, a film or a reference layout
// pass unchanged.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "QuonBlendLibrary.h"
#include "ai/face/FaceMeshTopology.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_film/FrameAnimation.h"
#include "gl/GLProgram.h"
#include "gl/GLUtils.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/ImageTransforms.h"
#include "support/MemoryFileIO.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFilmSize = 512;
const std::string kCommonPath = std::string(LUMO_SOURCE_DIR) + "/examples/data/resources/common";
const std::string kFilmFile = "film/frame.png";

// The sample portrait turned by `degrees` (counter-clockwise as seen) and scaled about its centre,
// in the middle of a grey 640 x 480 frame.
Image portraitOnCanvas(const Image& portrait, double degrees, double scale) {
    return lumotest::turnedOnCanvas(portrait, kWidth, kHeight, degrees, scale, Rgba{90, 90, 90, 255});
}

std::string encode(const Image& image) { return lumotest::encodePng(image.width, image.height, 4, image.pixels); }

struct Mark {
    int point;
    Rgba color;
};
// Nose tip, both cheeks, forehead and chin: inside the face, away from its openings.
const Mark kMarks[] = {{1, {255, 0, 0, 255}},
                       {50, {0, 255, 0, 255}},
                       {280, {0, 0, 255, 255}},
                       {151, {255, 255, 0, 255}},
                       {199, {0, 255, 255, 255}}};

// A transparent film frame with a disc of each mark's colour where its point lies in the layout
// (texture coordinates of the frame, rows top first).
Image markedFrame(const float (*layout)[2]) {
    Image frame(kFilmSize, kFilmSize);
    for (const Mark& mark : kMarks) {
        const float cx = layout[mark.point][0] * kFilmSize, cy = layout[mark.point][1] * kFilmSize;
        for (int row = 0; row < kFilmSize; ++row) {
            for (int x = 0; x < kFilmSize; ++x) {
                if (std::hypot(x + 0.5f - cx, row + 0.5f - cy) <= 7.0f) frame.set(x, row, mark.color);
            }
        }
    }
    return frame;
}

bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Quon blend of a frame with one colour, by the blend library itself: what the film must give
// where it covers the face with a frame of that colour.
class BlendReferenceProgram : public GLProgram {
public:
    void init() override {
        const std::string fragment = std::string("#version 100\n") + kQuonBlendLibrary + R"(
uniform sampler2D uTexture;
uniform vec4 uBlend;
uniform int uMode;
varying vec2 vTexCoord;
void main() { gl_FragColor = quon_blend(texture2D(uTexture, vTexCoord), uBlend, uMode); }
)";
        programHandle = createProgram(kDefaultVertexShader, fragment.c_str());
    }
    int onDraw(DrawParams* params) override {
        bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
        setUniform4f("uBlend", blend.r / 255.0f, blend.g / 255.0f, blend.b / 255.0f, blend.a / 255.0f);
        setUniform1i("uMode", mode);
        bindStandardQuad(kMirrorMatrix);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        return 0;
    }
    Rgba blend{};
    int mode = 0;
};

Image blendReference(const Image& base, Rgba blend, int mode) {
    lumotest::ProgramCanvas canvas;
    lumo::LumoTexture texture = canvas.upload(base);
    lumo::LumoTexture target = canvas.target(base.width, base.height);
    BlendReferenceProgram program;
    program.init();
    program.blend = blend;
    program.mode = mode;
    DrawParams params;
    params.textures = &texture;
    params.viewport = lumo::LumoRectangle(0, 0, base.width, base.height);
    program.draw(&params);
    return canvas.read(target);
}

class FaceFilmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        portrait = lumotest::loadPng(lumotest::astronautImagePath());
        ASSERT_EQ(portrait.width, 512);
        const std::string normalFace = kCommonPath + "/res/normal_face.png";
        files.files[normalFace] = lumotest::readFileBytes(normalFace);
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
    }
    void TearDown() override { lumo::getService()->setFileIO(previous); }

    // Service settings with the common resources and, when given, the face mesh models.
    static lumo::LumoServiceSettings settingsWith(const std::vector<lumo::ModelSetting>& faceModels) {
        lumo::LumoServiceSettings settings;
        settings.setCommonPath(kCommonPath.c_str());
        if (!faceModels.empty()) {
            lumo::FilterModelSettings models;
            models.setFilterType(lumo::FilterType_FaceMesh);
            models.setModelSettings(faceModels.data(), static_cast<int>(faceModels.size()));
            settings.setFilterModelSettings(&models, 1);
        }
        return settings;
    }

    // The film filter of `type` in the harness, with `frame` as its one-frame film, playing in
    // `mode`, once its frame is decoded and its reference layout worked out.
    std::shared_ptr<lumo::filter::FaceFilmFilter> playFilm(lumotest::EffectHarness& harness, lumo::FilterType type,
                                                           const Image& frame, int mode, bool start = true) {
        files.files[kFilmFile] = encode(frame);
        EXPECT_NE(harness.createFilter(type), nullptr);
        auto film = std::dynamic_pointer_cast<lumo::filter::FaceFilmFilter>(
            harness.engine().getFilterManager()->findByType(type));
        if (!film) return nullptr;
        std::shared_ptr<lumo::LumoContext> context = harness.engine().getContext();
        context->runOnThread([&] {
            film->setTarget({kFilmFile}, 10);
            film->setBlendType(mode);
            if (start) film->start(0, -1);
        });
        settle(harness, *film);
        return film;
    }

    // Returns once the film's thread and then the render thread have run what was posted so far.
    static void settle(lumotest::EffectHarness& harness, lumo::filter::FaceFilmFilter& film) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> drained = done->get_future();
        film.getAnimation()->runOnThreadAsync([done] { done->set_value(); });
        drained.wait();
        harness.engine().getContext()->runOnThread([] {});
    }

    lumotest::HostContext host;
    Image portrait;
    lumotest::MemoryFileIO files;
    lumo::IFileIO* previous = nullptr;
};

// ---- marks on the live face, with the real face models -------------------------------------

struct LayoutCase {
    const char* name;
    lumo::FilterType type;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class FaceFilmMarksTest : public FaceFilmTest, public ::testing::WithParamInterface<LayoutCase> {};

// Her face turned by 15 degrees and enlarged (the detector finds faces in landscape frames only
// when fairly large): the marks of the film frame, placed at points
// of the reference layout, land on the same points of the face the face mesh finds there.
TEST_P(FaceFilmMarksTest, MarksLandOnTheLiveFacesPoints) {
    std::string why;
    const std::vector<lumo::ModelSetting> models = lumotest::realFaceModelSettings(&why);
    if (models.empty()) GTEST_SKIP() << why;
    // Where the points lie in the film's frames: the normal face (her portrait) as the face
    // models see it, or the mesh's texture layout.
    float layout[lumo::kFaceMeshPointCount][2];
    if (GetParam().type == lumo::FilterType_FaceFilm) {
        lumotest::TestFace reference;
        ASSERT_TRUE(lumotest::realPortraitFace(&reference, &why)) << why;
        for (int i = 0; i < lumo::kFaceMeshPointCount; ++i) {
            layout[i][0] = reference.landmarks.faces[0].points[i][0] / reference.width;
            layout[i][1] = 1.0f - reference.landmarks.faces[0].points[i][1] / reference.height;
        }
    } else {
        int count = 0;
        const float* uvs = lumo::getFaceMeshUVs(&count);
        std::copy(uvs, uvs + 2 * lumo::kFaceMeshPointCount, &layout[0][0]);
    }
    lumotest::ScopedServiceSettings settings(settingsWith(models));
    const Image live = portraitOnCanvas(portrait, 15.0, 1.2);
    lumotest::EffectHarness harness(kWidth, kHeight);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    auto film = playFilm(harness, GetParam().type, markedFrame(layout), 16);
    ASSERT_TRUE(film && film->isSourceReady());
    const Image out = harness.render(live, 3);
    for (const auto& [code, type] : harness.errors().errors()) ADD_FAILURE() << "error " << code << " of " << type;

    auto faces = std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
        harness.engine().getContext()->getOutputData(lumo::OutputDataKey_FaceLandmark));
    ASSERT_TRUE(faces && faces->faceCount > 0);
    for (const Mark& mark : kMarks) {
        const float x = faces->faces[0].points[mark.point][0];
        const float row = static_cast<float>(lumotest::rowOfFaceY(faces->faces[0].points[mark.point][1], kHeight));
        double sumX = 0, sumRow = 0;
        int count = 0;
        for (int r = static_cast<int>(row) - 20; r <= static_cast<int>(row) + 20; ++r) {
            for (int c = static_cast<int>(x) - 20; c <= static_cast<int>(x) + 20; ++c) {
                if (r < 0 || c < 0 || r >= kHeight || c >= kWidth || !near(out.at(c, r), mark.color, 60)) continue;
                sumX += c + 0.5;
                sumRow += r + 0.5;
                ++count;
            }
        }
        ASSERT_GT(count, 12) << "mark of point " << mark.point << " not found near (" << x << ", " << row << ")";
        EXPECT_LE(std::hypot(sumX / count - x, sumRow / count - row), 4.0)
            << "point " << mark.point << ": mark centred at (" << sumX / count << ", " << sumRow / count
            << "), the face's point at (" << x << ", " << row << ")";
    }
    EXPECT_TRUE(lumotest::matchesGolden(std::string("face_film_marks_") + GetParam().name, out));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FaceFilmMarksTest,
                         ::testing::Values(LayoutCase{"normal_face", lumo::FilterType_FaceFilm},
                                           LayoutCase{"uv", lumo::FilterType_UVFaceFilm}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The bundled face paint (cheek blush and a striped forehead band) on the portrait, with the real
// face models: what a user of the sample host's --uv-face-film sees.
TEST_F(FaceFilmTest, BundledPaintOnThePortraitMatchesItsGolden) {
    std::string why;
    const std::vector<lumo::ModelSetting> models = lumotest::realFaceModelSettings(&why);
    if (models.empty()) GTEST_SKIP() << why;
    lumotest::ScopedServiceSettings settings(settingsWith(models));
    lumotest::EffectHarness harness(portrait.width, portrait.height);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    const Image paint = lumotest::loadPng(std::string(LUMO_SOURCE_DIR) + "/examples/data/films/paint/frame_0.png");
    ASSERT_GT(paint.width, 0);
    ASSERT_NE(playFilm(harness, lumo::FilterType_UVFaceFilm, paint, 16), nullptr);
    EXPECT_TRUE(lumotest::matchesGolden("uv_face_film_paint", harness.render(portrait, 3)));
}

// ---- blend modes, over a published face ------------------------------------------------------

// The canonical face over her face on the 640 x 480 frame, scoring well above the film's 10.
lumotest::TestFace liveTestFace() {
    lumotest::TestFace face = lumotest::canonicalFace(kWidth, kHeight, 250.0f, 60.0f, 390.0f, 230.0f);
    face.landmarks.faces[0].score = 20.0f;
    return face;
}

// A flat film colour, partly transparent, so that the modes reading the film's alpha show it.
constexpr Rgba kFilmColor{115, 140, 128, 204};

struct ModeCase {
    int mode;
    const char* name;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class FaceFilmBlendTest : public FaceFilmTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    // The pixels a film covers on `live`: a marker film drawn as it is (mode 0).
    Image coveredBy(const Image& live) {
        lumotest::EffectHarness harness(kWidth, kHeight);
        EXPECT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
        EXPECT_NE(playFilm(harness, lumo::FilterType_UVFaceFilm, lumotest::solidImage(64, 64, kMarker), 0), nullptr);
        return harness.render(live);
    }

    // Where the film covers the face (`covered`), every pixel of `out` is the blend library's
    // result for the camera pixel and the film colour in `mode`, within a level; everywhere else
    // the frame is as it came. Empty when so, else the first pixel that is not.
    static std::string firstWrongPixel(const Image& out, const Image& covered, const Image& live, int mode) {
        const Image expected = blendReference(live, kFilmColor, mode);
        int coveredCount = 0;
        for (int row = 0; row < kHeight; ++row) {
            for (int x = 0; x < kWidth; ++x) {
                const bool onFace = covered.at(x, row) == kMarker;
                coveredCount += onFace ? 1 : 0;
                const Rgba want = onFace ? expected.at(x, row) : live.at(x, row);
                const Rgba got = out.at(x, row);
                if (std::abs(got.r - want.r) > 1 || std::abs(got.g - want.g) > 1 || std::abs(got.b - want.b) > 1 ||
                    std::abs(got.a - want.a) > 1) {
                    return "(" + std::to_string(x) + ", " + std::to_string(row) + ") " + (onFace ? "on" : "off") +
                           " the face: got " + std::to_string(got.r) + "," + std::to_string(got.g) + "," +
                           std::to_string(got.b) + "," + std::to_string(got.a) + " want " + std::to_string(want.r) +
                           "," + std::to_string(want.g) + "," + std::to_string(want.b) + "," + std::to_string(want.a);
                }
            }
        }
        return coveredCount > 10000 ? "" : "the film covers only " + std::to_string(coveredCount) + " pixels";
    }

    static constexpr Rgba kMarker{255, 0, 255, 255};
};

TEST_P(FaceFilmBlendTest, CoveredPixelsAreTheLibrarysBlend) {
    lumotest::ScopedPublishedFace face(liveTestFace());
    lumotest::ScopedServiceSettings settings(settingsWith({}));
    const Image live = portraitOnCanvas(portrait, 0.0, 1.0);
    const Image covered = coveredBy(live);
    lumotest::EffectHarness harness(kWidth, kHeight);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    ASSERT_NE(playFilm(harness, lumo::FilterType_UVFaceFilm, lumotest::solidImage(64, 64, kFilmColor), GetParam().mode),
              nullptr);
    EXPECT_EQ(firstWrongPixel(harness.render(live), covered, live, GetParam().mode), "");
}

// A script may change a playing film's mode between any two frames: each frame is drawn in the
// mode set before it, back and forth and out of the library's range.
TEST_F(FaceFilmBlendTest, EachFrameIsDrawnInTheModeSetBeforeIt) {
    lumotest::ScopedPublishedFace face(liveTestFace());
    lumotest::ScopedServiceSettings settings(settingsWith({}));
    const Image live = portraitOnCanvas(portrait, 0.0, 1.0);
    const Image covered = coveredBy(live);
    lumotest::EffectHarness harness(kWidth, kHeight);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    std::shared_ptr<lumo::filter::FaceFilmFilter> film =
        playFilm(harness, lumo::FilterType_UVFaceFilm, lumotest::solidImage(64, 64, kFilmColor), 2);
    ASSERT_NE(film, nullptr);
    for (int mode : {2, 9, -3, 2, 40, 16}) {
        SCOPED_TRACE(mode);
        harness.engine().getContext()->runOnThread([&] { film->setBlendType(mode); });
        EXPECT_EQ(firstWrongPixel(harness.render(live), covered, live, mode), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FaceFilmBlendTest,
    ::testing::Values(ModeCase{0, "None"}, ModeCase{1, "Darken"}, ModeCase{2, "Multiply"}, ModeCase{3, "ColorBurn"},
                      ModeCase{4, "LinearBurn"}, ModeCase{5, "Lighten"}, ModeCase{6, "Screen"},
                      ModeCase{7, "ColorDodge"}, ModeCase{8, "LinearDodge"}, ModeCase{9, "Overlay"},
                      ModeCase{10, "SoftLight"}, ModeCase{11, "HardLight"}, ModeCase{12, "VividLight"},
                      ModeCase{13, "LinearLight"}, ModeCase{14, "PinLight"}, ModeCase{15, "Segment"},
                      ModeCase{16, "Opacity"}, ModeCase{17, "OutOfRangeIsRed"}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// ---- frames that pass unchanged ---------------------------------------------------------------

struct PassCase {
    const char* name;
    float score;        // of the published face; 0: a result without faces
    bool start;         // the film was started
    bool stopAfterwards;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class FaceFilmPassTest : public FaceFilmTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(FaceFilmPassTest, TheFrameComesBackUnchanged) {
    lumotest::TestFace face = liveTestFace();
    if (GetParam().score > 0) {
        face.landmarks.faces[0].score = GetParam().score;
    } else {
        face.landmarks.faceCount = 0;
    }
    lumotest::ScopedPublishedFace published(face);
    lumotest::ScopedServiceSettings settings(settingsWith({}));
    const Image live = portraitOnCanvas(portrait, 0.0, 1.0);
    lumotest::EffectHarness harness(kWidth, kHeight);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    auto film = playFilm(harness, lumo::FilterType_UVFaceFilm, lumotest::solidImage(64, 64, {255, 0, 255, 255}), 0,
                         GetParam().start);
    ASSERT_NE(film, nullptr);
    if (GetParam().stopAfterwards) {
        harness.render(live);
        harness.engine().getContext()->runOnThread([&] { film->stop(); });
    }
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(live), live), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceFilmPassTest,
    ::testing::Values(PassCase{"NoFace", 0.0f, true, false}, PassCase{"FaceScoringExactlyTen", 10.0f, true, false},
                      PassCase{"NotStarted", 20.0f, false, false}, PassCase{"Stopped", 20.0f, true, true}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// Without face mesh model settings the normal face cannot be analysed: error 15 for the face mesh
// filter type, and the film draws nothing.
TEST_F(FaceFilmTest, WithoutFaceModelsTheReferenceFaceReportsError15) {
    lumotest::ScopedPublishedFace published(liveTestFace());
    lumotest::ScopedServiceSettings settings(settingsWith({}));
    lumotest::LogCapture log;
    const Image live = portraitOnCanvas(portrait, 0.0, 1.0);
    lumotest::EffectHarness harness(kWidth, kHeight);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    auto film = playFilm(harness, lumo::FilterType_FaceFilm, lumotest::solidImage(64, 64, {255, 0, 255, 255}), 0);
    ASSERT_TRUE(film && film->isSourceReady());
    EXPECT_TRUE(log.contains("FaceFilmFilter: modelPath is null, did you set the modelSetting? This filter need two modelSettings"));
    const std::vector<std::pair<int, int>> expected = {{lumo::EngineError_ModelPathMissing, lumo::FilterType_FaceMesh}};
    EXPECT_EQ(harness.errors().take(), expected);
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(live), live), 0);
}

TEST_F(FaceFilmTest, WithoutTheNormalFaceTheFilmDrawsNothing) {
    lumotest::ScopedPublishedFace published(liveTestFace());
    lumo::LumoServiceSettings withoutCommon = settingsWith({});
    withoutCommon.setCommonPath("/nonexistent");
    lumotest::ScopedServiceSettings settings(withoutCommon);
    lumotest::LogCapture log;
    const Image live = portraitOnCanvas(portrait, 0.0, 1.0);
    lumotest::EffectHarness harness(kWidth, kHeight);
    ASSERT_NE(harness.createFilter(lumo::FilterType_FaceMesh), nullptr);
    auto film = playFilm(harness, lumo::FilterType_FaceFilm, lumotest::solidImage(64, 64, {255, 0, 255, 255}), 0);
    ASSERT_TRUE(film && film->isSourceReady());
    EXPECT_TRUE(log.contains("FaceFilmFilter normalFacePath[/nonexistent/res/normal_face.png] not exist!"));
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(live), live), 0);
}

}  // namespace
