// The sample host behaves like a camera: every frame starts from a fresh copy of the picture, so
// the last frame's result is the first frame's, in the texture mode and both buffer modes; and a
// host context made with plain EGL gives the same picture as one made through the context layer.
// Its face-shape flags reach the effects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"

namespace fs = std::filesystem;

namespace {

class SampleHost : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the sample host and returns the picture it wrote (empty when it failed).
    lumotest::Image run(const std::string& arguments, const std::string& name) {
        const fs::path out = dir / (name + ".png");
        const std::string command = "XDG_CACHE_HOME='" + dir.string() + "' EGL_PLATFORM=surfaceless '" LUMO_BINARY_DIR
                                    "/examples/quon_sample' " + arguments + " --output '" + out.string() +
                                    "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
        return lumotest::loadPng(out.string());
    }

    const fs::path dir = fs::temp_directory_path() / ("quon-sample-" + std::to_string(::getpid()));
};

TEST_F(SampleHost, LastFrameOfSeveralIsTheFirstFrame) {
    struct Case {
        const char* name;
        const char* arguments;
    } cases[] = {
        {"texture", ""},
        {"texture_plain_egl", "--plain-egl"},
        {"rgba", "--buffer rgba"},
        {"i420", "--buffer i420"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lumotest::Image one = run(std::string(c.arguments) + " --frames 1", std::string(c.name) + "_1");
        const lumotest::Image three = run(std::string(c.arguments) + " --frames 3", std::string(c.name) + "_3");
        ASSERT_EQ(one.width, 512);
        ASSERT_EQ(three.width, 512);
        EXPECT_EQ(lumotest::maxChannelDifference(one, three), 0);
    }
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::loadPng((dir / "texture_1.png").string()),
                                             lumotest::loadPng((dir / "texture_plain_egl_1.png").string())),
              0)
        << "the plain EGL context gives the same picture";
}

TEST_F(SampleHost, PendantFlagSetsTheBundledStickers) {
    const std::string models = lumotest::realModelsDir() + "/FaceDetection";
    if (!fs::exists(models)) GTEST_SKIP() << "skipped: no face models in " << models;
    const std::string data = LUMO_SOURCE_DIR "/examples/data";
    const std::string withModels = "--frames 2 --models '" + models + "' ";
    const lumotest::Image plain = run("--frames 2", "plain");
    const lumotest::Image lit = run(withModels + "--pendant '" + data + "/stickers/light'", "light_sticker");
    ASSERT_EQ(lit.width, 512);
    EXPECT_GT(lumotest::maxChannelDifference(plain, lit), 64) << "the light streaks over her face";
    EXPECT_EQ(lit.at(20, 500), plain.at(20, 500)) << "the rest of the picture stays";

    // The bundled common resources come with the default resource directories.
    const lumotest::Image softWarm = run(withModels + "--pendant '" + data + "/stickers/soft_warm'", "soft_warm");
    const lumotest::Image direct =
        run(withModels + "--smooth 40 --filter '" + data + "/filters/warm' --filter-intensity 80", "direct");
    ASSERT_EQ(softWarm.width, 512);
    EXPECT_GT(lumotest::maxChannelDifference(plain, softWarm), 8);
    EXPECT_EQ(lumotest::maxChannelDifference(softWarm, direct), 0);
}

}  // namespace

// The bundled face paint plays on her face: her cheeks turn pink, the frame's corners stay; a blend
// mode outside 0..16 is refused.
TEST_F(SampleHost, FaceFilmFlagPaintsHerFace) {
    EXPECT_TRUE(run("--film-blend 17", "refused_blend").pixels.empty());
    std::string why;
    if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << why;
    const std::string models = "--models '" + lumotest::realModelsDir() + "/FaceDetection'";
    const std::string film = LUMO_SOURCE_DIR "/examples/data/films/paint/frame_0.png";
    const lumotest::Image plain = run(models, "film_plain");
    const lumotest::Image painted = run(models + " --uv-face-film '" + film + "'", "film_painted");
    ASSERT_EQ(plain.width, 512);
    ASSERT_EQ(painted.width, 512);
    EXPECT_GT(lumotest::maxChannelDifference(plain, painted), 64);
    EXPECT_EQ(painted.at(20, 500), plain.at(20, 500));
    EXPECT_EQ(painted.at(500, 20), plain.at(500, 20));
}

// The first face's cut-out goes to its own PNG: a square of half the inner size's shorter side,
// her face opaque in the middle and the corners transparent.
TEST_F(SampleHost, FaceCutoutFlagWritesTheFaceSquare) {
    std::string why;
    if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << why;
    const fs::path cutout = dir / "cutout.png";
    const lumotest::Image frame = run("--models '" + lumotest::realModelsDir() + "/FaceDetection' --face-cutout '" +
                                          cutout.string() + "'",
                                      "cutout_frame");
    ASSERT_EQ(frame.width, 512);
    const lumotest::Image square = lumotest::loadPng(cutout.string());
    ASSERT_EQ(square.width, 270);
    ASSERT_EQ(square.height, 270);
    EXPECT_EQ(square.at(135, 135).a, 255);
    EXPECT_EQ(square.at(0, 0).a, 0);
    EXPECT_EQ(square.at(269, 269).a, 0);
}
