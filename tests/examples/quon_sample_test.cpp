// The sample host behaves like a camera: every frame starts from a fresh copy of the picture, so
// the last frame's result is the first frame's, in the texture mode and both buffer modes; and a
// host context made with plain EGL gives the same picture as one made through the context layer.
// Its sticker and background flags reach the effects, and flags that contradict one another are
// refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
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

    // A 160 x 120 green screen with a red disc in the middle, written to the test's directory;
    // the flags that key it.
    std::string keyedScreen() {
        lumotest::Image screen(160, 120);
        lumotest::fillRect(&screen, 0, 0, 160, 120, lumotest::Rgba{0, 255, 0, 255});
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                if ((x - 80) * (x - 80) + (y - 60) * (y - 60) < 30 * 30) screen.set(x, y, red);
        const std::string input = (dir / "screen.png").string();
        EXPECT_TRUE(lumotest::writePng(input, screen));
        return "--input '" + input + "' --chroma-key 0,255,0 ";
    }
    // A plain blue background image; its path.
    std::string writeSky() {
        lumotest::Image sky(16, 16);
        lumotest::fillRect(&sky, 0, 0, 16, 16, blue);
        const std::string image = (dir / "sky_image.png").string();
        EXPECT_TRUE(lumotest::writePng(image, sky));
        return image;
    }

    const fs::path dir = fs::temp_directory_path() / ("quon-sample-" + std::to_string(::getpid()));
    const lumotest::Rgba red{220, 40, 40, 255}, blue{40, 90, 230, 255};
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
    // The colour sticker rather than the light one: the light's streaks follow the wall clock and
    // may miss her face on any one frame.
    const lumotest::Image cool = run("--frames 2 --pendant '" + data + "/stickers/colour'", "colour_sticker");
    ASSERT_EQ(cool.width, 512);
    EXPECT_GT(lumotest::maxChannelDifference(plain, cool), 8) << "the sticker's colour table applies";

    // The bundled common resources come with the default resource directories.
    const lumotest::Image softWarm = run(withModels + "--pendant '" + data + "/stickers/soft_warm'", "soft_warm");
    const lumotest::Image direct =
        run(withModels + "--smooth 40 --filter '" + data + "/filters/warm' --filter-intensity 80", "direct");
    ASSERT_EQ(softWarm.width, 512);
    EXPECT_GT(lumotest::maxChannelDifference(plain, softWarm), 8);
    EXPECT_EQ(lumotest::maxChannelDifference(softWarm, direct), 0);
}

// The scripted sample sticker with its common directory given: --frames runs them, the output
// holds the last, --output-every writes every K-th beside it.
TEST_F(SampleHost, ScriptedStickerFramesCanBeWrittenEveryKthFrame) {
    const std::string data = LUMO_SOURCE_DIR "/examples/data";
    const lumotest::Image plain = run("--frames 2", "plain");
    const lumotest::Image last = run("--common '" + data + "/resources/common' --pendant '" + data +
                                         "/stickers/party' --frames 4 --output-every 2",
                                     "party");
    ASSERT_EQ(last.width, 512);
    const lumotest::Image second = lumotest::loadPng((dir / "party_0002.png").string());
    const lumotest::Image fourth = lumotest::loadPng((dir / "party_0004.png").string());
    ASSERT_EQ(second.width, 512);
    ASSERT_EQ(fourth.width, 512);
    EXPECT_FALSE(fs::exists(dir / "party_0001.png"));
    EXPECT_FALSE(fs::exists(dir / "party_0003.png"));
    EXPECT_EQ(lumotest::maxChannelDifference(fourth, last), 0) << "the last frame is the output";
    // Frame 2 is still the chain's own picture; from frame 3 the sticker's glow lies on the edges.
    EXPECT_EQ(second.at(3, 256), plain.at(3, 256));
    EXPECT_GT(last.at(3, 256).r, plain.at(3, 256).r);
    EXPECT_FALSE(run("--frames 2 --output-every 0", "zero").width) << "refused";
}

// The brightest pixels' centre in `image`, to a fraction of a pixel.
void brightCentre(const lumotest::Image& image, double* x, double* row) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int i = 0; i < image.width; ++i)
            if (image.at(i, y).r > 200) sx += i + 0.5, sy += y + 0.5, n += 1;
    *x = n > 0 ? sx / n : -1;
    *row = n > 0 ? sy / n : -1;
}

