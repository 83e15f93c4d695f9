// What goes wrong reaches the host through its error callback, through the C functions alone, as
// a host application calls them: the SDK code, a description that names the cause, and nothing on
// standard output, which belongs to the host (it may be writing video there). Also: a texture the
// host made without setting its filters reads as it looks, and a clean session logs no warning.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EffectsManager.h"
#include "core/ILumoEngine.h"
#include "core/Log.h"
#include "quon_effects.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "support/StickerDirectory.h"
#include "support/TestFilters.h"

namespace {

constexpr int kSide = 64;

struct Received {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> errors;
};
Received gReceived;
void onError(void*, int code, const char* description) {
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    gReceived.errors.emplace_back(code, description ? description : "(null)");
}
std::vector<std::pair<int, std::string>> takeErrors() {
    std::lock_guard<std::mutex> lock(gReceived.mutex);
    return std::exchange(gReceived.errors, {});
}

// One host session: its GL context, a frame texture, a scratch directory for packages.
struct Session {
    lumotest::HostContext host;
    lumotest::StickerDirectory files;
    lumotest::Image picture = lumotest::quadrantPattern(kSide, kSide);
    GLuint texture = lumotest::uploadTexture(picture);
    quon_effects_handle handle = nullptr;

    Session() {
        // Errors of earlier settings calls are held for every instance made after them, until
        // the next call of the same function: a call with no directories starts afresh.
        const char* none[] = {nullptr};
        quon_effects_set_models(none, 0);
        quon_effects_set_resources(none, 0);
    }
    ~Session() {
        quon_effects_destroy(&handle);
        lumotest::deleteTexture(texture);
    }
    void create() {
        quon_effects_create(&handle);
        quon_register_error_callback(handle, onError);
    }
    void start() {
        create();
        quon_effects_init_env(handle, kSide, kSide);
    }
    int frame(int format) {
        return quon_effects_process_texture(handle, static_cast<int>(texture),
                                            quon_effects_video_frame_param{kSide, kSide, format});
    }
};

struct HostCase {
    const char* name;
    std::function<void(Session&)> act;
    int code;                      // every error the callback receives has it
    int count;                     // how many it receives
    std::function<std::string(const Session&)> cause;  // a text the first description holds
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

const char* const kMissing = "/nonexistent/quon-host-case";

const HostCase kCases[] = {
    {"ModelDirectoryMissingBeforeCreate",
     [](Session& s) {
         const char* paths[] = {kMissing};
         quon_effects_set_models(paths, 1);  // no instance exists yet: held for the next one
         s.create();
     },
     5000100, 1, [](const Session&) { return std::string("FileIO: File not found: ") + kMissing; }},
    {"ModelConfigurationNotJson",
     [](Session& s) {
         s.files.write("models/config.json", "{\"models\": [");
         const std::string path = s.files.path("models");
         const char* paths[] = {path.c_str()};
         quon_effects_set_models(paths, 1);
         s.create();
     },
     5000100, 1, [](const Session& s) { return "Json Parse Error: " + s.files.path("models") + "/config.json"; }},
    {"ResourceDirectoryMissingBeforeCreate",
     [](Session& s) {
         const char* paths[] = {kMissing};
         quon_effects_set_resources(paths, 1);
         s.create();
     },
     5000008, 2, [](const Session&) { return std::string(kMissing) + "/"; }},
    {"StickerDirectoryMissing",
     [](Session& s) {
         s.start();
         quon_effects_set_pendant(s.handle, kMissing);
     },
     5000008, 1, [](const Session&) { return std::string("sticker ") + kMissing + " cannot be read: no such directory"; }},
    {"StickerWithoutFilterConfig",
     [](Session& s) {
         s.files.write("sticker/res/star.png", "");
         s.create();
         // Set before the environment: applied, and reported, while it comes up.
         quon_effects_set_pendant(s.handle, s.files.path("sticker").c_str());
         quon_effects_init_env(s.handle, kSide, kSide);
     },
     5000008, 1, [](const Session& s) { return "sticker " + s.files.path("sticker") + " cannot be read: no filter.config in it"; }},
    {"TextureInAMemoryLayout",
     [](Session& s) {
         s.start();
         for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(s.frame(3), static_cast<int>(s.texture));
         EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(s.texture, kSide, kSide), s.picture), 0)
             << "the frame comes back untouched";
     },
     5000109, 1, [](const Session&) { return std::string("colour format I420 is no texture format"); }},
    {"SegmentationWithoutModels",
     [](Session& s) {
         s.start();
         quon_effects_enable_portrait_segmentation(s.handle, true);
     },
     5000100, 1, [](const Session&) { return std::string("modelPath is null"); }},
    {"LookupTableMissing",
     [](Session& s) {
         s.start();
         quon_effects_set_filter(s.handle, kMissing);
     },
     5000104, 1, [](const Session&) { return std::string("lookupTablePath is empty or not exist!"); }},
};

