// The Lua stack: script files loaded through the search paths (plain, encrypted with the right
// and a wrong key, precompiled), the sticker hooks with and without "__G__TRACKBACK__", what the
// sandbox refuses and what it allows, the time budget and the C stack limit, and the stack height
// around every call from C++.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "cocos/cocos2d.h"
#include "cocos/lua/ChunkCipher.h"
#include "cocos/lua/LuaEngine.h"
#include "cocos/lua/LuaStack.h"
#include "cocos/lua/ScriptLimits.h"
#include "game_engine_changes/LuaChunkKey.h"
#include "support/GameEngineTestSupport.h"

using cocos2d::LuaStack;
using lumotest::StackLevelCheck;

namespace {

// Scripts run through an installed engine, and the tests judge them by the returned number, by the
// globals they set and by the captured log. The fixture gives each test its own engine and a
// scratch directory whose src folder is on the search path. Tables of cases feed one test body per
// subject: loading, hooks, sandbox and limits. Results read in two ways: running a file or a
// string gives 0 for success and 1 for failure, while calling a function gives its first result as
// a number, or 0 when the call fails.
const char* const kKey = "abc123";

// `source` compiled to bytecode by a plain LuaJIT state.
std::string bytecodeOf(const std::string& source) {
    // A separate state is needed because the engine's own state has no string.dump, as the
    // StringDump case below checks.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_loadstring(L, source.c_str());
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "dump");
    // The stack now holds the compiled chunk, the string table and dump, so index -3 is the chunk.
    // The call takes dump and this copy off and leaves the bytecode on top.
    lua_pushvalue(L, -3);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    // Copied with its length, since bytecode can contain zero bytes, and before lua_close, which
    // frees the Lua string that bytes points into.
    std::string dumped(bytes, length);
    lua_close(L);
    return dumped;
}

std::string encrypted(const std::string& source, const std::string& key) {
    // The sign goes in front of the cipher text unencrypted. It is the same sign that the tests
    // hand to setXXTEAKeyAndSign.
    return std::string(cocos2d::kLuaChunkSign) + cocos2d::encryptChunk(source, key);
}

// Members are destroyed in reverse order, so the engine goes before the directory its scripts were
// loaded from.
class LuaStackTest : public ::testing::Test {
protected:
    // Only src is added, so main.lua is found by its bare name while a file written beside src is
    // not.
    void SetUp() override { cocos2d::FileUtils::getInstance()->addSearchPath(files.path() + "/src"); }

    lumotest::ScratchDirectory files{"lua_stack"};
    lumotest::InstalledLuaEngine lua;
};

struct LoadCase {
    const char* name;
    // A std::string rather than a C string, because cipher text and bytecode can contain zero
    // bytes.
    std::string file;         // the content of src/main.lua
    const char* stackKey;     // the key the stack is given, or null for none
    int expectedResult;       // of executeScriptFile
    const char* expectedLog;  // a line the game engine logs, or ""
};

// The result becomes part of the test's name, so gtest needs it to be unique within the suite and
// made of letters, digits or underscores.
std::string printName(const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; }
// Found by gtest through argument lookup. Without it a failure would print the struct as raw
// bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LuaScriptFileTest : public LuaStackTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LuaScriptFileTest, RunsOrRefusesTheFile) {
    const LoadCase& c = GetParam();
    files.write("src/main.lua", c.file);
    // The lengths are literals: a key in the table must have six characters, as abc123 and zzz999
    // do, and the sign five.
    if (c.stackKey) lua.stack()->setXXTEAKeyAndSign(c.stackKey, 6, cocos2d::kLuaChunkSign, 5);
    lumotest::StderrCapture log;
    {
        // The inner scope ends the level check right after the call, before the log is taken and
        // the globals are read.
        StackLevelCheck level(lua.state());
        EXPECT_EQ(lua.stack()->executeScriptFile("main.lua"), c.expectedResult);
    }
    const std::string written = log.take();
    // A refused file never sets the global, which then reads as false. In the rows that fail while
    // running, the assignment comes after the failing statement, so true would mean that the
    // script had gone on past its error.
    EXPECT_EQ(lua.globalBoolean("ran"), c.expectedResult == 0);
    EXPECT_NE(written.find(c.expectedLog), std::string::npos) << written;
}

const char* const kScript = "ran = true\n";

