// The sample scripted sticker (examples/data/stickers/party) through the C functions on the
// portrait with the real face models: the first two frames are the chain's own picture; from the
// third the glow screened over the edges, the face cut-out on its card, the UV face film's cheek
// paint and the star on the nose tip are where a CPU reckoning from the script's layout and the
// frame's face puts them. Taking the sticker off gives the plain frame back at once, setting it
// again works, and destroying the handle with the sticker running leaves no renderer thread.
//
// Its hostile twin (the same package with a script that tries to leave it) fails inside the
// script at every attempt while the frames keep coming.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "EffectsManager.h"
#include "ai/face/model/FaceTypes.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "filters/face_segment/FaceSegmentResult.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GameEngineTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/ProgramCanvas.h"
#include "support/StickerDirectory.h"

namespace {

namespace fs = std::filesystem;
using lumotest::Image;
using lumotest::Rgba;

const std::string kSticker = std::string(LUMO_SOURCE_DIR) + "/examples/data/stickers/party";
const std::string kCommon = std::string(LUMO_SOURCE_DIR) + "/examples/data/resources/common";

// The sticker's layout, as src/pendant.lua and tools/sample_sticker/make_sample_sticker.py make it.
const Rgba kGlow{255, 140, 50, 255};     // the glow's band, fully opaque along every edge
constexpr double kGlowBand = 3.0 / 64;   // of the world's width and height
const Rgba kCheekPaint{255, 70, 150, 255};
constexpr double kCheekAlpha = 0.85;
constexpr int kCheekPoint = 205;
constexpr int kStarPoint = 1;

int channelOf(const Rgba& c, int i) { return i == 0 ? c.r : i == 1 ? c.g : c.b; }

// Largest channel difference of two colours (alpha left out: the frame's is always opaque).
int distance(const Rgba& a, const Rgba& b) {
    int worst = 0;
    for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(channelOf(a, i) - channelOf(b, i)));
    return worst;
}

::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance, const char* what) {
    if (distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": got (" << int(actual.r) << ", " << int(actual.g) << ", "
                                         << int(actual.b) << "), expected (" << int(expected.r) << ", "
                                         << int(expected.g) << ", " << int(expected.b) << ") within " << tolerance;
}

// The mean colour of the (2 radius + 1)^2 pixels around (x, y): sprites drawn smaller than their
// texture sample between texels, so detail is compared at that scale.
Rgba mean(const Image& image, int x, int y, int radius) {
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const Rgba c = image.at(std::clamp(x + dx, 0, image.width - 1), std::clamp(y + dy, 0, image.height - 1));
            for (int i = 0; i < 3; ++i) sum[i] += channelOf(c, i);
            ++n;
        }
    }
    auto byte = [&](int i) { return static_cast<uint8_t>(std::lround(sum[i] / n)); };
    return {byte(0), byte(1), byte(2), 255};
}

Rgba screen(const Rgba& base, const Rgba& blend) {
    auto one = [](int b, int s) { return static_cast<uint8_t>(std::lround(255.0 - (255.0 - b) * (255.0 - s) / 255.0)); };
    return {one(base.r, blend.r), one(base.g, blend.g), one(base.b, blend.b), 255};
}

Rgba over(const Rgba& base, const Rgba& paint, double alpha) {
    auto one = [&](int b, int p) { return static_cast<uint8_t>(std::lround(b * (1 - alpha) + p * alpha)); };
    return {one(base.r, paint.r), one(base.g, paint.g), one(base.b, paint.b), 255};
}

