// The frame animation on real GL with the clock held still: which frame its texture shows at each
// reading for a frame rate and loop count, that the render thread never waits for a file, and
// frames of another size in one sequence.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "filters/face_film/FrameAnimation.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "support/MemoryFileIO.h"
#include "support/TestSync.h"
#include "texture/LumoTexture.h"
#include "thread/RenderThread.h"
#include "util/TimeUtil.h"

namespace {

using lumotest::Rgba;

constexpr double kStartMs = 1.7e12;
constexpr int kFrameSize = 4;

// Frame i of the test sequences is a flat grey of level 10 + 40 i.
uint8_t levelOf(int frame) { return static_cast<uint8_t>(10 + 40 * frame); }

std::string solidPng(int size, uint8_t level) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4, level);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return lumotest::encodePng(size, size, 4, pixels);
}

std::string frameName(int i) { return "frame" + std::to_string(i) + ".png"; }

// Holds the read of "gate.png" until release is opened, and notes which threads read files.
class WatchedFileIO : public lumotest::MemoryFileIO {
public:
    int readFile(const char* path, char** buffer, unsigned* length) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            readers.push_back(std::this_thread::get_id());
        }
        if (std::string(path) == "gate.png") {
            entered.open();
            release.wait();
        }
        return MemoryFileIO::readFile(path, buffer, length);
    }
    std::vector<std::thread::id> readers;
    lumotest::Signal entered;
    lumotest::Signal release;
};

class FrameAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        for (int i = 0; i < 5; ++i) files.files[frameName(i)] = solidPng(kFrameSize, levelOf(i));
        files.files["gate.png"] = solidPng(kFrameSize, 250);
        files.files["large.png"] = solidPng(2 * kFrameSize, 250);
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
        engine.init(64, 64);
        context = engine.getContext();
        animation = std::make_unique<lumo::FrameAnimation>(context);
    }
    void TearDown() override {
        files.release.open();
        animation.reset();
        engine.destroy();
        lumo::clearFixedTimeMs();
        lumo::getService()->setFileIO(previous);
    }

    void load(const std::vector<std::string>& names, int fps) {
        animation->setImageFiles(names);
        animation->setFPS(fps);
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> decoded = done->get_future();
        animation->runOnThreadAsync([done] { done->set_value(); });
        decoded.wait();
        ASSERT_TRUE(animation->isLoaded());
    }
    void loadFrames(int count, int fps) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(frameName(i));
        load(names, fps);
    }

    // The grey level the texture shows ms after the start, or -1 without a texture.
    int levelAt(double ms) {
        lumo::setFixedTimeMs(kStartMs + ms);
        int level = -1;
        context->runOnThread([&] {
            std::shared_ptr<lumo::LumoTexture> texture = animation->getTexture();
            if (texture) level = lumotest::readTexture(texture->id, texture->width, texture->height).at(0, 0).r;
        });
        return level;
    }
    void startAt0(int loop) {
        lumo::setFixedTimeMs(kStartMs);
        animation->start(loop);
    }

    lumotest::HostContext host;
    WatchedFileIO files;
    lumo::IFileIO* previous = nullptr;
    lumo::LumoEngine engine;
    std::shared_ptr<lumo::LumoContext> context;
    std::unique_ptr<lumo::FrameAnimation> animation;
};

