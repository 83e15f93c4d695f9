// The log file: head records, records through the holder, rotation, a log that cannot start,
// and many writers at once. Every test writes into its own temporary directory through its
// own SdkLog; destroying a holder drains the logger's queue and closes the file.
#include "log/LogScramble.h"
#include "log/SdkLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quon {
namespace {

namespace fs = std::filesystem;

// One decoded record: "[time] [logger] [level] [file:line] message" (the source is absent in
// head records).
struct Record {
    std::string logger;
    std::string level;
    std::string source;
    std::string message;
    std::size_t bytes = 0;  // length in the file, line end included
};

// A file that cannot be opened reads as an empty string, which parses to no records, so callers
// notice it through their record counts.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes the bracketed field at `at` ("[text] "), advancing past it.
bool takeField(const std::string& line, std::size_t& at, std::string& field) {
    // On failure neither `at` nor `field` changes. For "[info] x" with `at` 0 the closing "] " is
    // found at 5, the field becomes "info" and `at` moves to 7, the start of what follows.
    if (at >= line.size() || line[at] != '[') return false;
    const std::size_t close = line.find("] ", at);
    if (close == std::string::npos) return false;
    field = line.substr(at + 1, close - at - 1);
    at = close + 2;
    return true;
}

// Splits clear text into records; fails the test on a line that is not a well-formed record.
std::vector<Record> parseRecords(const std::string& clear) {
    std::vector<Record> records;
    std::size_t begin = 0;
    while (begin < clear.size()) {
        std::size_t end = clear.find('\n', begin);
        EXPECT_NE(end, std::string::npos) << "record without line end";
        // Treats the rest of the text as one last line. `begin` then becomes size + 1, which ends
        // the loop.
        if (end == std::string::npos) end = clear.size();
        const std::string line = clear.substr(begin, end - begin);
        Record record;
        // The + 1 counts the line end, so these lengths can be added to file sizes in the rotation
        // test.
        record.bytes = end + 1 - begin;
        std::size_t at = 0;
        std::string time;
        // The time is checked only for its length of 23 characters; its content is not compared.
        bool ok = takeField(line, at, time) && time.size() == 23 && takeField(line, at, record.logger) &&
                  takeField(line, at, record.level);
        // The 13 characters are exactly "[SdkLogger.h:". Matching that prefix rather than any
        // bracket keeps messages such as "[OnError] error = 3" whole, and leaves the source empty
        // for head records.
        if (ok && line.compare(at, 13, "[SdkLogger.h:") == 0) ok = takeField(line, at, record.source);
        EXPECT_TRUE(ok) << "malformed record: " << line;
        // A malformed line is kept whole as the message, so later failures still show its text.
        record.message = ok ? line.substr(at) : line;
        records.push_back(record);
        begin = end + 1;
    }
    return records;
}

std::vector<Record> readRecords(const fs::path& path) {
    return parseRecords(decodeSdkLog(readFile(path), sdkLogScrambleKey()));
}

// The empty source matters: it shows that the record carries no file and line field.
void expectHeadRecord(const Record& record, const std::string& text) {
    EXPECT_EQ(record.logger, "headinfo");
    EXPECT_EQ(record.level, "info");
    EXPECT_EQ(record.source, "");
    EXPECT_EQ(record.message, text);
}

// Sets (or unsets) one environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // Keeps the name pointer without copying the text, so the name must outlive the object; the
    // callers pass literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // Empty optional means the variable was unset, which differs from set to "" and is restored by
    // unsetting it.
    std::optional<std::string> old_;
};

TEST(SdkLogDirectory, FollowsTheXdgCacheDirectory) {
    struct Case {
        const char* xdgCache;
        const char* home;
        const char* expected;
    };
    // A trailing slash must not double up in the result. An empty or relative XDG_CACHE_HOME
    // counts as unset and falls back to HOME; when HOME is unusable as well, the result is an
    // empty string.
    const Case cases[] = {
        {"/var/cache/me", "/home/me", "/var/cache/me/VuxLogs"},
        {"/var/cache/me/", "/home/me", "/var/cache/me/VuxLogs"},
        {nullptr, "/home/me", "/home/me/.cache/VuxLogs"},
        {"", "/home/me/", "/home/me/.cache/VuxLogs"},
        {"relative/cache", "/home/me", "/home/me/.cache/VuxLogs"},
        {nullptr, nullptr, ""},
        {"relative", "also/relative", ""},
    };
    for (const auto& c : cases) {
        // Both guards end with each round, so a case never sees values left by the one before.
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdgCache);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(getDefaultLogDirectory(), c.expected)
            << (c.xdgCache ? c.xdgCache : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

class SdkLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and is read only after the call.
        std::string pattern = ::testing::TempDir() + "sdk_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code error;
        fs::remove_all(dir_, error);
    }

    fs::path dir_;
};