// A handle run through the C functions, one fresh copy of the portrait per frame.
class Host {
public:
    explicit Host(const Image& portrait) : mPortrait(portrait) {
        quon_effects_create(&handle);
        quon_effects_init_env(handle, portrait.width, portrait.height);
        mTexture = lumotest::uploadTexture(portrait);
    }
    ~Host() {
        if (handle) quon_effects_destroy(&handle);
        lumotest::deleteTexture(mTexture);
    }
    Image frame() {
        lumotest::writeTexture(mTexture, mPortrait);
        const quon_effects_video_frame_param param{mPortrait.width, mPortrait.height, 2};
        quon_effects_process_texture(handle, static_cast<int>(mTexture), param);
        return lumotest::readTexture(mTexture, mPortrait.width, mPortrait.height);
    }
    std::shared_ptr<lumo::LumoContext> context() const {
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = instance ? std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine()) : nullptr;
        return engine ? engine->getContext() : nullptr;
    }

    quon_effects_handle handle = nullptr;

private:
    Image mPortrait;
    GLuint mTexture = 0;
};

// From the engine's world (its inner size, y up) to the frame's pixels (rows top first).
struct WorldToFrame {
    double sx, sy;
    int worldHeight;
    int column(double x) const { return static_cast<int>(x * sx); }
    int row(double y) const { return static_cast<int>((worldHeight - y) * sy); }
    Rgba at(const Image& image, double x, double y) const {
        return image.at(std::clamp(column(x), 0, image.width - 1), std::clamp(row(y), 0, image.height - 1));
    }
};

class SampleStickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glHost.ok());
        std::string why;
        if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << "real face models absent: " << why;
        const std::string models = lumotest::realModelsDir() + "/FaceDetection";
        const char* modelPaths[] = {models.c_str()};
        quon_effects_set_models(modelPaths, 1);
        const char* resources[] = {kCommon.c_str()};
        quon_effects_set_resources(resources, 1);
        portrait = lumotest::loadPng(lumotest::astronautImagePath());
        ASSERT_EQ(portrait.width, 512);
    }

    // The face the engine published for the frame just rendered, in world points.
    std::shared_ptr<lumo::FaceLandmarkResult> faces(const Host& host) {
        return std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
            host.context()->getOutputData(lumo::OutputDataKey_FaceLandmark));
    }
    WorldToFrame world(const Host& host) {
        lumo::LumoSize inner;
        host.context()->getInnerSize(&inner);
        return {static_cast<double>(portrait.width) / inner.width, static_cast<double>(portrait.height) / inner.height,
                inner.height};
    }

    lumotest::HostContext glHost;
    Image portrait;
};

// The frame where no part of the sticker can be: the corners' glow, the card and the face stay
// out of this band of rows in the middle, left of the face.
bool equalAwayFromTheFace(const Image& a, const Image& b, const lumo::FaceLandmark& face, const WorldToFrame& w) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& p : face.points) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const bool inFace = x >= w.column(minX) - 8 && x <= w.column(maxX) + 8 && y >= w.row(maxY) - 8 &&
                                y <= w.row(minY) + 8;
            if (!inFace && !(a.at(x, y) == b.at(x, y))) return false;
        }
    }
    return true;
}