// --canvas puts the picture in the middle of a larger grey frame; --motion moves it from frame
// to frame as its help says: 2 pixels a frame to the right, bobbing 20 pixels either way over 150
// frames, rolling. A white square in the middle of a small picture shows where the picture is.
TEST_F(SampleHost, CanvasAndMotionPlaceThePictureInEachFrame) {
    lumotest::Image picture(40, 40);
    lumotest::fillRect(&picture, 0, 0, 40, 40, lumotest::Rgba{20, 20, 20, 255});
    lumotest::fillRect(&picture, 16, 16, 24, 24, lumotest::kWhite);
    const std::string input = (dir / "square.png").string();
    ASSERT_TRUE(lumotest::writePng(input, picture));
    const lumotest::Image still = run("--input '" + input + "' --canvas 240x160 --frames 2", "still");
    ASSERT_EQ(still.width, 240);
    ASSERT_EQ(still.height, 160);
    EXPECT_EQ(still.at(2, 2), (lumotest::Rgba{128, 128, 128, 255}));
    double x = 0, row = 0;
    brightCentre(still, &x, &row);
    EXPECT_NEAR(x, 120, 0.5);
    EXPECT_NEAR(row, 80, 0.5);
    // The chain draws each call's previous frame: the 26th call shows the 25th frame, 24 from
    // the first, 48 pixels to the right and 20 sin(2 pi 24 / 150) down; the 25th call the 24th.
    const lumotest::Image moved =
        run("--input '" + input + "' --canvas 240x160 --motion 26 --output-every 25", "moved");
    ASSERT_EQ(moved.width, 240);
    brightCentre(moved, &x, &row);
    EXPECT_NEAR(x, 168, 0.5);
    EXPECT_NEAR(row, 80 + 20 * std::sin(2 * M_PI * 24 / 150), 0.5);
    brightCentre(lumotest::loadPng((dir / "moved_0025.png").string()), &x, &row);
    EXPECT_NEAR(x, 166, 0.5);
    EXPECT_FALSE(run("--canvas 640", "no_height").width) << "refused";
    EXPECT_FALSE(run("--motion 0", "no_frames").width) << "refused";
}

// A green screen keyed out with --chroma-key: each background flag puts its background behind the
// red disc, which stays as it is.
TEST_F(SampleHost, ChromaKeyFlagsPutTheirBackgroundBehindWhatIsLeft) {
    const std::string image = writeSky();
    const std::string keyed = keyedScreen();
    const lumotest::Rgba black{0, 0, 0, 255};
    for (const char* clip : {"0", "1", "2"}) {
        SCOPED_TRACE(clip);
        const lumotest::Image out = run(keyed + "--background '" + image + "' --clip " + clip, "keyed_over_sky");
        ASSERT_EQ(out.width, 160);
        EXPECT_EQ(out.at(80, 60), red);
        // The C functions' mode 0, centre zoom, puts the square image in the middle with black bars
        // beside it.
        EXPECT_EQ(out.at(5, 60), std::string(clip) == "0" ? black : blue);
    }
    // The rest of a uniform screen blurs and tiles into the same green: only the disc's edge is
    // touched, but the flags run.
    for (const char* flag : {"--background-blur 80", "--mosaic hexagon,20"}) {
        SCOPED_TRACE(flag);
        const lumotest::Image out = run(keyed + flag, "keyed");
        ASSERT_EQ(out.width, 160);
        EXPECT_EQ(out.at(80, 60), red);
    }
}