struct PlayCase {
    const char* name;
    int loop;
    std::vector<std::pair<double, int>> frameAtMs;  // clock reading after the start -> frame shown
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class FrameAnimationPlayTest : public FrameAnimationTest, public ::testing::WithParamInterface<PlayCase> {};

// Five frames at 10 frames a second.
TEST_P(FrameAnimationPlayTest, ShowsTheFrameOfTheClockReading) {
    loadFrames(5, 10);
    startAt0(GetParam().loop);
    for (const auto& [ms, frame] : GetParam().frameAtMs) {
        EXPECT_EQ(levelAt(ms), levelOf(frame)) << "at " << ms << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, FrameAnimationPlayTest,
    ::testing::Values(
        PlayCase{"OncePlaysHalfASecondThenKeepsTheLastFrame",
                 0,
                 {{0, 0}, {99, 0}, {100, 1}, {250, 2}, {499, 4}, {500, 4}, {800, 4}, {60000, 4}}},
        PlayCase{"OneRepeatPlaysTwoPasses", 1, {{0, 0}, {499, 4}, {500, 0}, {720, 2}, {999, 4}, {1000, 4}, {1600, 4}}},
        PlayCase{"EndlessWithMinusOne", -1, {{0, 0}, {500, 0}, {730, 2}, {12345, 3}, {3600000 + 100, 1}}},
        // Renders that miss the sequence's end still leave its last frame.
        PlayCase{"StopsOnTheLastFrameWhateverWasShownBefore", 0, {{120, 1}, {5000, 4}}},
        PlayCase{"AReadingBeforeTheStartShowsTheFirstFrame", -1, {{-250, 0}, {100, 1}}}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST_F(FrameAnimationTest, NoTextureBeforeStartOrAfterStop) {
    loadFrames(5, 10);
    EXPECT_EQ(levelAt(0), -1);
    startAt0(-1);
    EXPECT_EQ(levelAt(100), levelOf(1));
    animation->stop();
    EXPECT_EQ(levelAt(200), -1);
    animation->clear();
    animation->start(-1);
    EXPECT_EQ(levelAt(300), -1);
}

// The frame of an unchanged index is not uploaded again: a mark painted into the texture stays
// until the clock reaches the next frame.
TEST_F(FrameAnimationTest, TheSameFrameIsNotUploadedTwice) {
    loadFrames(5, 10);
    startAt0(-1);
    ASSERT_EQ(levelAt(0), levelOf(0));
    context->runOnThread([&] {
        std::shared_ptr<lumo::LumoTexture> texture = animation->getTexture();
        lumotest::writeTexture(static_cast<GLuint>(texture->id), lumotest::Image(kFrameSize, kFrameSize));
    });
    EXPECT_EQ(levelAt(50), 0);
    EXPECT_EQ(levelAt(100), levelOf(1));
}

// The sequence keeps the size of its first image: a larger frame is left out (logged) and its
// time slot keeps the frame before; so does a file that does not decode.
TEST_F(FrameAnimationTest, FramesOfAnotherSizeAreSkipped) {
    lumotest::LogCapture log;
    files.files["broken.png"] = "not an image";
    load({frameName(0), "large.png", frameName(2), "broken.png", frameName(4)}, 10);
    EXPECT_TRUE(log.contains("FrameAnimation skip image large.png: 8x8, the sequence is 4x4"));
    startAt0(-1);
    EXPECT_EQ(levelAt(0), levelOf(0));
    EXPECT_EQ(levelAt(100), levelOf(0));
    EXPECT_EQ(levelAt(200), levelOf(2));
    EXPECT_EQ(levelAt(300), levelOf(2));
    EXPECT_TRUE(log.contains("FrameAnimation getBuffer null"));
    EXPECT_EQ(levelAt(400), levelOf(4));
    context->runOnThread([&] { EXPECT_EQ(animation->getTexture()->width, kFrameSize); });
}

// Setting files and asking for the texture on the render thread return while a file is still
// being read; every file is read on the animation's thread.
TEST_F(FrameAnimationTest, TheRenderThreadNeverWaitsForAFile) {
    std::thread::id renderThread;
    context->runOnThread([&] {
        renderThread = std::this_thread::get_id();
        animation->setImageFiles({frameName(0), "gate.png", frameName(2)});
        animation->setFPS(10);
    });
    files.entered.wait();
    startAt0(-1);
    EXPECT_EQ(levelAt(0), -1);  // not decoded yet, and the render thread did not wait for it
    files.release.open();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> decoded = done->get_future();
    animation->runOnThreadAsync([done] { done->set_value(); });
    decoded.wait();
    EXPECT_EQ(levelAt(100), 250);
    std::lock_guard<std::mutex> lock(files.mutex);
    ASSERT_EQ(files.readers.size(), 3u);
    for (std::thread::id reader : files.readers) EXPECT_NE(reader, renderThread);
}

}  // namespace