TEST_F(SampleStickerTest, EachPartIsWhereTheScriptPutsIt) {
    Host plain(portrait);
    Host sticker(portrait);
    quon_effects_set_pendant(sticker.handle, kSticker.c_str());
    EXPECT_EQ(lumotest::stickerRendererThreads(), 1);

    for (int frame = 1; frame <= 2; ++frame) {
        const Image expected = plain.frame();
        const Image actual = sticker.frame();
        auto found = faces(sticker);
        ASSERT_TRUE(found && found->faceCount >= 1) << "the models find her face";
        // The chain's own picture: only the face film may already have painted the face.
        EXPECT_TRUE(equalAwayFromTheFace(actual, expected, found->faces[0], world(sticker))) << "frame " << frame;
        const float* nose = found->faces[0].points[kStarPoint];
        EXPECT_TRUE(near(world(sticker).at(actual, nose[0], nose[1]), world(sticker).at(expected, nose[0], nose[1]),
                         2, "no star yet"));
    }

    // The film's frames are decoded on a thread of their own: it shows within a few frames.
    Image expected, actual;
    std::shared_ptr<lumo::FaceLandmarkResult> found;
    const WorldToFrame w = world(sticker);
    for (int frame = 3; frame <= 12; ++frame) {
        expected = plain.frame();
        actual = sticker.frame();
        found = faces(sticker);
        ASSERT_TRUE(found && found->faceCount >= 1);
        const float* cheek = found->faces[0].points[kCheekPoint];
        if (near(w.at(actual, cheek[0], cheek[1]),
                 over(w.at(expected, cheek[0], cheek[1]), kCheekPaint, kCheekAlpha), 12, "cheek"))
            break;
    }
    const lumo::FaceLandmark& face = found->faces[0];
    const double worldWidth = portrait.width / w.sx, worldHeight = w.worldHeight;

    // The glow: its opaque band screened over the picture in each corner; nothing in the middle.
    const double band = kGlowBand * std::min(worldWidth, worldHeight) / 2;
    const double corners[4][2] = {{band, band},
                                  {worldWidth - band, band},
                                  {band, worldHeight - band},
                                  {worldWidth - band, worldHeight / 2}};  // right edge: the card is above
    for (const auto& c : corners) {
        EXPECT_TRUE(near(w.at(actual, c[0], c[1]), screen(w.at(expected, c[0], c[1]), kGlow), 3, "glow"))
            << "at world " << c[0] << ", " << c[1];
    }
    EXPECT_TRUE(near(w.at(actual, worldWidth / 2, worldHeight * 0.2), w.at(expected, worldWidth / 2, worldHeight * 0.2),
                     2, "no glow in the middle"));

    // The card: white around the cut-out, whose square sits 12 points in from the top right.
    const double side = std::floor(worldHeight / 4);
    EXPECT_TRUE(near(w.at(actual, worldWidth - 10, worldHeight - 10), {255, 255, 255, 255}, 2, "card's rim"));
    EXPECT_TRUE(near(w.at(actual, worldWidth - 14, worldHeight - 14), {255, 255, 255, 255}, 2,
                     "the cut-out's transparent corner on the card"));
    // The cut-out itself, upright: points of its square against the face texture the engine holds.
    auto cutouts = std::dynamic_pointer_cast<lumo::FaceSegmentResult>(
        sticker.context()->getOutputData(lumo::OutputDataKey_FaceSegment));
    ASSERT_NE(cutouts, nullptr);
    const lumo::FaceSegmentTexture& first = cutouts->textures[0];
    const Image cutout = lumotest::readTexture(static_cast<GLuint>(first.texID), first.width, first.height);
    const double left = worldWidth - 12 - side, top = worldHeight - 12;
    for (const double fx : {0.5, 0.35, 0.65}) {
        for (const double fy : {0.5, 0.3, 0.7}) {
            // Square fraction (fx, fy) from its top left; the cut-out's rows run top first.
            // The square is drawn at half the texture's size: allow its texels a pixel of play.
            const int cx = static_cast<int>(fx * first.width), cy = static_cast<int>(fy * first.height);
            const Rgba shown = mean(actual, w.column(left + fx * side), w.row(top - fy * side), 2);
            int best = 255;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) best = std::min(best, distance(shown, mean(cutout, cx + dx, cy + dy, 4)));
            EXPECT_LE(best, 6) << "the cut-out face at " << fx << ", " << fy;
        }
    }

    // The film's paint on the cheek, over the face by its alpha.
    const float* cheek = face.points[kCheekPoint];
    EXPECT_TRUE(near(w.at(actual, cheek[0], cheek[1]), over(w.at(expected, cheek[0], cheek[1]), kCheekPaint, kCheekAlpha),
                     12, "cheek paint"));
    // The star on the nose tip.
    const float* nose = face.points[kStarPoint];
    EXPECT_TRUE(near(w.at(actual, nose[0], nose[1]), {255, 215, 40, 255}, 12, "the star"));
    EXPECT_TRUE(near(w.at(actual, nose[0] + 30, nose[1] - 30), w.at(expected, nose[0] + 30, nose[1] - 30), 2,
                     "beside the star: her face"));
}