TEST_F(SdkLogFileTest, HeadRecordComesFirstThenTheRecordsOfLevelsTwoToFour) {
    // None of the parent directories exist yet, so init has to create the whole chain.
    const fs::path file = dir_ / "made" / "by" / "init" / "VuxLog.txt";
    // An invented address that is only formatted, never dereferenced; it makes the expected text
    // "handle = 0xbeef" predictable.
    void* handle = reinterpret_cast<void*>(std::uintptr_t{0xbeef});
    {
        SdkLog log;
        EXPECT_EQ(log.init(file.string(), "EffectsVersion: 1.1.0.393-release, LumoVersion: 1.2.5.191", 20971520), 0);
        log.write(0, 41, SdkLogLevel_Debug, kSdkLogTagC, "below the logger's level");
        log.write(0, 42, SdkLogLevel_Info, kSdkLogTagC,
                  buildSdkLogMessage("[quon_effects_create] handle = %s", handle));
        log.write(0, 43, SdkLogLevel_Warn, kSdkLogTagManager, "a warning");
        log.write(0, 44, SdkLogLevel_Error, kSdkLogTagUnnamed, "[OnError] error = 3, desc = bad");
        // Levels 0 and 5 lie outside the accepted range and must be dropped. With the debug record
        // also dropped, the head and three records remain, hence the count of 4 below.
        log.write(0, 45, 0, kSdkLogTagC, "level 0");
        log.write(0, 46, 5, kSdkLogTagC, "level 5");
    }
    const std::string raw = readFile(file);
    // Read after the holder is gone, so the absence of clear text cannot come from records still
    // waiting in the queue.
    EXPECT_EQ(raw.find("EffectsVersion"), std::string::npos) << "records are scrambled in the file";

    const auto records = readRecords(file);
    ASSERT_EQ(records.size(), 4u);
    expectHeadRecord(records[0], "EffectsVersion: 1.1.0.393-release, LumoVersion: 1.2.5.191");
    EXPECT_EQ(records[1].logger, "effects_log");
    EXPECT_EQ(records[1].level, "info");
    EXPECT_EQ(records[1].source, "SdkLogger.h:42");
    EXPECT_EQ(records[1].message, "[quon_effects_create] handle = 0xbeef");
    EXPECT_EQ(records[2].level, "warning");
    EXPECT_EQ(records[2].message, "a warning");
    EXPECT_EQ(records[3].level, "error");
    EXPECT_EQ(records[3].source, "SdkLogger.h:44");
    EXPECT_EQ(records[3].message, "[OnError] error = 3, desc = bad");
}

TEST_F(SdkLogFileTest, FirstStartWinsAndALaterStartAppendsToTheFile) {
    const fs::path first = dir_ / "VuxLog.txt";
    const fs::path second = dir_ / "other" / "VuxLog.txt";
    {
        SdkLog log;
        log.init(first.string(), "head", 1 << 20);
        // A second init on a running log must change neither the path nor the file: no directory
        // "other" appears and no "other head" record is written.
        log.init(second.string(), "other head", 1 << 20);
        log.write(0, 1, SdkLogLevel_Info, kSdkLogTagC, "one");
    }
    EXPECT_FALSE(fs::exists(dir_ / "other"));
    {
        SdkLog log;
        log.init(first.string(), "head", 1 << 20);
        log.write(0, 2, SdkLogLevel_Info, kSdkLogTagC, "two");
    }
    const auto records = readRecords(first);
    // Two starts with one record each give head, one, head, two: every start adds its own head
    // record to the existing file.
    ASSERT_EQ(records.size(), 4u);
    expectHeadRecord(records[0], "head");
    EXPECT_EQ(records[1].message, "one");
    expectHeadRecord(records[2], "head");
    EXPECT_EQ(records[3].message, "two");
}