// A real backdrop is not pure green: keyed against its own green (0, 177, 64), the default
// similarity reaches as far as skin and keys her out; a lower one keeps her, the backdrop still
// keyed.
TEST_F(SampleHost, ChromaSimilarityDecidesWhetherSkinIsKeyedOut) {
    const lumotest::Rgba backdrop{0, 177, 64, 255}, skin{220, 170, 140, 255};
    lumotest::Image screen(160, 120);
    lumotest::fillRect(&screen, 0, 0, 160, 120, backdrop);
    lumotest::fillRect(&screen, 50, 30, 110, 90, skin);
    const std::string input = (dir / "real_green.png").string();
    ASSERT_TRUE(lumotest::writePng(input, screen));
    const std::string keyed = "--input '" + input + "' --chroma-key 0,177,64 --background '" + writeSky() + "' ";
    struct Case {
        const char* flags;
        lumotest::Rgba middle;
    };
    for (const Case& c : {Case{"", blue}, Case{"--chroma-similarity 67 --chroma-smoothness 80", blue},
                          Case{"--chroma-similarity 40", skin}}) {
        SCOPED_TRACE(c.flags);
        const lumotest::Image out = run(keyed + c.flags, "real_green_keyed");
        ASSERT_EQ(out.width, 160);
        EXPECT_EQ(out.at(80, 60), c.middle);
        EXPECT_EQ(out.at(10, 10), blue) << "the backdrop is keyed out";
    }
}

// What the sample host hands over that cannot be used reaches its error callback, which prints
// the code and the description on its standard output; that output holds only the sample host's
// own lines: the library's lines go to standard error.
TEST_F(SampleHost, ErrorsReachItsCallbackAndItsStandardOutputStaysItsOwn) {
    struct Case {
        const char* flags;
        const char* printed;  // the callback's line
    };
    const Case cases[] = {
        {"--models /nonexistent/models --sharpen 40",
         "error code=5000100 description=FileIO: File not found: /nonexistent/models"},
        {"--resources /nonexistent/resources --smooth 40", "error code=5000008 description=/nonexistent/resources/"},
        {"--pendant /nonexistent/sticker",
         "error code=5000008 description=sticker /nonexistent/sticker cannot be read: no such directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        const std::string command = "XDG_CACHE_HOME='" + dir.string() + "' EGL_PLATFORM=surfaceless '" LUMO_BINARY_DIR
                                    "/examples/quon_sample' " + std::string(c.flags) + " --frames 1 --output '" +
                                    (dir / "errors.png").string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string printed = lumotest::readFileBytes(out.string());
        const std::string logged = lumotest::readFileBytes(err.string());
        EXPECT_NE(printed.find(std::string(c.printed) + "\n"), std::string::npos) << printed;
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.rfind("error code=", 0) == 0 || line.rfind("input ", 0) == 0)
                << "not the sample host's own line: " << line;
        }
        EXPECT_NE(logged.find("vux init engine. error code: 0"), std::string::npos) << logged;
    }
}

TEST_F(SampleHost, ContradictoryOrMalformedBackgroundFlagsAreRefused) {
    for (const char* flags : {"--background a.png --background-blur 20", "--background-blur 20 --mosaic square,20",
                              "--clip 1", "--clip 3 --background a.png", "--mosaic circle,20", "--mosaic square",
                              "--mosaic square,101", "--chroma-key 0,255", "--chroma-key 0,256,0",
                              "--background-blur x", "--segment", "--background a.png --background-texture a.png",
                              "--foreground-rect 0,0,10,10", "--background a.png --foreground-rect 0,0,10",
                              "--background a.png --foreground-rect 0,0,0,10", "--fixed-clock -1",
                              "--fixed-clock soon", "--frames 0", "--smooth", "--chroma-similarity 40",
                              "--chroma-key 0,255,0 --chroma-smoothness 101"}) {
        SCOPED_TRACE(flags);
        const std::string command = "EGL_PLATFORM=surfaceless '" LUMO_BINARY_DIR "/examples/quon_sample' " +
                                    std::string(flags) + " --output '" + (dir / "refused.png").string() +
                                    "' > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        EXPECT_FALSE(fs::exists(dir / "refused.png"));
    }
}

}  // namespace