class HostFacingErrors : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostFacingErrors, ReachTheCallbackWithTheirCauseAndNothingOnStandardOutput) {
    const HostCase& c = GetParam();
    std::string printed;
    std::vector<std::pair<int, std::string>> errors;
    {
        Session session;
        ASSERT_TRUE(session.host.ok());
        takeErrors();
        ::testing::internal::CaptureStdout();
        c.act(session);
        std::fflush(stdout);
        printed = ::testing::internal::GetCapturedStdout();
        errors = takeErrors();
        ASSERT_FALSE(errors.empty()) << "nothing reached the callback";
        EXPECT_NE(errors.front().second.find(c.cause(session)), std::string::npos)
            << "description: " << errors.front().second << "\nexpected it to hold: " << c.cause(session);
    }
    EXPECT_EQ(static_cast<int>(errors.size()), c.count);
    for (const auto& error : errors) EXPECT_EQ(error.first, c.code) << error.second;
    EXPECT_EQ(printed, "") << "standard output belongs to the host";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostFacingErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// A host texture uploaded without setting its filters is incomplete for GL's default minification
// filter (it wants mipmaps): sampled as it stands it reads black. It comes through as it looks (one
// colour, so the scaling to the inner size changes nothing), and its parameters are as the host
// left them.
TEST(HostTextures, AnIncompleteTextureReadsAsItLooksAndKeepsItsParameters) {
    Session session;
    ASSERT_TRUE(session.host.ok());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) session.picture.set(x, y, {200, 120, 40, 255});
    GLuint bare = 0;
    glGenTextures(1, &bare);
    glBindTexture(GL_TEXTURE_2D, bare);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, session.picture.pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
    session.start();
    quon_effects_video_frame_param param{kSide, kSide, 2};
    for (int frame = 0; frame < 2; ++frame) quon_effects_process_texture(session.handle, static_cast<int>(bare), param);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(bare, kSide, kSide), session.picture), 0);
    GLint minFilter = 0, wrap = 0;
    glBindTexture(GL_TEXTURE_2D, bare);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_TRUE(takeErrors().empty());
    lumotest::deleteTexture(bare);
}

// The normal order of a session (create, environment, frames, un-init, destroy) logs no warning
// and no error, and prints nothing on standard output.
TEST(HostSession, ACleanSessionLogsNoWarningAndPrintsNothing) {
    lumotest::LogCapture log;
    ::testing::internal::CaptureStdout();
    {
        Session session;
        ASSERT_TRUE(session.host.ok());
        session.start();
        quon_effects_enable_sharpen(session.handle, true);
        for (int frame = 0; frame < 2; ++frame) session.frame(2);
        quon_effects_uninit_env(session.handle);
        quon_effects_destroy(&session.handle);
    }
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    for (const auto& record : log.records())
        EXPECT_LT(record.level, lumo::LogLevel_Warn) << record.function << ": " << record.message;
    EXPECT_TRUE(takeErrors().empty());
}

}  // namespace