TEST_F(SdkLogFileTest, RotationKeepsFourFilesEachOpeningWithTheHeadRecord) {
    // Small enough that 60 records overflow all four files, so the oldest must be discarded.
    constexpr std::size_t kMaxSize = 400;
    constexpr int kRecords = 60;
    const fs::path base = dir_ / "VuxLog.txt";
    {
        SdkLog log;
        log.init(base.string(), "EffectsVersion: rotation", kMaxSize);
        for (int i = 0; i < kRecords; ++i)
            log.write(0, 7, SdkLogLevel_Info, kSdkLogTagC, buildSdkLogMessage("record %d of the rotation test", i));
    }
    // A higher number means an older file, and the unnumbered one is the newest. This order lets
    // the loop follow the record numbers upwards across files.
    const fs::path files[] = {dir_ / "VuxLog.3.txt", dir_ / "VuxLog.2.txt", dir_ / "VuxLog.1.txt", base};
    EXPECT_FALSE(fs::exists(dir_ / "VuxLog.4.txt"));

    // Oldest file first: the records left are the newest ones, in order, with none missing.
    int expected = -1;
    std::optional<std::size_t> previousFileSize;
    for (const auto& file : files) {
        ASSERT_TRUE(fs::exists(file)) << file;
        const std::size_t size = fs::file_size(file);
        EXPECT_LE(size, kMaxSize) << file;
        const auto records = readRecords(file);
        // The head record plus at least one ordinary record; records[1] is used below without
        // another check.
        ASSERT_GE(records.size(), 2u) << file;
        expectHeadRecord(records[0], "EffectsVersion: rotation");
        // The older file was closed only because this record did not fit in it any more.
        if (previousFileSize) {
            // With a limit of 400, an older file of 350 bytes followed by a record of 80 passes,
            // since 430 would not fit. A file closed at 300 bytes before the same record would
            // fail.
            EXPECT_GT(*previousFileSize + records[1].bytes, kMaxSize) << file;
        }
        previousFileSize = size;
        for (std::size_t r = 1; r < records.size(); ++r) {
            // "record " is 7 characters long, so atoi starts at the digits and stops at the space
            // after them.
            const int number = std::atoi(records[r].message.c_str() + 7);
            // -1 means no record has been seen yet: the oldest surviving number is accepted as it
            // is, and each later one must be exactly one higher.
            if (expected >= 0) {
                EXPECT_EQ(number, expected) << file;
            }
            expected = number + 1;
            EXPECT_EQ(records[r].message, "record " + std::to_string(number) + " of the rotation test");
        }
    }
    // The last number is 59 and `expected` is one past it, so this proves the newest record
    // survived.
    EXPECT_EQ(expected, kRecords);
}

TEST_F(SdkLogFileTest, AStartOnAFullFileOpensAFreshFileWithOneHeadRecord) {
    const fs::path base = dir_ / "VuxLog.txt";
    {
        SdkLog log;
        log.init(base.string(), "head", 1 << 20);
        log.write(0, 1, SdkLogLevel_Info, kSdkLogTagC, "before");
    }
    const std::size_t used = fs::file_size(base);
    {
        // The head record of this start no longer fits into the file.
        SdkLog log;
        // Ten spare bytes cannot hold a head record, whose time field alone takes 23 characters,
        // so rotation must happen during init.
        log.init(base.string(), "head", used + 10);
        log.write(0, 2, SdkLogLevel_Info, kSdkLogTagC, "after");
    }
    const auto old = readRecords(dir_ / "VuxLog.1.txt");
    // Still two records: the head of the second start must not end up in the file being closed.
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[1].message, "before");
    const auto fresh = readRecords(base);
    ASSERT_EQ(fresh.size(), 2u);
    expectHeadRecord(fresh[0], "head");
    EXPECT_EQ(fresh[1].message, "after");
}