// The bundled face paint and the bundled rose makeup package on her face: her face changes (the
// cheeks turn pink; the lips and cheeks), the frame's corners stay; a blend mode outside 0..16 and
// a makeup intensity outside 0..100 are refused.
TEST_F(SampleHost, FaceFilmAndMakeupFlagsChangeHerFaceOnly) {
    EXPECT_TRUE(run("--film-blend 17", "refused_blend").pixels.empty());
    EXPECT_TRUE(run("--makeup-intensity 101", "refused_makeup").pixels.empty());
    std::string why;
    if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << why;
    const std::string models = "--models '" + lumotest::realModelsDir() + "/FaceDetection'";
    const lumotest::Image plain = run(models, "face_plain");
    ASSERT_EQ(plain.width, 512);
    struct Case {
        const char* name;
        std::string flags;
    };
    const Case cases[] = {
        {"film_painted", " --uv-face-film '" LUMO_SOURCE_DIR "/examples/data/films/paint/frame_0.png'"},
        {"makeup_rose", " --makeup '" LUMO_SOURCE_DIR "/examples/data/makeup/rose' --makeup-intensity 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lumotest::Image changed = run(models + c.flags, c.name);
        ASSERT_EQ(changed.width, 512);
        EXPECT_GT(lumotest::maxChannelDifference(plain, changed), 64);
        EXPECT_EQ(changed.at(20, 500), plain.at(20, 500));
        EXPECT_EQ(changed.at(500, 20), plain.at(500, 20));
    }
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

// The light streaks need the face mesh, which the sample host makes for them; at one fixed clock
// two runs draw the same streaks.
TEST_F(SampleHost, LightFlagDrawsStreaksOverHerFaceAtTheFixedClock) {
    std::string why;
    if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << why;
    const std::string models = "--models '" + lumotest::realModelsDir() + "/FaceDetection' --fixed-clock 5000 ";
    const lumotest::Image plain = run(models, "light_plain");
    const lumotest::Image lit = run(models + "--light", "light_on");
    const lumotest::Image again = run(models + "--light", "light_again");
    ASSERT_EQ(plain.width, 512);
    ASSERT_EQ(lit.width, 512);
    EXPECT_GT(lumotest::maxChannelDifference(plain, lit), 64) << "the light streaks over her face";
    EXPECT_EQ(lit.at(20, 500), plain.at(20, 500));
    EXPECT_EQ(lumotest::maxChannelDifference(lit, again), 0);
}

// A green screen with a red disc in the middle: a background handed over as the host's texture
// looks as the same image handed over as a file, and --foreground-rect draws what is left into
// its rectangle.
TEST_F(SampleHost, BackgroundTextureAndForegroundRectangle) {
    const std::string image = writeSky();
    const std::string keyed = keyedScreen();
    const lumotest::Image file = run(keyed + "--background '" + image + "'", "file");
    const lumotest::Image texture = run(keyed + "--background-texture '" + image + "'", "texture");
    ASSERT_EQ(file.width, 160);
    ASSERT_EQ(texture.width, 160);
    EXPECT_EQ(file.at(80, 60), red);
    EXPECT_EQ(file.at(5, 60), blue);
    EXPECT_EQ(lumotest::maxChannelDifference(file, texture), 0);

    // The frame drawn into the top left quarter: the disc's middle moves there.
    const lumotest::Image moved =
        run(keyed + "--background-texture '" + image + "' --foreground-rect 0,0,80,60", "moved");
    ASSERT_EQ(moved.width, 160);
    EXPECT_EQ(moved.at(40, 30), red);
    EXPECT_EQ(moved.at(80, 60), blue);
    EXPECT_EQ(moved.at(120, 90), blue);
}

// The advanced configuration reaches the library: with "performance=true;" the smoothing without
// a skin mask runs, which needs no face models.
TEST_F(SampleHost, AdvancedConfigurationSelectsTheCheaperSmoothing) {
    const lumotest::Image plain = run("", "smooth_plain");
    const lumotest::Image cheap = run("--advanced-config 'performance=true;' --smooth 100", "smooth_cheap");
    ASSERT_EQ(plain.width, 512);
    ASSERT_EQ(cheap.width, 512);
    EXPECT_GT(lumotest::maxChannelDifference(plain, cheap), 16);
}

TEST_F(SampleHost, VersionAndHelp) {
    const std::string sample = "'" LUMO_BINARY_DIR "/examples/quon_sample' ";
    for (const char* flag : {"--version", "--help", "-h"}) {
        SCOPED_TRACE(flag);
        const int status = std::system((sample + flag + " > '" + (dir / "printed.txt").string() + "'").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string printed = lumotest::readFileBytes((dir / "printed.txt").string());
        EXPECT_NE(printed.find(std::string(flag) == "--version" ? "quon_effects 1." : "--smooth N"), std::string::npos)
            << printed;
    }
}