TEST_F(SampleStickerTest, OffGivesThePlainFrameBackAndOnAgainWorks) {
    Host plain(portrait);
    Host sticker(portrait);
    quon_effects_set_pendant(sticker.handle, kSticker.c_str());
    for (int frame = 0; frame < 3; ++frame) {
        plain.frame();
        sticker.frame();
    }
    const WorldToFrame w = world(sticker);
    const double worldWidth = portrait.width / w.sx, worldHeight = w.worldHeight;
    auto onTheCard = [&](const Image& image) {
        return near(image.at(w.column(worldWidth - 10), w.row(worldHeight - 10)), {255, 255, 255, 255}, 2, "card");
    };
    ASSERT_TRUE(onTheCard(sticker.frame()));
    plain.frame();

    quon_effects_set_pendant(sticker.handle, "");
    EXPECT_EQ(lumotest::maxChannelDifference(sticker.frame(), plain.frame()), 0) << "the next frame is plain";
    EXPECT_EQ(lumotest::stickerRendererThreads(), 0);

    quon_effects_set_pendant(sticker.handle, kSticker.c_str());
    for (int frame = 0; frame < 2; ++frame) EXPECT_FALSE(onTheCard(sticker.frame()));
    EXPECT_TRUE(onTheCard(sticker.frame()));

    // Destroyed with the sticker running: its thread goes with it.
    EXPECT_EQ(lumotest::stickerRendererThreads(), 1);
    quon_effects_destroy(&sticker.handle);
    EXPECT_EQ(lumotest::stickerRendererThreads(), 0);
}

TEST_F(SampleStickerTest, WithoutAFaceOnlyTheGlowShows) {
    const Image empty = lumotest::solidImage(512, 512, {90, 110, 130, 255});
    Host plain(empty);
    Host sticker(empty);
    quon_effects_set_pendant(sticker.handle, kSticker.c_str());
    Image expected, actual;
    for (int frame = 0; frame < 4; ++frame) {
        expected = plain.frame();
        actual = sticker.frame();
    }
    const WorldToFrame w = world(sticker);
    const double worldWidth = portrait.width / w.sx, worldHeight = w.worldHeight;
    EXPECT_TRUE(near(w.at(actual, worldWidth - 10, worldHeight - 10), screen(w.at(expected, 0, 0), kGlow), 3,
                     "no card: the glow over the picture"));
    EXPECT_TRUE(near(w.at(actual, worldWidth / 2, worldHeight / 2), w.at(expected, 0, 0), 2, "no star, no paint"));
}

// Real LuaJIT bytecode, made outside the sandbox (which has no string.dump).
std::string bytecodeOf(const char* code) {
    lua_State* L = luaL_newstate();
    std::string out;
    if (luaL_loadstring(L, code) == 0) {
        lua_dump(L, [](lua_State*, const void* p, size_t size, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
            return 0;
        }, &out);
    }
    lua_close(L);
    return out;
}

// The sample sticker with a script that tries to leave its package; a secret lies beside it.
const char* const kHostileScript = R"LUA(
local engine = ...
local function attempt(name, try)
    local ok, result = pcall(try)
    if ok and result then
        print("hostile " .. name .. ": ALLOWED " .. tostring(result))
    else
        print("hostile " .. name .. ": refused (" .. tostring(result) .. ")")
    end
end
attempt("io.open", function() return io.open("SECRET") end)
attempt("os.execute", function() return os.execute("touch TOUCHED") end)
attempt("os.getenv", function() return os.getenv("HOME") end)
attempt("require ffi", function() return require("ffi") end)
attempt("require parent", function() return require("../../secret") end)
attempt("dofile parent", function() return dofile("../../secret.lua") end)
attempt("dofile absolute", function() return dofile("SECRET") end)
attempt("loadfile parent", function() return loadfile("../../secret.lua") end)
attempt("sprite parent", function() return cc.Sprite:create("../../secret.png") end)
attempt("sprite absolute", function() return cc.Sprite:create("SECRET_PNG") end)
attempt("path parent", function()
    local path = cc.FileUtils:getInstance():fullPathForFilename("../../secret.lua")
    return path ~= "" and path
end)
attempt("bytecode file", function() return dofile("evil.luac") end)
attempt("bytecode string", function() return loadstring(BYTECODE)() end)
attempt("string.dump", function() return string.dump(print) end)
attempt("film outside", function() return engine.uvFaceFilm.setTargets(1, {"../../secret.png"}, 5) end)