// The recursion adds 1 to the result of f() so that it is not a tail call; a tail call would reuse
// its frame and loop without ever overflowing. The memory row joins three strings of 100 MiB,
// asking for 300 MiB in one piece. EncryptedBytecode uses the right key, so it gets through
// decryption and is refused for what comes out.
INSTANTIATE_TEST_SUITE_P(
    Files, LuaScriptFileTest,
    ::testing::Values(
        LoadCase{"PlainText", kScript, nullptr, 0, ""},
        LoadCase{"ByteOrderMark", "\xEF\xBB\xBF" + std::string(kScript), nullptr, 0, ""},
        LoadCase{"EncryptedWithTheKey", encrypted(kScript, kKey), kKey, 0, ""},
        LoadCase{"EncryptedWithAnotherKey", encrypted(kScript, "zzz999"), kKey, 1, "does not decrypt with this key"},
        LoadCase{"EncryptedWithoutAKey", encrypted(kScript, kKey), nullptr, 1, "[LUA ERROR]"},
        LoadCase{"Bytecode", bytecodeOf(kScript), nullptr, 1, "precompiled chunks are not loaded"},
        LoadCase{"EncryptedBytecode", encrypted(bytecodeOf(kScript), kKey), kKey, 1, "precompiled chunks are not loaded"},
        LoadCase{"SyntaxError", "ran = = true", nullptr, 1, "[LUA ERROR]"},
        LoadCase{"RuntimeError", "error('broken main')\nran = true", nullptr, 1, "broken main"},
        LoadCase{"EndlessRecursion", "local function f() return f() + 1 end\nf()\nran = true", nullptr, 1,
                 "stack overflow"},
        LoadCase{"PastTheMemoryLimit", "local s = string.rep('x', 100 * 1024 * 1024)\nlocal t = s .. s .. s\nran = true",
                 nullptr, 1, "not enough memory"}),
    printName);

// The result is the same 1 that a failing script gives, and nothing stays on the stack.
TEST_F(LuaStackTest, AMissingFileIsReported) {
    StackLevelCheck level(lua.state());
    EXPECT_EQ(lua.stack()->executeScriptFile("missing.lua"), 1);
}

TEST_F(LuaStackTest, TheToolEncryptsWithTheBuildKey) {
    const std::string tool = std::string(LUMO_BINARY_DIR) + "/tools/lua_chunk_encrypt";
    const std::string plain = files.write("plain.lua", kScript);
    // Input for the refusal below: the tool must exit with a failure when it is given bytecode
    // instead of source.
    files.write("compiled.lua", bytecodeOf(kScript));
    // Creates the output file so that its path is known; the tool then overwrites it.
    const std::string out = files.write("src/main.lua", "");
    ASSERT_EQ(std::system((tool + " " + plain + " " + out).c_str()), 0);
    EXPECT_NE(std::system((tool + " " + files.path() + "/compiled.lua " + files.path() + "/x.lua 2>/dev/null").c_str()), 0);

    const std::string key = cocos2d::luaChunkKey();
    // Guards the literal length 6 passed in the next call.
    ASSERT_EQ(key.size(), 6u);
    lua.stack()->setXXTEAKeyAndSign(key.c_str(), 6, cocos2d::kLuaChunkSign, 5);
    EXPECT_EQ(lua.stack()->executeScriptFile("main.lua"), 0);
    EXPECT_TRUE(lua.globalBoolean("ran"));

    // Writes the same output again under another key while the stack still holds the build key, so
    // the next load must fail.
    ASSERT_EQ(std::system((tool + " --key zzz999 " + plain + " " + out).c_str()), 0);
    // Keeps the expected error out of the test output.
    lumotest::StderrCapture quiet;
    EXPECT_EQ(lua.stack()->executeScriptFile("main.lua"), 1);
}

// The three hooks, with the calls they make recorded in `calls`.
struct HookCase {
    const char* name;
    const char* script;
    const char* expectedCalls;  // after start, stop, destroy
    const char* expectedLog;
};

