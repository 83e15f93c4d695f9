// The engine holder in a Lua state of its own: the engine table's keys and values, the face event
// (numbers, zero faces, no handler, a failing handler), the face-film functions with their
// argument rules and messages, file names kept inside the sticker, and the holder's life against
// the Lua state (the current holder held weakly, the table's reference given back on the
// renderer's thread only, a reference of a closed state never used in the next one).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cocos/base/Director.h"
#include "pendant/FaceFilmFilterRef.h"
#include "sticker_host/LumoEngineHolderImpl.h"
#include "support/AITestSupport.h"
#include "support/GameEngineTestSupport.h"

namespace {

using lumo::FaceRecord;
using lumo::LuaTextureParam;
using lumo::LumoEngineHolderImpl;
using lumotest::InstalledLuaEngine;
using lumotest::StackLevelCheck;
using lumotest::StderrCapture;

// Records every call as a line of text.
class RecordingFilm : public lumo::FaceFilmFilterRef {
public:
    // Joins the names with commas, so {"a.png", "b.png"} for film 3 at 24 gives "setTargets 3
    // [a.png,b.png] 24" and an empty list gives "[]". The expected calls further down are written
    // in this form.
    void setTargets(int filmId, const std::vector<std::string>& files, int fps) override {
        std::string names;
        for (const std::string& file : files) names += (names.empty() ? "" : ",") + file;
        calls.push_back("setTargets " + std::to_string(filmId) + " [" + names + "] " + std::to_string(fps));
    }
    void setBlendType(int filmId, int blendType) override {
        calls.push_back("setBlendType " + std::to_string(filmId) + " " + std::to_string(blendType));
    }
    // The first argument is recorded too, which lets the tests see that it is passed through
    // unchanged.
    void start(int ignored, int filmId, int loop) override {
        calls.push_back("start " + std::to_string(ignored) + " " + std::to_string(filmId) + " " + std::to_string(loop));
    }
    void stop(int ignored, int filmId) override {
        calls.push_back("stop " + std::to_string(ignored) + " " + std::to_string(filmId));
    }
    std::vector<std::string> calls;
};

// Fills slot 0 and leaves isArray at its default, so a script reads the fields directly, as in
// engine.media.texID, and not through an index.
LuaTextureParam single(int id, int width, int height) {
    LuaTextureParam param;
    param.textures[0] = {id, width, height, true};
    return param;
}

class EngineHolderTest : public ::testing::Test {
protected:
    // Builds the holder's table and makes it the script's global "engine".
    void publish(LumoEngineHolderImpl& target) {
        // Covers the whole exchange: createLuaObject must leave the stack level, lua_rawgeti
        // pushes the table and lua_setglobal pops it.
        StackLevelCheck level(lua.state());
        const int ref = target.createLuaObject();
        // A negative reference means that no table was built. The assertion leaves this helper
        // only; the calling test goes on.
        ASSERT_GE(ref, 0);
        lua_rawgeti(lua.state(), LUA_REGISTRYINDEX, ref);
        lua_setglobal(lua.state(), "engine");
    }
    // An assert that fails inside the Lua code raises an error, so run returns nonzero and the
    // test fails with the script in its message.
    void check(const std::string& code) { ASSERT_EQ(lua.run(code), 0) << code; }

