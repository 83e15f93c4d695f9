// The record formatter and the record scrambling.
#include "log/LogScramble.h"
#include "log/SdkLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quon {
namespace {

// One row of the table below. The call is wrapped in a closure because each row passes a different
// number and mix of argument types, which plain data could not hold; nothing is formatted until
// the loop calls build().
struct FormatCase {
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

// The rows fix these rules: a placeholder is a percent sign plus whichever character follows, so
// the letter never picks the format and the argument's type does. "%d" with "/data/models" prints
// the path, and "%x %? %%" with 1, 2, 3 gives "1 2 3". Surplus arguments vanish, while a
// placeholder left without one stays in the text as written.
TEST(SdkLogFormat, PlaceholdersTakeStreamedArguments) {
    // Typed variables rather than a bare nullptr, so the formatter receives a null of each string
    // pointer type.
    const char* nullText = nullptr;
    char* nullMutableText = nullptr;
    // An arbitrary address that is only printed, never dereferenced.
    void* handle = reinterpret_cast<void*>(std::uintptr_t{0x1f2e});
    const FormatCase cases[] = {
        {"pointer", [&] { return buildSdkLogMessage("[quon_effects_create] handle = %s", handle); },
         "[quon_effects_create] handle = 0x1f2e"},
        {"two ints", [] { return buildSdkLogMessage("width = %d height = %d", 3, 4); }, "width = 3 height = 4"},
        {"negative int", [] { return buildSdkLogMessage("error = %d", -7); }, "error = -7"},
        {"unsigned", [] { return buildSdkLogMessage("%u", 4000000000u); }, "4000000000"},
        {"uint64", [] { return buildSdkLogMessage("size = %d", std::uint64_t{20971520}); }, "size = 20971520"},
        {"bool true", [] { return buildSdkLogMessage("enable = %d", true); }, "enable = 1"},
        {"bool false", [] { return buildSdkLogMessage("enable = %d", false); }, "enable = 0"},
        {"float", [] { return buildSdkLogMessage("similarity = %f", 0.5f); }, "similarity = 0.5"},
        {"float six digits", [] { return buildSdkLogMessage("%f", 1.0f / 3.0f); }, "0.333333"},
        {"large float", [] { return buildSdkLogMessage("%f", 1234567.0f); }, "1.23457e+06"},
        {"string", [] { return buildSdkLogMessage("path = %d", "/data/models"); }, "path = /data/models"},
        {"std::string", [] { return buildSdkLogMessage("%s", std::string("text")); }, "text"},
        {"null string", [&] { return buildSdkLogMessage("desc = %s", nullText); }, "desc = (null)"},
        {"null mutable string", [&] { return buildSdkLogMessage("desc = %s", nullMutableText); }, "desc = (null)"},
        {"adjacent placeholders", [] { return buildSdkLogMessage("%s%d!", "a", 2); }, "a2!"},
        {"any letter", [] { return buildSdkLogMessage("%x %? %%", 1, 2, 3); }, "1 2 3"},
        {"no arguments", [] { return buildSdkLogMessage("[quon_effects_get_version]"); }, "[quon_effects_get_version]"},
        {"placeholder without argument", [] { return buildSdkLogMessage("a = %d b = %d", 3); }, "a = 3 b = %d"},
        {"placeholders, no arguments", [] { return buildSdkLogMessage("a = %d"); }, "a = %d"},
        {"argument without placeholder", [] { return buildSdkLogMessage("a = %d.", 3, 4); }, "a = 3."},
        {"arguments, no placeholder", [] { return buildSdkLogMessage("plain", 3, "x"); }, "plain"},
        {"trailing % with argument", [] { return buildSdkLogMessage("value %", 5); }, "value 5"},
        {"trailing % with two arguments", [] { return buildSdkLogMessage("%d %", 5, 6); }, "5 6"},
        {"trailing % without argument", [] { return buildSdkLogMessage("value %"); }, "value %"},
        {"lone %", [] { return buildSdkLogMessage("%", 1, 2); }, "1"},
        {"null format", [] { return buildSdkLogMessage(nullptr, 1); }, "(null)"},
    };
    // EXPECT keeps going after a mismatch, so one run reports every failing row by its name.
    for (const auto& c : cases) EXPECT_EQ(c.build(), c.expected) << c.name;
}

// There is nothing to assert: the test passes by getting through both calls without a crash or a
// hang.
TEST(SdkLogFormat, WritingBeforeTheLogStartsDropsTheRecord) {
    // The process-wide log is never started in this test binary; this must simply return.
    SDK_LOG(SdkLogLevel_Info, kSdkLogTagC, "[quon_effects_init_env] handle = %s width = %d", static_cast<void*>(nullptr), 5);
    formatSdkLog(0, __LINE__, 9, kSdkLogTagUnnamed, "%s", "dropped");
}

TEST(SdkLogScramble, IsItsOwnInverseForEveryByteAtEveryKeyPosition) {
    const std::string key = sdkLogScrambleKey();
    // The buffer length and the i % 3 in the failure message below both assume this key length, so
    // another length stops the test here.
    ASSERT_EQ(key.size(), 3u);
    // 256 and 3 are coprime, so over 3 x 256 bytes every value meets every key position.
    std::string original(3 * 256, '\0');
    // Value 0, for example, sits at indexes 0, 256 and 512, which are key positions 0, 1 and 2.
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i % 256);

