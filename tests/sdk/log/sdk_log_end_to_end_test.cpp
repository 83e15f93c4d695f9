// The sample host's run writes the SDK log file: the banner as head record, then the create line.
// The host runs as its own process so the process-wide log starts fresh and is drained at exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "log/LogScramble.h"

namespace fs = std::filesystem;

TEST(SdkLogEndToEnd, SampleRunWritesHeadRecordAndCallLines) {
    fs::path cache = fs::temp_directory_path() / ("quon-log-e2e-" + std::to_string(::getpid()));
    fs::remove_all(cache);
    fs::create_directories(cache);
    std::string command = "XDG_CACHE_HOME='" + cache.string() + "' EGL_PLATFORM=surfaceless '" LUMO_BINARY_DIR
                          "/examples/quon_sample' --frames 2 --output '" + (cache / "out.png").string() +
                          "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ifstream file(cache / "VuxLogs" / "VuxLog.txt", std::ios::binary);
    ASSERT_TRUE(file.good()) << "no log file under " << cache;
    std::stringstream raw;
    raw << file.rdbuf();
    std::string text = quon::decodeSdkLog(raw.str(), quon::sdkLogScrambleKey());
    std::istringstream lines(text);
    std::string first;
    std::getline(lines, first);
    EXPECT_NE(first.find("[headinfo]"), std::string::npos) << first;
    EXPECT_NE(first.find("EffectsVersion: 1.1.0.393-release, LumoVersion: 1.2.5.191"), std::string::npos) << first;
    EXPECT_NE(text.find("[quon_effects_create] handle = 0x"), std::string::npos);
    EXPECT_NE(text.find("[quon_effects_init_env] handle = 0x"), std::string::npos);
    EXPECT_NE(text.find("[quon_effects_destroy] handle = 0x"), std::string::npos);
    // Scrambled on disk: the clear text is not there as such.
    EXPECT_EQ(raw.str().find("quon_effects_create"), std::string::npos);
    fs::remove_all(cache);
}