std::string hookName(const ::testing::TestParamInfo<HookCase>& info) { return info.param.name; }
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class LuaHookTest : public LuaStackTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(LuaHookTest, HooksRunAndErrorsStayInTheScript) {
    const HookCase& c = GetParam();
    // The hooks append to calls, so it must be a string before any of them runs; joining to nil
    // would raise an error of its own.
    ASSERT_EQ(lua.run(std::string("calls = ''\n") + c.script), 0);
    lua_State* L = lua.state();
    // A plain table takes the place of the engine object. The start hook receives it through the
    // registry reference and reads its width, which gives start320.
    lua_newtable(L);
    lua_pushnumber(L, 320);
    lua_setfield(L, -2, "width");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);

    lumotest::StderrCapture log;
    {
        StackLevelCheck level(L);
        // The three calls always run in this order, so a row whose start hook fails also shows
        // that the later hooks still run.
        lua.engine()->onPendantStart(ref);
        lua.engine()->onPendantStop();
        lua.engine()->onDestroy();
    }
    const std::string written = log.take();
    EXPECT_EQ(lua.globalString("calls"), c.expectedCalls);
    EXPECT_NE(written.find(c.expectedLog), std::string::npos) << written;
    // luaL_ref keeps the table alive until it is released here.
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// Level 0 in error('boom', 0) leaves out the file and line, so the message is exactly boom. In
// ErrorGoesToTheTraceback the handler appends traceback(boom) and a space, no stop hook exists,
// and destroy follows. The metatable row makes reading an undefined global raise an error, so it
// passes only if looking up the two absent hooks bypasses __index.
INSTANTIATE_TEST_SUITE_P(
    Hooks, LuaHookTest,
    ::testing::Values(
        HookCase{"AllThree",
                 "function __onPendantStart(engine) calls = calls .. 'start' .. engine.width .. ' ' end\n"
                 "function __onPendantStop() calls = calls .. 'stop ' end\n"
                 "function __onDestroy() calls = calls .. 'destroy' end\n",
                 "start320 stop destroy", ""},
        HookCase{"NoneDefined", "", "", ""},
        HookCase{"OnlyStop", "function __onPendantStop() calls = calls .. 'stop' end\n", "stop", ""},
        HookCase{"NotAFunction", "__onPendantStart = 5\n__onDestroy = {}\n", "", ""},
        HookCase{"ErrorGoesToTheTraceback",
                 "function __G__TRACKBACK__(message) calls = calls .. 'traceback(' .. message .. ') ' return message end\n"
                 "function __onPendantStart() error('boom', 0) end\n"
                 "function __onDestroy() calls = calls .. 'destroy' end\n",
                 "traceback(boom) destroy", ""},
        HookCase{"ErrorWithoutTracebackIsLogged",
                 "function __onPendantStart() error('boom', 0) end\n"
                 "function __onPendantStop() calls = calls .. 'stop' end\n",
                 "stop", "[LUA ERROR] boom"},
        HookCase{"FailingTracebackIsLogged",
                 "function __G__TRACKBACK__() error('handler broke') end\n"
                 "function __onPendantStart() error('boom', 0) end\n"
                 "function __onDestroy() calls = calls .. 'destroy' end\n",
                 "destroy", "[LUA ERROR]"},
        HookCase{"MetatableOnGlobalsIsNotRun",
                 "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})\n"
                 "function __onDestroy() calls = calls .. 'destroy' end\n",
                 "destroy", ""}),
    hookName);

// Each attempt runs inside pcall: it must fail there, as a Lua error the script can see.
struct SandboxCase {
    const char* name;
    const char* attempt;
    // A part of the message is enough, since Lua puts the position and other words around it.
    const char* expectedError;
};

std::string sandboxName(const ::testing::TestParamInfo<SandboxCase>& info) { return info.param.name; }
// Prints the Lua code tried, which says more in a failure than the name already shown in the
// test's title.
void PrintTo(const SandboxCase& c, std::ostream* os) { *os << c.attempt; }

class LuaSandboxTest : public LuaStackTest, public ::testing::WithParamInterface<SandboxCase> {
protected:
    void SetUp() override {
        // This override replaces the base version, so the search path is added only through this
        // explicit call.
        LuaStackTest::SetUp();
        // Reachable only through "..": a file outside the package that must never run.
        files.write("outside.lua", "escaped = true\n");
        // Lies inside the package under a valid name, so dofile and require get as far as its
        // content and must refuse it for that.
        files.write("src/bytecode.lua", bytecodeOf("escaped = true"));
        lua_State* L = lua.state();
        const std::string bytecode = bytecodeOf("escaped = true");
        // Pushed with its length so that zero bytes survive. The load and loadstring rows read it
        // from this global.
        lua_pushlstring(L, bytecode.data(), bytecode.size());
        lua_setglobal(L, "bytecode");
    }
};