local scene = cc.Scene:create()
local media = engine.media
local camera = cc.Sprite:createWithTextureID(media.texID, media.width, media.height)
camera:setAnchorPoint({x = 0, y = 0})
scene:addChild(camera)
cc.Director:getInstance():runWithScene(scene)
engine.face.onFaceLandmarks = function() error("hostile face handler") end
)LUA";

TEST_F(SampleStickerTest, ItsHostileTwinFailsInsideTheScriptAndTheFramesComeBack) {
    lumotest::StickerDirectory tree;
    const std::string twin = tree.path("twin/party");
    fs::create_directories(twin);
    fs::copy(kSticker, twin, fs::copy_options::recursive);
    tree.write("secret.lua", "stolen = 'CANARY-7731'");
    lumotest::writePng(tree.path("secret.png"), lumotest::quadrantPattern(8, 8));
    std::string script = kHostileScript;
    const std::string bytecode = bytecodeOf("stolen = 'CANARY-7731'");
    ASSERT_FALSE(bytecode.empty());
    std::string escaped;
    for (unsigned char c : bytecode) escaped += "\\" + std::to_string(c);
    script = std::regex_replace(script, std::regex("SECRET_PNG"), tree.path("secret.png"));
    script = std::regex_replace(script, std::regex("SECRET"), tree.path("secret.lua"));
    script = std::regex_replace(script, std::regex("TOUCHED"), tree.path("touched"));
    script = std::regex_replace(script, std::regex("BYTECODE"), "\"" + escaped + "\"");
    tree.write("twin/party/src/pendant.lua", script);
    tree.write("twin/party/src/evil.luac", bytecode);

    Host plain(portrait);
    Host sticker(portrait);
    lumotest::StderrCapture err;
    quon_effects_set_pendant(sticker.handle, twin.c_str());
    Image expected, actual;
    for (int frame = 1; frame <= 4; ++frame) {
        expected = plain.frame();
        actual = sticker.frame();
    }
    quon_effects_destroy(&sticker.handle);
    const std::string printed = err.take();
    if (getenv("SHOW_HOSTILE")) printf("%s", printed.c_str());

    EXPECT_EQ(printed.find("ALLOWED"), std::string::npos) << printed;
    std::regex refused("hostile [^:]+: refused");
    const auto count = std::distance(std::sregex_iterator(printed.begin(), printed.end(), refused), std::sregex_iterator());
    EXPECT_EQ(count, 15) << printed;
    EXPECT_EQ(printed.find("CANARY-7731"), std::string::npos) << "the secret was read";
    EXPECT_FALSE(fs::exists(tree.path("touched")));
    // The face handler fails every frame, inside the script.
    std::regex handler("hostile face handler");
    EXPECT_GE(std::distance(std::sregex_iterator(printed.begin(), printed.end(), handler), std::sregex_iterator()), 4);
    // Every file the game engine found lies in the package or the common directory.
    std::regex found("full path: ([^\n]*)");
    for (auto it = std::sregex_iterator(printed.begin(), printed.end(), found); it != std::sregex_iterator(); ++it) {
        const std::string path = (*it)[1];
        EXPECT_TRUE(path.rfind(twin, 0) == 0 || path.rfind(kCommon, 0) == 0) << path;
    }
    // The frame still comes back: the twin shows the camera picture (and its film's paint).
    EXPECT_TRUE(near(actual.at(5, 5), expected.at(5, 5), 2, "the camera picture"));
    EXPECT_TRUE(near(actual.at(portrait.width - 5, portrait.height - 5), expected.at(portrait.width - 5, portrait.height - 5),
                     2, "the camera picture"));
}

}  // namespace