    lumotest::ScratchDirectory sticker{"holder_sticker"};
    InstalledLuaEngine lua;
    // Declared after lua, so it is destroyed first, while the Lua state is still open; its
    // initialiser also needs the sticker directory.
    std::shared_ptr<LumoEngineHolderImpl> holder =
        std::make_shared<LumoEngineHolderImpl>(640, 480, sticker.path(), std::string());
};

TEST_F(EngineHolderTest, EngineTableHasTheKeysAndValues) {
    holder->setParam("media", single(7, 640, 480));
    LuaTextureParam faces;
    faces.isArray = true;
    faces.count = 2;
    faces.textures[0] = {11, 240, 240, true};
    // Marked unavailable to show that such a texture keeps its place in the array and isn't
    // skipped.
    faces.textures[1] = {12, 240, 240, false};
    holder->setParam("faceSegment", faces);
    StderrCapture err;
    publish(*holder);
    EXPECT_NE(err.take().find("INFO : lua stack size0:"), std::string::npos);
    // The keys are sorted because pairs gives no fixed order. Counting four entries and naming
    // four functions proves that a film table holds exactly those. keyList is a global so that the
    // C++ side can compare it.
    check(R"(
        local keys = {}
        for k in pairs(engine) do keys[#keys + 1] = k end
        table.sort(keys)
        keyList = table.concat(keys, " ")
        assert(engine.width == 640 and engine.height == 480)
        assert(type(engine.face) == "table" and next(engine.face) == nil)
        for _, film in ipairs({engine.faceFilm, engine.uvFaceFilm}) do
            local n = 0
            for name, f in pairs(film) do n = n + 1; assert(type(f) == "function", name) end
            assert(n == 4 and film.setTargets and film.setBlendType and film.start and film.stop)
        end
        local m = engine.media
        assert(m.available == true and m.texID == 7 and m.width == 640 and m.height == 480)
        local f = engine.faceSegment
        assert(#f == 2 and f[1].texID == 11 and f[1].width == 240 and f[1].available == true)
        assert(f[2].texID == 12 and f[2].height == 240 and f[2].available == false)
    )");
    EXPECT_EQ(lua.globalString("keyList"), "face faceFilm faceSegment height media uvFaceFilm width");
}

TEST_F(EngineHolderTest, ParametersAreCopiedWhenTheTableIsBuilt) {
    holder->setParam("media", single(7, 640, 480));
    holder->setParam("media", single(99, 1, 1));  // the first value stays
    ASSERT_NE(holder->getParam("media"), nullptr);
    EXPECT_EQ(holder->getParam("media")->textures[0].texID, 7);
    EXPECT_EQ(holder->getParam("segment"), nullptr);
    publish(*holder);
    // The holder takes the parameter, as the name list below shows, but the table already built
    // isn't updated.
    holder->setParam("faceSegment", single(3, 2, 2));  // after the table: not in it
    check("assert(engine.media.texID == 7 and engine.faceSegment == nil)");
    EXPECT_EQ(holder->getParamNames(), (std::set<std::string>{"faceSegment", "media"}));
    // Replaces the whole set where setParam adds to it: "media" and "faceSegment" are gone
    // afterwards.
    holder->setParams({{"segment", single(5, 4, 4)}});
    EXPECT_EQ(holder->getParamNames(), (std::set<std::string>{"segment"}));
}

// Faces with numbers that tell every field apart.
struct FaceFixture {
    // Fills both faces whatever the count, so a test may pass fewer. Point i of face f is (1000f +
    // i, 1000f + i + 0.25, -i/2): the last point of face 1 is (1467, 1467.25, -233.5). Swapped
    // faces, axes or indexes would therefore change the numbers.
    explicit FaceFixture(int count) {
        for (int f = 0; f < 2; ++f) {
            for (int i = 0; i < 468; ++i) {
                points[f][i * 3] = f * 1000 + i;
                points[f][i * 3 + 1] = f * 1000 + i + 0.25f;
                points[f][i * 3 + 2] = -i * 0.5f;
            }
            // The mesh is handed over as the fixture's own array with a count of 468 points, not
            // of its 1404 floats.
            records[f] = FaceRecord{0.1 + f, 0.2 + f, 0.3 + f, 100.0 + f, 120.0 + f, points[f], 468};
        }
        // The parameter hides the member of the same name, hence this->.
        this->count = count;
    }
    float points[2][468 * 3];
    FaceRecord records[2];
    int count;
};

class FaceEventTest : public EngineHolderTest, public ::testing::WithParamInterface<int> {};

TEST_P(FaceEventTest, TheHandlerGetsTheRecordsNumbers) {
    publish(*holder);
    // The check for a second argument stands before the counter, so a surplus argument would show
    // up as a missing event. Lua counts from 1: mesh[468] is the C++ point 467.
    check(R"(
        events = 0
        engine.face.onFaceLandmarks = function(event, extra)
            assert(extra == nil, "called with one argument")
            events = events + 1
            faceNum = event.faceNum
            facesLength = #event.faces
            summary = ""
            for i, face in ipairs(event.faces) do
                local mesh = face.faceMesh
                summary = summary .. string.format("%g %g %g %g %g %d %g %g %g %g;", face.xAngle, face.yAngle,
                    face.zAngle, face.width, face.height, #mesh, mesh[1].x, mesh[468].x, mesh[468].y, mesh[468].z)
            end
        end
    )");
    FaceFixture faces(GetParam());
    // Three frames show one handler call per frame, and the stack is checked after each, so a
    // leftover value is tied to the call that left it.
    for (int frame = 1; frame <= 3; ++frame) {
        StackLevelCheck level(lua.state());
        holder->onFaceLandmarks(faces.records, faces.count);
        EXPECT_EQ(lua.globalNumber("events"), frame);
    }
    EXPECT_EQ(lua.globalNumber("faceNum"), GetParam());
    EXPECT_EQ(lua.globalNumber("facesLength"), GetParam());
    // Traced for face 0: angles 0.1, 0.2 and 0.3, size 100 by 120, 468 points, x of the first
    // point 0, then the last point as 467, 467.25 and -467 * 0.5 = -233.5.
    const std::string first = "0.1 0.2 0.3 100 120 468 0 467 467.25 -233.5;";
    const std::string second = "1.1 1.2 1.3 101 121 468 1000 1467 1467.25 -233.5;";
    // With no faces the handler still runs: it resets the summary to "" and the loop adds nothing.
    EXPECT_EQ(lua.globalString("summary"), GetParam() == 0 ? "" : GetParam() == 1 ? first : first + second);
}

INSTANTIATE_TEST_SUITE_P(Counts, FaceEventTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Faces";
                         });

TEST_F(EngineHolderTest, MoreThanTwoFacesAreCutToTwo) {
    publish(*holder);
    check("engine.face.onFaceLandmarks = function(e) faceNum = e.faceNum; n = #e.faces end");
    FaceFixture faces(2);
    // The count claims five records while the array has two, so the cut must come before the
    // records are read; otherwise the call would run past the array.
    holder->onFaceLandmarks(faces.records, 5);
    EXPECT_EQ(lua.globalNumber("faceNum"), 2);
    EXPECT_EQ(lua.globalNumber("n"), 2);
}

TEST_F(EngineHolderTest, WithoutAHandlerNothingArrivesAndTheStackStaysLevel) {
    publish(*holder);
    FaceFixture faces(1);
    // The setups run in turn on the same engine table, each on top of the one before. After the
    // third, engine.face is a string, so the fourth has to assign a new table and can't just set a
    // field.
    const std::vector<std::string> setups = {
        "",                                              // engine.face left empty
        "engine.face.onFaceLandmarks = 42",              // not a function
        "engine.face = 'not a table'",                   // face replaced
        "engine.face = {onFaceLandmarks = function() error('boom') end}",  // a failing handler
    };
    for (const std::string& setup : setups) {
        check(setup);
        StderrCapture err;  // the failing handler's message is logged, nothing else
        StackLevelCheck level(lua.state());
        // Lua guarantees 20 free stack slots to a C caller; at one leaked slot per call, a hundred
        // frames would go well beyond that.
        for (int frame = 0; frame < 100; ++frame) holder->onFaceLandmarks(faces.records, 1);
    }
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
}

TEST_F(EngineHolderTest, NoTableYetNoEvent) {
    FaceFixture faces(1);
    // publish wasn't called, so the holder has no reference to look up.
    StackLevelCheck level(lua.state());
    holder->onFaceLandmarks(faces.records, 1);  // nothing to call, nothing pushed
}

// One call of a face-film function: the script, what reaches the film, the message printed.
struct FilmCall {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Runs with f bound to the film table under test; what it returns ends up in the global
    // "result".
    const char* script;
    const char* expectedCall;  // "" for none
    const char* message;       // "" for none
};
// GoogleTest finds this through the argument's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const FilmCall& c, std::ostream* out) { *out << c.name; }

// A wrong argument count refuses the whole call. A wrong value is logged and the call goes on: an
// integer becomes -1, as with 'forever' or 2^40, which is beyond a 32-bit int, and a list ends
// before its first non-string. Numbers don't pass as names, although Lua could convert them. List
// positions in the messages count from 0, argument positions from 1. The colon in f:stop(0, 4)
// passes f as well, which makes three arguments.
const FilmCall kFilmCalls[] = {
    {"SetTargets", "return f.setTargets(3, {'a.png', 'b.png'}, 24)", "setTargets 3 [a.png,b.png] 24", ""},
    {"SetTargetsStopsAtATable", "return f.setTargets(3, {'a.png', {}, 'b.png'}, 24)", "setTargets 3 [a.png] 24",
     "ERROR : cocos lumoEngine load_string_list is not string at 1\n"},
    {"SetTargetsStopsAtANumber", "return f.setTargets(3, {7, 'b.png'}, 24)", "setTargets 3 [] 24",
     "ERROR : cocos lumoEngine load_string_list is not string at 0\n"},
    {"SetTargetsWithTwoArguments", "return f.setTargets(3, {'a.png'})", "",
     "ERROR : cocos lumoEngine setTargets has wrong number of arguments: 2, was expecting 3 \n\n"},
    {"SetTargetsInASubdirectory", "return f.setTargets(1, {'film/0.png'}, 10)", "setTargets 1 [film/0.png] 10", ""},
    {"SetBlendType", "return f.setBlendType(2, 5)", "setBlendType 2 5", ""},
    {"SetBlendTypeWithThreeArguments", "return f.setBlendType(2, 5, 6)", "",
     "ERROR : cocos lumoEngine setBlendType has wrong number of arguments: 3, was expecting 2 \n\n"},
    {"Start", "return f.start(0, 4, 2)", "start 0 4 2", ""},
    {"StartWithALoopCountThatIsNoNumber", "return f.start(0, 4, 'forever')", "start 0 4 -1",
     "ERROR : cocos lumoEngine load_int is not int at 3\n"},
    {"StartWithAnIdOutOfIntRange", "return f.start(0, 2^40, 1)", "start 0 -1 1",
     "ERROR : cocos lumoEngine load_int is not int at 2\n"},
    {"StartWithNoArguments", "return f.start()", "",
     "ERROR : cocos lumoEngine start has wrong number of arguments: 0, was expecting 3 \n\n"},
    {"Stop", "return f.stop(0, 4)", "stop 0 4", ""},
    {"StopCalledAsAMethod", "return f:stop(0, 4)", "",
     "ERROR : cocos lumoEngine stop has wrong number of arguments: 3, was expecting 2 \n\n"},
};

class FaceFilmFunctionTest : public EngineHolderTest, public ::testing::WithParamInterface<FilmCall> {};

TEST_P(FaceFilmFunctionTest, ArgumentsReachTheFilm) {
    // The other names in the table, such as b.png and film/0.png, have no file on disk and must
    // still reach the film.
    sticker.write("res/a.png", "");
    auto film = std::make_shared<RecordingFilm>();
    auto uvFilm = std::make_shared<RecordingFilm>();
    holder->setFaceFilm(film);
    holder->setUVFaceFilm(uvFilm);
    publish(*holder);
    const FilmCall& call = GetParam();
    // Both films are attached at once and get the same script. If one table drove the other's
    // film, that target's call count would be wrong.
    for (RecordingFilm* target : {film.get(), uvFilm.get()}) {
        const char* table = target == film.get() ? "engine.faceFilm" : "engine.uvFaceFilm";
        StderrCapture err;
        // The inner function lets the script use "return" while its value is stored. A refused
        // call returns false and raises no error, otherwise check would fail here.
        check(std::string("local f = ") + table + "\nresult = (function() " + call.script + " end)()");
        // Compares the complete output, so an additional log line fails the case as well.
        EXPECT_EQ(err.take(), call.message);
        const bool reached = call.expectedCall[0] != '\0';
        // Must stop the test on a mismatch, because calls[0] is read next.
        ASSERT_EQ(target->calls.size(), reached ? 1u : 0u) << table;
        if (reached) {
            EXPECT_EQ(target->calls[0], call.expectedCall);
        }
        // A call that reached the film returns true even when one of its values was replaced or
        // its list cut short.
        EXPECT_EQ(lua.globalBoolean("result"), reached);
    }
    EXPECT_EQ(film->calls.size(), uvFilm->calls.size()) << "each table drives its own film";
}

INSTANTIATE_TEST_SUITE_P(Calls, FaceFilmFunctionTest, ::testing::ValuesIn(kFilmCalls),
                         [](const ::testing::TestParamInfo<FilmCall>& info) { return info.param.name; });

TEST_F(EngineHolderTest, FileNamesOutsideTheStickerAreRefused) {
    lumotest::ScratchDirectory outside("holder_outside");
    // A real file, so that a refusal can't be put down to the file being missing.
    outside.write("secret.png", "");
    sticker.write("res/ok.png", "");
    // The name link.png has no ".." and lies in the sticker's own directory; resolving the link is
    // what shows that it leads out.
    std::filesystem::create_symlink(outside.path() + "/secret.png", sticker.path() + "/res/link.png");
    auto film = std::make_shared<RecordingFilm>();
    holder->setFaceFilm(film);
    publish(*holder);
    // Five ways to fail: a climb at the start, a climb after a subdirectory, an absolute path to
    // an existing file, a link that leads out, and an empty name.
    const std::vector<std::string> refused = {"../filter.config", "res/../../x.png", outside.path() + "/secret.png",
                                              "link.png", ""};
    for (const std::string& name : refused) {
        StderrCapture err;
        // The good name comes first to show that one refused name rejects the whole list. A
        // non-string entry is treated differently: it cuts the list and the call still goes
        // through.
        check("result = engine.faceFilm.setTargets(1, {'ok.png', '" + name + "'}, 10)");
        EXPECT_NE(err.take().find("ERROR : cocos lumoEngine setTargets refused file name " + name), std::string::npos)
            << name;
        EXPECT_FALSE(lua.globalBoolean("result"));
    }
    EXPECT_TRUE(film->calls.empty());
    // A name inside the sticker passes even without a file, so the rule concerns where a name
    // leads and not whether the file exists.
    check("assert(engine.faceFilm.setTargets(1, {'ok.png', 'missing.png'}, 10))");
    EXPECT_EQ(film->calls.size(), 1u);
}

TEST_F(EngineHolderTest, FunctionsActOnTheCurrentHolderWhileItLives) {
    auto first = std::make_shared<RecordingFilm>();
    holder->setFaceFilm(first);
    publish(*holder);
    // Keeps the first table reachable, since the next publish overwrites the global "engine".
    check("firstTable = engine");
    // A second pendant's holder becomes the current one: the first table's functions reach it.
    auto second = std::make_shared<RecordingFilm>();
    auto next = std::make_shared<LumoEngineHolderImpl>(640, 480, sticker.path(), std::string());
    next->setFaceFilm(second);
    publish(*next);
    // The functions look up the current holder at the time of the call; they aren't bound to the
    // holder that built their table.
    check("assert(firstTable.faceFilm.stop(0, 1))");
    EXPECT_TRUE(first->calls.empty());
    EXPECT_EQ(second->calls.size(), 1u);

    next.reset();  // gone: the calls reach nobody
    // The first holder is still alive, but current() doesn't fall back to it; it has to build a
    // table again to become current.
    EXPECT_EQ(LumoEngineHolderImpl::current(), nullptr);
    StderrCapture err;
    // The first call returns false, so "or" goes on to the second one, which is why the message is
    // expected twice.
    check("result = engine.faceFilm.stop(0, 1) or firstTable.faceFilm.start(0, 1, 1)");
    EXPECT_EQ(err.take(), "ERROR : cocos lumoEngine impl obj is null\nERROR : cocos lumoEngine impl obj is null\n");
    EXPECT_FALSE(lua.globalBoolean("result"));
    EXPECT_EQ(second->calls.size(), 1u);
    // The holder without a UV film answers the same way.
    publish(*holder);
    StderrCapture none;
    // This holder is current and has a face film but no UV film. The missing film gives the same
    // message as a missing holder.
    check("result = engine.uvFaceFilm.stop(0, 1)");
    EXPECT_EQ(none.take(), "ERROR : cocos lumoEngine impl obj is null\n");
}

TEST_F(EngineHolderTest, ReleasingTheTableGivesItsReferenceBack) {
    publish(*holder);
    // A table with weak values doesn't keep its entries alive. With the global cleared, the
    // registry reference is all that holds the engine table, so watch[1] tells whether that
    // reference still exists.
    check("watch = setmetatable({}, {__mode = 'v'}); watch[1] = engine; engine = nil");
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    check("assert(watch[1] ~= nil, 'the registry still holds the table')");
    holder->releaseLuaObject();
    // A full collection is needed: giving back the reference just makes the table collectable, and
    // the weak entry is cleared when the collector runs.
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    check("assert(watch[1] == nil, 'the table was given back')");
    FaceFixture faces(1);
    StackLevelCheck level(lua.state());
    holder->onFaceLandmarks(faces.records, 1);  // no table any more: nothing happens
}

// The holder's last reference goes on another thread while the renderer's thread runs script
// code: the holder must not touch the Lua state then (under ThreadSanitizer a touch would show
// as a race; without it the registry would be changed under the running script).
TEST_F(EngineHolderTest, DroppingTheHolderOnAnotherThreadLeavesTheStateAlone) {
    publish(*holder);
    check("watch = setmetatable({}, {__mode = 'v'}); watch[1] = engine; engine = nil");
    // Both threads wait here for each other, so that the holder is dropped close to the start of
    // the script and not long before it.
    lumotest::StartLatch latch(2);
    std::thread other([&] {
        latch.arriveAndWait();
        holder.reset();
    });
    latch.arriveAndWait();
    // Makes thousands of strings, which keeps the interpreter and its collector at work while the
    // other thread drops the holder.
    check("local n = 0; for i = 1, 20000 do n = n + #tostring(i) end; busy = n");
    // Joined before the state is examined, so that the holder is certainly gone by then.
    other.join();
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    check("assert(watch[1] ~= nil, 'the reference goes with the state')");
}

// A reference number means nothing once its state is closed: the same number names the next
// state's first table.
TEST(EngineHolderLifeTest, AReferenceOfAClosedStateIsNeverUsedInTheNext) {
    lumotest::ScratchDirectory sticker("holder_relaunch");
    // Created outside the inner block so that it outlives the state its reference belongs to.
    auto old = std::make_shared<LumoEngineHolderImpl>(64, 64, sticker.path(), std::string());
    int oldRef = -1;
    {
        InstalledLuaEngine lua;
        oldRef = old->createLuaObject();
    }  // purged: the state is closed
    InstalledLuaEngine lua;
    auto fresh = std::make_shared<LumoEngineHolderImpl>(64, 64, sticker.path(), std::string());
    const int ref = fresh->createLuaObject();
    // A new registry hands out its numbers in the same sequence, so the first table gets the old
    // number again. Without equal numbers a misuse of the old reference would go unnoticed below.
    ASSERT_EQ(ref, oldRef) << "the fixture needs the same reference number in the new state";
    lua_rawgeti(lua.state(), LUA_REGISTRYINDEX, ref);
    lua_setglobal(lua.state(), "engine");
    ASSERT_EQ(lua.run("calls = 0; engine.face.onFaceLandmarks = function() calls = calls + 1 end"), 0);
    FaceFixture faces(1);
    // By number alone this would find the new table and run its handler, leaving calls at 1
    // instead of 0.
    old->onFaceLandmarks(faces.records, 1);
    // Likewise, giving back the old number would free the new table's registry slot; the event
    // sent through the fresh holder below shows that the slot is intact.
    old->releaseLuaObject();
    EXPECT_EQ(lua.globalNumber("calls"), 0);
    fresh->onFaceLandmarks(faces.records, 1);
    EXPECT_EQ(lua.globalNumber("calls"), 1) << "the new table is still registered";
}

TEST(EngineHolderLifeTest, WithoutALuaEngineThereIsNoTable) {
    // Clears an engine that an earlier test in the same process may have left registered.
    cocos2d::Director::getInstance()->purgeDirector();
    LumoEngineHolderImpl holder(64, 64);
    StderrCapture err;
    // The failure value is negative, so it can't be mistaken for a reference; publish relies on
    // this with its check for 0 or more.
    EXPECT_EQ(holder.createLuaObject(), -1);
    EXPECT_NE(err.take().find("ERROR : "), std::string::npos);
}

}  // namespace