TEST_P(LuaSandboxTest, FailsInsideTheScript) {
    const SandboxCase& c = GetParam();
    // The outer run returns 0 because pcall catches the failure; anything else would mean that the
    // error had left the script or that the attempt did not compile.
    ASSERT_EQ(lua.run(std::string("ok, message = pcall(function() ") + c.attempt + " end)"), 0);
    EXPECT_FALSE(lua.globalBoolean("ok"));
    EXPECT_NE(lua.globalString("message").find(c.expectedError), std::string::npos) << lua.globalString("message");
    // The outside file and the bytecode would both set this global, so false shows that neither
    // ran.
    EXPECT_FALSE(lua.globalBoolean("escaped"));
}

// load, loadstring and loadfile return nil and a message instead of raising, so assert turns that
// into an error pcall can catch. Rows that expect a global or field name rely on Lua naming the
// nil value, which shows that the function is absent and not merely failing. The last row's reader
// returns the bytecode once and then nil, which ends the chunk.
INSTANTIATE_TEST_SUITE_P(
    Refused, LuaSandboxTest,
    ::testing::Values(SandboxCase{"IoOpen", "io.open('/etc/passwd')", "global 'io'"},
                      SandboxCase{"OsExecute", "os.execute('true')", "field 'execute'"},
                      SandboxCase{"OsGetenv", "os.getenv('HOME')", "field 'getenv'"},
                      SandboxCase{"OsRemove", "os.remove('x')", "field 'remove'"},
                      SandboxCase{"RequireFfi", "require 'ffi'", "module 'ffi' not found"},
                      SandboxCase{"RequireJitUtil", "require 'jit.util'", "module 'jit.util' not found"},
                      SandboxCase{"Jit", "jit.off()", "global 'jit'"},
                      SandboxCase{"PackageLoadlib", "package.loadlib('libc.so.6', 'system')", "field 'loadlib'"},
                      SandboxCase{"JitOpt", "package.loaded['jit.opt'].start('hotloop=1')", "field 'jit.opt'"},
                      SandboxCase{"Newproxy", "newproxy(true)", "global 'newproxy'"},
                      SandboxCase{"Debug", "debug.getinfo(1)", "global 'debug'"},
                      SandboxCase{"StringDump", "string.dump(print)", "field 'dump'"},
                      SandboxCase{"RequireParent", "require '../outside'", "not a module name"},
                      SandboxCase{"RequireParentByDots", "require '..outside'", "not a module name"},
                      SandboxCase{"RequireAbsolute", "require '/etc/passwd'", "not a module name"},
                      SandboxCase{"DofileParent", "dofile('../outside.lua')", "not a file name inside the package"},
                      SandboxCase{"LoadfileAbsolute", "assert(loadfile('/etc/passwd'))",
                                  "not a file name inside the package"},
                      SandboxCase{"DofileBytecode", "dofile('bytecode.lua')", "precompiled chunks are not loaded"},
                      SandboxCase{"RequireBytecode", "require 'bytecode'", "precompiled chunks are not loaded"},
                      SandboxCase{"LoadstringBytecode", "assert(loadstring(bytecode))()",
                                  "precompiled chunks are not loaded"},
                      SandboxCase{"LoadBytecodeInBinaryMode", "assert(load(bytecode, 'b', 'b'))()",
                                  "precompiled chunks are not loaded"},
                      SandboxCase{"LoadReaderBytecode",
                                  "local done = false\n"
                                  "assert(load(function() if done then return nil end done = true return bytecode end))()",
                                  "precompiled chunks are not loaded"}),
    sandboxName);

