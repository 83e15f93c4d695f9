// The frame animation's decoding thread without GL (a context without render thread, so no
// texture is ever made): which files it reads, and how clear() and destruction end a decode that
// is still running. A file reader that holds one file's read until the test lets it go forces the
// interleavings.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "filters/face_film/FrameAnimation.h"
#include "support/LogCapture.h"
#include "support/MemoryFileIO.h"
#include "support/TestSync.h"

namespace {

// Serves PNG frames from memory; a read of "gate.png" waits until release is opened.
class GatedFileIO : public lumotest::MemoryFileIO {
public:
    int readFile(const char* path, char** buffer, unsigned* length) override {
        if (std::string(path) == "gate.png") {
            entered.open();
            release.wait();
        }
        return MemoryFileIO::readFile(path, buffer, length);
    }
    lumotest::Signal entered;
    lumotest::Signal release;
};

std::string solidPng(int size, uint8_t value) {
    return lumotest::encodePng(size, size, 4, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, value));
}

class FrameAnimationDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.png", "b.png", "x.png", "gate.png"}) files.files[name] = solidPng(4, 200);
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
    }
    void TearDown() override {
        files.release.open();  // never leave a decoder waiting
        animation.reset();
        lumo::getService()->setFileIO(previous);
    }

    // Returns once the animation's thread has run everything posted before.
    void drainDecoder() {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        animation->runOnThreadAsync([done] { done->set_value(); });
        finished.wait();
    }

    lumotest::LogCapture log;
    GatedFileIO files;
    lumo::IFileIO* previous = nullptr;
    std::unique_ptr<lumo::FrameAnimation> animation =
        std::make_unique<lumo::FrameAnimation>(std::make_shared<lumo::LumoContext>(nullptr, nullptr));
};

TEST_F(FrameAnimationDecodeTest, DecodesEveryFileInOrderOnItsOwnThread) {
    EXPECT_EQ(animation->getThreadName().rfind("FrameAnimation_thread", 0), 0u) << animation->getThreadName();
    animation->setImageFiles({"a.png", "b.png", "missing.png"});
    drainDecoder();
    EXPECT_TRUE(animation->isLoaded());
    std::vector<std::string> reads;
    for (const auto& record : log.records()) {
        if (record.message.find("FrameAnimation read image ") != std::string::npos) reads.push_back(record.message);
    }
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_NE(reads[0].find("a.png"), std::string::npos);
    EXPECT_NE(reads[1].find("b.png"), std::string::npos);
    EXPECT_NE(reads[2].find("missing.png"), std::string::npos);
    EXPECT_EQ(log.count("FrameAnimation load end"), 1);
}

// A decode still reading the old list when clear() and a new list come: the rest of the old
// list is never read, and only the new list's end marks the animation loaded.
TEST_F(FrameAnimationDecodeTest, ClearEndsTheDecodeOfTheOldList) {
    animation->setImageFiles({"a.png", "gate.png", "b.png"});
    files.entered.wait();
    animation->clear();
    EXPECT_FALSE(animation->isLoaded());
    animation->setImageFiles({"x.png"});
    files.release.open();
    drainDecoder();
    EXPECT_TRUE(animation->isLoaded());
    EXPECT_FALSE(log.contains("FrameAnimation read image b.png"));
    EXPECT_TRUE(log.contains("FrameAnimation read image x.png"));
    EXPECT_EQ(log.count("FrameAnimation load end"), 1);
}

// A cleared list stays unloaded even when its decode was only waiting for its last file.
TEST_F(FrameAnimationDecodeTest, ALateDecodeDoesNotLoadAClearedList) {
    animation->setImageFiles({"a.png", "gate.png"});
    files.entered.wait();
    animation->clear();
    files.release.open();
    drainDecoder();
    EXPECT_FALSE(animation->isLoaded());
    EXPECT_FALSE(log.contains("FrameAnimation load end"));
}

TEST_F(FrameAnimationDecodeTest, DestructionStopsTheDecodeBetweenTwoFiles) {
    animation->setImageFiles({"a.png", "gate.png", "b.png"});
    files.entered.wait();
    auto destroyed = lumotest::launch([this] { animation.reset(); });
    // The destructor has marked the animation and waits for the thread's current task.
    ASSERT_TRUE(log.waitFor("LumoThread::stop begin"));
    files.release.open();
    lumotest::expectFinishes(destroyed, "destroying the animation");
    EXPECT_FALSE(log.contains("FrameAnimation read image b.png"));
}

}  // namespace