    std::string scrambled = original;
    scrambleRecord(scrambled.data(), scrambled.size(), key);
    // Without this, a scrambler that did nothing would pass the round trip below.
    EXPECT_NE(scrambled, original);
    // Zero and newline must stay within their own pair and no other byte may turn into either, so
    // scrambling can't add a false line end to a record.
    for (std::size_t i = 0; i < original.size(); ++i) {
        const bool keeps = original[i] == '\0' || original[i] == '\n';
        EXPECT_EQ(scrambled[i] == '\0' || scrambled[i] == '\n', keeps) << "byte " << i % 256 << " at " << i % 3;
    }

    std::string restored = scrambled;
    scrambleRecord(restored.data(), restored.size(), key);
    EXPECT_EQ(restored, original);
}

TEST(SdkLogScramble, LeavesNewlinesAndEmptyKeysAlone) {
    // Seven newlines run past two rounds of the three-byte key, so each key position meets one.
    std::string newlines(7, '\n');
    scrambleRecord(newlines.data(), newlines.size(), sdkLogScrambleKey());
    EXPECT_EQ(newlines, std::string(7, '\n'));

    std::string text = "[2024-05-06 07:08:09.010] [effects_log] [info] clear\n";
    const std::string copy = text;
    scrambleRecord(text.data(), text.size(), "");
    EXPECT_EQ(text, copy);
    EXPECT_EQ(decodeSdkLog(text, ""), copy);
}

TEST(SdkLogDecode, RestoresAWholeFileOfRecords) {
    const std::string key = sdkLogScrambleKey();
    std::string everyByte;
    // The counter is an int because an unsigned char would wrap before reaching 256 and loop
    // forever.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    // The second record holds every byte value, a newline among them: its key position must
    // carry on past that newline. The one after it must start again at 0.
    const std::string records[] = {
        "[2024-05-06 07:08:09.010] [headinfo] [info] EffectsVersion: 1.1.0\n",
        "[2024-05-06 07:08:09.011] [effects_log] [info] [SdkLogger.h:12] " + everyByte + "\n",
        "[2024-05-06 07:08:09.012] [effects_log] [error] [SdkLogger.h:13] last\nline two\n",
        "[2024-05-06 07:08:09.013] [effects_log] [warning] [SdkLogger.h:14] after\n",
    };
    std::string clear, scrambled;
    // Taken by value, since scrambling overwrites its buffer and the array is const. Each record
    // is scrambled by its own call, as a separate run of the key.
    for (std::string record : records) {
        clear += record;
        scrambleRecord(record.data(), record.size(), key);
        scrambled += record;
    }
    ASSERT_NE(scrambled, clear);
    // The decoder gets one joined string and must find the record starts itself; a newline alone
    // doesn't mark one. In the third record the inner newline is byte 69, so "line two" begins at
    // byte 70, key position 1, and restarting at 0 there would garble it.
    EXPECT_EQ(decodeSdkLog(scrambled, key), clear);
}

}  // namespace
}  // namespace quon