TEST_F(LuaStackTest, TheSandboxKeepsWhatScriptsNeed) {
    // The dot in require('effects.glow') stands for a directory separator, which leads to this
    // file.
    files.write("src/effects/glow.lua", "return {strength = 3}\n");
    files.write("src/helper.lua", "helper_runs = (helper_runs or 0) + 1\nreturn 'helper'\n");
    // The reader given to load takes 'return ' and then '4' from the table, and the nil that
    // follows ends the chunk, so four is 4. The last xpcall passes 1 and 2 on to its function, as
    // LuaJIT allows, and gets 3 and 'b' back; print is only the error handler and is not called.
    ASSERT_EQ(lua.run("t = os.time()\n"
                      "c = os.clock()\n"
                      "d = os.date('%Y')\n"
                      "glow = require('effects.glow').strength\n"
                      "same = require('effects.glow') == package.loaded['effects.glow']\n"
                      "h1 = require 'helper'\n"
                      "h2 = require 'helper'\n"
                      "dofile('helper.lua')\n"
                      "sum = loadstring('return 1 + 2')()\n"
                      "local parts = {'return ', '4'}\n"
                      "four = load(function() return table.remove(parts, 1) end)()\n"
                      "co = coroutine.wrap(function() coroutine.yield(bit.band(6, 3)) end)()\n"
                      "print('sandbox', 'ok')\n"
                      "named = tostring(setmetatable({}, {__tostring = function() return 'named' end}))\n"
                      "plain = tostring(12)\n"
                      "caught, handled = xpcall(function() error('boom', 0) end, function(m) return 'handled ' .. m end)\n"
                      "passed, a, b = xpcall(function(x, y) return x + y, 'b' end, print, 1, 2)\n"),
              0);
    EXPECT_GT(lua.globalNumber("t"), 0);
    EXPECT_EQ(lua.globalString("d").size(), 4u);
    EXPECT_EQ(lua.globalNumber("glow"), 3);
    EXPECT_TRUE(lua.globalBoolean("same"));
    EXPECT_EQ(lua.globalString("h2"), "helper");
    EXPECT_EQ(lua.globalNumber("helper_runs"), 2);  // require once, dofile again
    EXPECT_EQ(lua.globalNumber("sum"), 3);
    EXPECT_EQ(lua.globalNumber("four"), 4);
    // 6 is 110 and 3 is 011 in binary, so band gives 010, which the yield hands out through the
    // wrapped coroutine.
    EXPECT_EQ(lua.globalNumber("co"), 2);
    EXPECT_EQ(lua.globalString("named"), "named");
    EXPECT_EQ(lua.globalString("plain"), "12");
    EXPECT_FALSE(lua.globalBoolean("caught"));
    EXPECT_EQ(lua.globalString("handled"), "handled boom");
    EXPECT_TRUE(lua.globalBoolean("passed"));
    EXPECT_EQ(lua.globalNumber("a"), 3);
    EXPECT_EQ(lua.globalString("b"), "b");
}

// What a script's time and C stack limits do to it, with short budgets.
struct LimitCase {
    const char* name;
    const char* script;
    const char* expectedLog;
    bool stops;  // the state is stopped for good
};

std::string limitName(const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; }
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LuaLimitTest : public LuaStackTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    void SetUp() override {
        LuaStackTest::SetUp();
        // Short budgets let the endless loops finish quickly. They are set through a static call,
        // not on one engine's state.
        cocos2d::ScriptLimits::setBudgets(std::chrono::milliseconds(100), std::chrono::milliseconds(100));
    }
    void TearDown() override {
        // Puts longer budgets back, since the short ones would otherwise stay in force for tests
        // that run later in the same process.
        cocos2d::ScriptLimits::setBudgets(std::chrono::milliseconds(2000), std::chrono::milliseconds(500));
    }
};

TEST_P(LuaLimitTest, TheScriptFailsAndTheEngineGoesOn) {
    const LimitCase& c = GetParam();
    lumotest::StderrCapture log;
    {
        StackLevelCheck level(lua.state());
        // The call must return at all, with 1, even for a script that never ends by itself.
        EXPECT_EQ(lua.stack()->executeString(c.script), 1);
    }
    EXPECT_EQ(lua.stack()->isStopped(), c.stops);
    // A stopped state runs nothing more; any other runs the next call.
    EXPECT_EQ(lua.stack()->executeString("after = true"), c.stops ? 1 : 0);
    // The assignment has run only if the state still accepts scripts, so this confirms the
    // returned number by its effect.
    EXPECT_EQ(lua.globalBoolean("after"), !c.stops);
    const std::string written = log.take();
    EXPECT_NE(written.find(c.expectedLog), std::string::npos) << written;
}

// LoopKeptUpByPcall catches every ordinary error, so the time limit must end a script that
// swallows errors. In load(os.date) the reader returns a new piece of text each time and never the
// nil that would end the chunk. The gsub and sort rows recurse through C functions, so they use up
// the C stack; that is an ordinary error and the state stays usable.
INSTANTIATE_TEST_SUITE_P(
    Limits, LuaLimitTest,
    ::testing::Values(
        LimitCase{"EndlessLoop", "while true do end", "ran past its time budget", true},
        LimitCase{"LoopInAHandler", "function __G__TRACKBACK__() while true do end end\nwhile true do end",
                  "ran past its time budget", true},
        LimitCase{"LoopKeptUpByPcall", "while true do pcall(error) end", "ran past its time budget", true},
        LimitCase{"LoopInACoroutine", "coroutine.wrap(function() while true do end end)()", "ran past its time budget",
                  true},
        LimitCase{"ReaderFunctionOfLoad", "load(os.date)", "ran past its time budget", true},
        LimitCase{"GsubRecursion", "local function f() return (string.gsub('x', 'x', f)) end f()", "C stack overflow",
                  false},
        LimitCase{"SortComparatorRecursion",
                  "local function f(a, b) table.sort({3, 2, 1}, f) return a < b end table.sort({3, 2, 1}, f)",
                  "C stack overflow", false}),
    limitName);

