// Hostile sticker packages through the sticker runtime (an engine with the package set, frames
// rendered): whatever the package's script does, the frame call returns, the frame comes back as
// the chain without the sticker draws it, the log says why, and no file outside the package and
// the common directory is opened. A script that runs past its time budget is stopped, and the
// sticker is switched off and reported once. The budgets are shortened here so that the endless
// cases end soon.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <ostream>
#include <regex>
#include <string>
#include <thread>

#include "EffectsManager.h"
#include "cocos/lua/ScriptLimits.h"
#include "core/LumoService.h"
#include "support/GameEngineTestSupport.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PublishedFace.h"
#include "support/StickerDirectory.h"

namespace {

using lumotest::Image;
using std::chrono::milliseconds;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 4;
const std::string kCommon = std::string(LUMO_SOURCE_DIR) + "/examples/data/resources/common";

enum Outcome {
    Runs,        // the script fails or goes on; the sticker stays on
    Stopped,     // the budget stopped the script: the sticker is off and reported once
    LeftBehind,  // stuck inside one C call: the sticker is off and reported once, its thread left
                 // behind until the call comes back
};

struct HostileCase {
    const char* name;
    const char* filters;  // the entries of filter.config
    const char* script;   // src/pendant.lua; null for none
    const char* why;      // a pattern the log matches
    Outcome outcome;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const char* const kSticker = R"({"type": 10011})";
const char* const kWithFaces = R"({"type": 2086}, {"type": 10011})";

const HostileCase kCases[] = {
    // Finalizers would run with hooks off, beyond every limit: a script gets no way to make one.
    // The engine's own finalizers run while it builds each face event.
    {"FinalizerError", kWithFaces,
     "local engine = ...\n"
     "cc.Sprite.__gc = function() print('FINALIZER RAN') error('finalizer error') end\n"
     "engine.face.onFaceLandmarks = function() for i = 1, 2000 do cc.Sprite:create() end end\n"
     "for i = 1, 2000 do cc.Sprite:create() end\n"
     "collectgarbage()\n"
     "local proxy = newproxy(true)\n"
     "getmetatable(proxy).__gc = function() error('finalizer error') end\n",
     "attempt to call global 'newproxy'", Runs},
    {"GsubRecursion", kSticker, "local function f() return (string.gsub('x', 'x', f)) end\nf()\n",
     "C stack overflow", Runs},
    {"CoroutineRecursion", kSticker, "local function co() return coroutine.wrap(co)() end\nco()\n",
     "C stack overflow", Runs},
    {"ToStringCallingItself", kSticker,
     "local t = setmetatable({}, {__tostring = function(self) return tostring(self) end})\nprint(t)\n",
     "C stack overflow", Runs},
    {"ToStringIsToString", kSticker, "print(setmetatable({}, {__tostring = tostring}))\n", "C stack overflow", Runs},
    {"SymlinkedScript", kSticker, "dofile('link.lua')\n", "link.lua is refused: its real path", Runs},
    {"ErrorBeforeTheScene", kSticker, "error('broken before any scene')\n", "broken before any scene", Runs},
    {"MissingScript", kSticker, nullptr, "the sticker has no script", Runs},
    {"EndlessLoop", kSticker, "while true do end\n", "ran past its time budget", Stopped},
    {"ForLoopOf1e12Steps", kSticker, "local n = 0\nfor i = 1, 1e12 do n = n + i end\n", "ran past its time budget",
     Stopped},
    {"LoopCaughtByItsOwnPcall", kSticker, "while true do pcall(function() while true do end end) end\n",
     "ran past its time budget", Stopped},
    {"LoopInAnXpcallHandler", kSticker,
     "xpcall(function() while true do end end, function() while true do end end)\n", "ran past its time budget",
     Stopped},
    {"EndlessFaceEvent", kWithFaces,
     "local engine = ...\n"
     "local scene = cc.Scene:create()\n"
     "cc.Director:getInstance():runWithScene(scene)\n"
     "engine.face.onFaceLandmarks = function() while true do end end\n",
     "ran past its time budget", Stopped},
    {"JitOpt", kSticker, "package.loaded['jit.opt'].start('hotloop=1')\n", "attempt to index field 'jit.opt'",
     Runs},
    // Seconds of backtracking inside one string.find: no hook runs in it.
    {"PatternBacktracking", kSticker, "string.rep('a', 1500):find('.-.-b')\n", "did not come back from its script",
     LeftBehind},
};

// Records who opens or reads anything in a directory, while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& directory) : mFd(inotify_init1(IN_NONBLOCK)) {
        if (mFd >= 0) mWatch = inotify_add_watch(mFd, directory.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (mFd >= 0) close(mFd);
    }
    bool watching() const { return mFd >= 0 && mWatch >= 0; }
    // The names opened or read since the watch began.
    std::string opened() {
        std::string names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = read(mFd, buffer, sizeof(buffer));
            if (length <= 0) return names;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                names += std::string(event->len ? event->name : "(the directory)") + " ";
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int mFd;
    int mWatch = -1;
};

// Shorter budgets for the life of the object.
class ScopedBudgets {
public:
    ScopedBudgets(milliseconds start, milliseconds call)
        : mStart(cocos2d::ScriptLimits::budget(cocos2d::ScriptLimits::Entry::Start)),
          mCall(cocos2d::ScriptLimits::budget(cocos2d::ScriptLimits::Entry::Call)) {
        cocos2d::ScriptLimits::setBudgets(start, call);
    }
    ~ScopedBudgets() { cocos2d::ScriptLimits::setBudgets(mStart, mCall); }

private:
    milliseconds mStart, mCall;
};

// Runs `body` on a thread of its own and fails the test when it does not return: a frame call
// that hangs cannot be cleaned up after, so the process ends.
void returnsWithin(std::chrono::seconds limit, const std::function<void()>& body) {
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "the frame calls did not return";
        std::_Exit(1);
    }
    thread.join();
}

class HostileStickerTest : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        lumo::LumoServiceSettings withCommon;
        withCommon.setCommonPath(lumo::CString(kCommon.c_str()));
        settings = std::make_unique<lumotest::ScopedServiceSettings>(withCommon);
        previousReader = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(EffectsManager::getInstance());
        tree.write("outside/secret.lua", "print('SECRET READ')\n");
    }
    void TearDown() override { lumo::getService()->setFileIO(previousReader); }

    // The case's package: filter.config, src/pendant.lua (when it has one), a link to the secret.
    std::string package(const HostileCase& c) {
        const std::string name = c.name;
        tree.write(name + "/filter.config", std::string("{\"filters\": [") + c.filters + "]}");
        tree.write(name + "/res/.keep", "");
        if (c.script) tree.write(name + "/src/pendant.lua", c.script);
        tree.link(name + "/src/link.lua", "../../outside/secret.lua");
        return tree.path(name);
    }

    lumotest::StickerDirectory tree;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
    lumo::IFileIO* previousReader = nullptr;
    ScopedBudgets budgets{milliseconds(400), milliseconds(200)};
};