TEST_F(SdkLogFileTest, ADirectoryThatCannotBeMadeTurnsTheLogOffWithOneMessage) {
    // A regular file in the middle of the path makes creating the directories below it fail,
    // whatever rights the user has.
    std::ofstream(dir_ / "plain_file") << "not a directory";
    const fs::path file = dir_ / "plain_file" / "VuxLogs" / "VuxLog.txt";
    testing::internal::CaptureStderr();
    {
        SdkLog log;
        // Init returns 0 even though the log cannot start, so the return value does not tell the
        // caller that logging is off.
        EXPECT_EQ(log.init(file.string(), "head", 1 << 20), 0);
        EXPECT_EQ(log.init(file.string(), "head", 1 << 20), 0);
        log.write(0, 1, SdkLogLevel_Error, kSdkLogTagC, "nowhere to go");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("SDK log disabled"), std::string::npos) << err;
    // First and last occurrence are the same position, so the message appears once despite two
    // init calls and a write.
    EXPECT_EQ(err.find("SDK log disabled"), err.rfind("SDK log disabled")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(SdkLogFileTest, DefaultPathIsVuxLogsInTheCachesDirectory) {
    // The guard lives for the whole test because the empty path passed to init is resolved through
    // this variable.
    ScopedEnv xdg("XDG_CACHE_HOME", (dir_ / "cache").c_str());
    {
        SdkLog log;
        log.init("", "head", 1 << 20);
        log.write(0, 3, SdkLogLevel_Info, kSdkLogTagC, "in the cache");
    }
    const auto records = readRecords(dir_ / "cache" / "VuxLogs" / "VuxLog.txt");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].message, "in the cache");
}

TEST_F(SdkLogFileTest, WithoutACachesDirectoryNothingIsWrittenToTheRoot) {
    ScopedEnv xdg("XDG_CACHE_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    // The machine may already have such a file, so the test compares before and after instead of
    // demanding that none exists.
    const bool rootHadFile = fs::exists("/VuxLog.txt");
    testing::internal::CaptureStderr();
    {
        SdkLog log;
        log.init("", "head", 1 << 20);
        log.write(0, 3, SdkLogLevel_Info, kSdkLogTagC, "nowhere");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::exists("/VuxLog.txt"), rootHadFile);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("SDK log disabled"), std::string::npos) << err;
}

TEST_F(SdkLogFileTest, ManyWritersLoseAndCorruptNoRecord) {
    // More records than the queue holds, so writers also wait for room.
    constexpr int kThreads = 8;
    // 8 writers with 1500 records each make 12000, and the head record brings the file to 12001.
    constexpr int kPerThread = 1500;
    const fs::path file = dir_ / "VuxLog.txt";
    {
        SdkLog log;
        // A limit of 1 GiB keeps rotation out of this test, so all the records stay in one file.
        log.init(file.string(), "head", std::uint64_t{1} << 30);

        std::mutex mutex;
        std::condition_variable gate;
        int ready = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // `t` is captured by value because the loop variable changes while the threads run;
            // the log, mutex and gate are shared by reference.
            threads.emplace_back([&, t] {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    ++ready;
                    gate.notify_all();
                    // Holds every writer until all eight have arrived, so that they compete from
                    // the first record. The last one finds the condition already true, and its
                    // notify wakes the others.
                    gate.wait(lock, [&] { return ready == kThreads; });
                }
                for (int i = 0; i < kPerThread; ++i) {
                    log.write(0, 100 + t, SdkLogLevel_Info, kSdkLogTagC,
                              buildSdkLogMessage("writer %d record %d flag %d", t, i, (i % 2) == 0));
                }
            });
        }
        // The threads use the log, the mutex and the gate by reference, so they must finish before
        // this scope destroys them.
        for (auto& thread : threads) thread.join();
    }

    const auto records = readRecords(file);
    ASSERT_EQ(records.size(), 1u + kThreads * kPerThread);
    expectHeadRecord(records[0], "head");
    // The next record number due from each writer. Writers may interleave freely, but each one's
    // own records must appear in the order it wrote them.
    std::vector<int> next(kThreads, 0);
    for (std::size_t r = 1; r < records.size(); ++r) {
        int t = -1, i = -1, flag = -1;
        ASSERT_EQ(std::sscanf(records[r].message.c_str(), "writer %d record %d flag %d", &t, &i, &flag), 3)
            << records[r].message;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]) << "writer " << t;
        EXPECT_EQ(flag, (i % 2) == 0 ? 1 : 0);
        // The line number was set to 100 + t, so a source paired with another writer's message
        // would show up here.
        EXPECT_EQ(records[r].source, "SdkLogger.h:" + std::to_string(100 + t));
        // sscanf ignores anything after the last number, so the whole text is rebuilt and compared
        // to catch trailing garbage.
        EXPECT_EQ(records[r].message,
                  "writer " + std::to_string(t) + " record " + std::to_string(i) + " flag " + std::to_string(flag));
        next[t] = i + 1;
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread) << "writer " << t;
}

}  // namespace
}  // namespace quon