TEST_F(LuaStackTest, RequireLoopsAreReported) {
    // The file requires itself while its own first load is still under way, which require must
    // report instead of recursing.
    files.write("src/loop.lua", "require 'loop'\n");
    ASSERT_EQ(lua.run("ok, message = pcall(require, 'loop')"), 0);
    EXPECT_FALSE(lua.globalBoolean("ok"));
    EXPECT_NE(lua.globalString("message").find("loop or previous error loading module 'loop'"), std::string::npos);
}

TEST_F(LuaStackTest, CallsFromCppLeaveTheStackLevel) {
    lua_State* L = lua.state();
    // Values a caller left behind stay where they are.
    lua_pushnumber(L, 1);
    lua_pushstring(L, "left");
    lua_pushboolean(L, 1);
    // The three values pushed above stay below everything the next blocks do. The oversized call
    // near the end counts on there being exactly three.
    ASSERT_EQ(lua.run("function twice(x) return x * 2 end\n"
                      "function many() return 1, 2, 3, 4 end\n"
                      "function fails() error('no') end\n"
                      "function yes() return true end\n"),
              0);
    LuaStack* stack = lua.stack();
    struct Call {
        const char* name;
        std::function<void()> push;
        // Must equal the number of values that push leaves on the stack.
        int arguments;
        // The first result as an integer: 42 for twice(21), 1 for many, which returns 1, 2, 3, 4,
        // and 1 for true. A function that raises an error gives 0.
        int expected;
    };
    const Call calls[] = {
        {"twice", [&] { lua_pushnumber(L, 21); }, 1, 42},
        {"many", [] {}, 0, 1},
        {"fails", [] {}, 0, 0},
        {"yes", [] {}, 0, 1},
    };
    for (const Call& call : calls) {
        StackLevelCheck level(L);
        // The function goes on the stack first and its arguments above it, the order in which Lua
        // calls expect them.
        lua_getglobal(L, call.name);
        call.push();
        EXPECT_EQ(stack->executeFunction(call.arguments), call.expected) << call.name;
    }
    {
        StackLevelCheck level(L);
        // A name that is not defined gives 0 and leaves the stack as it was.
        EXPECT_EQ(stack->executeGlobalFunction("twice_missing"), 0);
        EXPECT_EQ(stack->executeGlobalFunction("yes"), 1);
        EXPECT_EQ(stack->executeString("local x = 1"), 0);
        EXPECT_EQ(stack->executeString("this is not lua"), 1);
    }
    {
        // Not a function where one should be: the two values go all the same.
        StackLevelCheck level(L);
        // The 5 sits where the function belongs and the 6 is its one argument.
        lua_pushnumber(L, 5);
        lua_pushnumber(L, 6);
        EXPECT_EQ(stack->executeFunction(1), 0);
    }
    {
        // More arguments than the stack holds: the three values left behind go.
        StackLevelCheck level(L, -3);
        // Seven arguments and a function would take eight values and only three are there, so the
        // call gives 0 and empties the stack.
        EXPECT_EQ(stack->executeFunction(7), 0);
    }
    {
        StackLevelCheck level(L);
        lua_getglobal(L, "twice");
        // luaL_ref takes the function off the stack and returns the number that serves as its
        // handler.
        const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pushnumber(L, 4);
        EXPECT_EQ(stack->executeFunctionByHandler(handler, 1), 8);
        stack->removeScriptHandler(handler);
        lua_pushnumber(L, 4);
        // The handler is gone, so nothing runs and the result is 0, but the argument pushed for it
        // must still be removed for the level check to hold.
        EXPECT_EQ(stack->executeFunctionByHandler(handler, 1), 0);
    }
}

TEST_F(LuaStackTest, EveryLaunchGetsAFreshState) {
    ASSERT_EQ(lua.run("leftover = true"), 0);
    cocos2d::Director::getInstance()->purgeDirector();
    // Installed after the purge, while the first engine object is still in scope. The global set
    // through the first must not be visible here.
    lumotest::InstalledLuaEngine next;
    EXPECT_FALSE(next.globalBoolean("leftover"));
}

}  // namespace