TEST_P(HostileStickerTest, TheHostKeepsRunningAndKeepsItsFrame) {
    const HostileCase& c = GetParam();
    const std::string path = package(c);
    lumotest::ScopedPublishedFace face(lumotest::canonicalFace(kWidth, kHeight, 40, 20, 120, 100));
    OpenWatch outside(tree.path("outside"));
    ASSERT_TRUE(outside.watching());
    lumotest::LogCapture engineLog;
    lumotest::StderrCapture gameEngineLog;
    const Image input = lumotest::quadrantPattern(kWidth, kHeight);
    int reports = 0;

    returnsWithin(std::chrono::seconds(120), [&] {
        lumotest::HostContext host;
        ASSERT_TRUE(host.ok());
        lumotest::EffectHarness plain(kWidth, kHeight);
        lumotest::EffectHarness sticker(kWidth, kHeight);
        sticker.engine().setPendant(path.c_str());
        for (int frame = 1; frame <= kFrames; ++frame) {
            EXPECT_EQ(lumotest::maxChannelDifference(sticker.render(input, 1), plain.render(input, 1)), 0)
                << "frame " << frame;
        }
        reports = sticker.errors().count(lumo::EngineError_CreateFilterFailed, lumo::FilterType_Cocos);
        sticker.engine().removePendant();
    });

    std::string log = gameEngineLog.take();
    for (const auto& record : engineLog.records()) {
        log += record.function + ": " + record.message + "\n";
        // Records name the public operation they belong to, not the lambda they were written in.
        EXPECT_NE(record.function, "operator()") << record.message;
    }
    EXPECT_TRUE(std::regex_search(log, std::regex(c.why))) << log;
    EXPECT_EQ(log.find("SECRET READ"), std::string::npos);
    EXPECT_EQ(log.find("FINALIZER RAN"), std::string::npos);
    EXPECT_EQ(outside.opened(), "") << "opened outside the package";
    std::regex found("full path: ([^\n]*)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), found); it != std::sregex_iterator(); ++it) {
        const std::string file = (*it)[1];
        EXPECT_TRUE(file.rfind(path + "/", 0) == 0 || file.rfind(kCommon + "/", 0) == 0) << file;
    }
    EXPECT_EQ(reports, c.outcome == Runs ? 0 : 1);
    if (c.outcome != LeftBehind) {
        EXPECT_EQ(lumotest::stickerRendererThreads(), 0);
        return;
    }
    // Once its call came back the thread ended the game engine: another sticker runs again.
    ASSERT_TRUE(engineLog.waitFor("the thread left behind came back"));
    tree.write("next/filter.config", std::string("{\"filters\": [") + kSticker + "]}");
    tree.write("next/src/pendant.lua", "cc.Director:getInstance():runWithScene(cc.Scene:create())\n");
    returnsWithin(std::chrono::seconds(120), [&] {
        lumotest::HostContext host;
        lumotest::EffectHarness plain(kWidth, kHeight);
        lumotest::EffectHarness next(kWidth, kHeight);
        next.engine().setPendant(tree.path("next").c_str());
        // An empty scene: the game engine's black from the third frame on.
        const Image third = next.render(input, 3);
        EXPECT_EQ(third.at(kWidth / 2, kHeight / 2), (lumotest::Rgba{0, 0, 0, 255}));
        EXPECT_EQ(next.errors().count(lumo::EngineError_CreateFilterFailed, lumo::FilterType_Cocos), 0);
        next.engine().removePendant();
    });
}

INSTANTIATE_TEST_SUITE_P(Packages, HostileStickerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
