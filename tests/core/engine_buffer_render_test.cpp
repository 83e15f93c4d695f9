// In-memory frames through the engine: the buffer comes back through the chain, refused buffers
// are reported as engine errors 5 and 6 without a byte touched, and buffer frames of two engines
// on two threads run one at a time under the process-wide buffer mutex.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ColorFormat.h"
#include "core/EngineError.h"
#include "core/ImageBuffer.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "support/AITestSupport.h"
#include "support/GLTestSupport.h"
#include "support/GuardedBytes.h"
#include "support/LogCapture.h"
#include "support/TestFilters.h"
#include "support/TestSync.h"

using lumotest::GuardedBytes;

namespace {

constexpr const char* kLockLine = "LumoEngine::render(ImageBuffer), anlge lock";
constexpr const char* kUnlockLine = "LumoEngine::render(ImageBuffer), anlge unlock";

using RecordingListener = lumotest::RecordingErrorListener;

std::vector<uint8_t> distinctRgba(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>(255 - (y & 15));
        }
    }
    return pixels;
}

bool allBytesAre(const uint8_t* p, size_t n, uint8_t value) {
    return std::all_of(p, p + n, [value](uint8_t b) { return b == value; });
}

// 640 x 480 is a candidate size, so the chain runs at the frame's own size and the first frame
// of a fresh engine comes back as it went in.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

class EngineBufferRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        startEngine();
    }
    // From the second frame on the chain hands back the previous frame: tests that compare a
    // frame with itself start a fresh engine for it.
    void startEngine() {
        engine.reset();
        engine = std::make_unique<lumo::LumoEngine>();
        engine->setErrorListener(&listener);
        engine->init(kWidth, kHeight);
    }

    lumotest::HostContext host;
    RecordingListener listener;
    std::unique_ptr<lumo::LumoEngine> engine;
};

TEST_F(EngineBufferRenderTest, FourByteBufferComesBackThroughTheChain) {
    for (int format : {lumo::ColorFormat_RGBA, lumo::ColorFormat_BGRA}) {
        SCOPED_TRACE(format);
        if (format != lumo::ColorFormat_RGBA) startEngine();
        std::vector<uint8_t> source = distinctRgba(kWidth, kHeight);
        std::vector<uint8_t> pixels = source;
        lumo::DirectImageBuffer buffer(kWidth, kHeight, pixels.data(), pixels.size(), format);
        engine->render(&buffer);
        EXPECT_TRUE(listener.take().empty());
        EXPECT_EQ(pixels, source);
    }
}

TEST_F(EngineBufferRenderTest, I420BufferComesBackThroughTheChain) {
    const int frame = kWidth * kHeight;
    std::vector<uint8_t> y(frame), u(frame / 4), v(frame / 4);
    for (int i = 0; i < frame; ++i) y[i] = static_cast<uint8_t>(64 + (i * 7) % 128);
    for (int i = 0; i < frame / 4; ++i) {
        u[i] = static_cast<uint8_t>(112 + 32 * (i % (kWidth / 2)) / (kWidth / 2));
        v[i] = static_cast<uint8_t>(144 - 32 * (i / (kWidth / 2)) / (kHeight / 2));
    }
    std::vector<uint8_t> outY = y, outU = u, outV = v;
    uint8_t* planes[3] = {outY.data(), outU.data(), outV.data()};
    int planeSizes[3] = {frame, frame / 4, frame / 4};
    lumo::YUVImageBuffer buffer(kWidth, kHeight, planes, planeSizes, lumo::ColorFormat_I420);
    engine->render(&buffer);
    EXPECT_TRUE(listener.take().empty());
    auto worst = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int d = 0;
        for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
        return d;
    };
    EXPECT_LE(worst(y, outY), 1);
    EXPECT_LE(worst(u, outU), 1);
    EXPECT_LE(worst(v, outV), 1);
}

// A refused upload is error 5 and skips the frame; nothing of the buffer is read past its end
// (guard page) or written.
TEST_F(EngineBufferRenderTest, RefusedUploadsReportErrorFive) {
    const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 4;
    GuardedBytes shortRgba(frameBytes - 4);
    GuardedBytes rgba(frameBytes);
    std::memset(shortRgba.data(), 9, shortRgba.size());
    std::memset(rgba.data(), 9, rgba.size());
    const int frame = kWidth * kHeight;
    GuardedBytes y(frame), u(frame / 4), v(frame / 4 - 1);
    for (GuardedBytes* plane : {&y, &u, &v}) std::memset(plane->data(), 9, plane->size());
    uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    int planeSizes[3] = {frame, frame / 4, frame / 4 - 1};

    lumo::DirectImageBuffer shortBuffer(kWidth, kHeight, shortRgba.data(), shortRgba.size(), lumo::ColorFormat_RGBA);
    lumo::DirectImageBuffer unknownFormat(kWidth, kHeight, rgba.data(), rgba.size(), 6);
    lumo::DirectImageBuffer yuvInAPlainBuffer(kWidth, kHeight, rgba.data(), rgba.size(), lumo::ColorFormat_NV12);
    lumo::YUVImageBuffer shortPlane(kWidth, kHeight, planes, planeSizes, lumo::ColorFormat_I420);
    lumo::DirectImageBuffer noArea(0, 0, rgba.data(), rgba.size(), lumo::ColorFormat_RGBA);
    struct Case {
        const char* name;
        lumo::ImageBuffer* buffer;
    };
    for (const Case& c : {Case{"short RGBA", &shortBuffer}, Case{"format 6", &unknownFormat},
                          Case{"NV12 in a plain buffer", &yuvInAPlainBuffer}, Case{"short V plane", &shortPlane},
                          Case{"no area", &noArea}}) {
        SCOPED_TRACE(c.name);
        lumotest::LogCapture log;
        engine->render(c.buffer);
        EXPECT_EQ(listener.take(), (std::vector<std::pair<int, int>>{{5, 0}}));
        EXPECT_EQ(log.count("LumoEngine::render unsupported color format"), 1);
        EXPECT_EQ(log.count("onDrawFrame ========== render start"), 0);
        EXPECT_EQ(log.count(kUnlockLine), 1);  // the mutex is let go on the early way out too
    }
    EXPECT_TRUE(allBytesAre(shortRgba.data(), shortRgba.size(), 9));
    EXPECT_TRUE(allBytesAre(rgba.data(), rgba.size(), 9));
    for (GuardedBytes* plane : {&y, &u, &v}) {
        EXPECT_TRUE(allBytesAre(plane->data(), plane->size(), 9));
        EXPECT_TRUE(plane->frontIntact());
    }
}

// A buffer that can no longer take the frame when the chain is done (here a filter of the chain
// shrinks it) is error 6, and the download writes nothing.
TEST_F(EngineBufferRenderTest, RefusedDownloadReportsErrorSix) {
    std::vector<uint8_t> source = distinctRgba(kWidth, kHeight);
    std::vector<uint8_t> pixels = source;
    lumo::DirectImageBuffer buffer(kWidth, kHeight, pixels.data(), pixels.size(), lumo::ColorFormat_RGBA);
    lumotest::ScopedFilterClass shrinking({3004, 1000, 0, true, false}, nullptr,
                                          [&](lumotest::DeclaredFilter&, lumo::filter::RenderParams*) {
                                              buffer.size = 16;
                                          });
    lumo::IFilterRef* ref = nullptr;
    engine->createFilter(3004, &ref, nullptr);
    ASSERT_NE(ref, nullptr);
    engine->render(&buffer);
    EXPECT_EQ(listener.take(), (std::vector<std::pair<int, int>>{{6, 0}}));
    EXPECT_EQ(pixels, source);
    engine->deleteFilter(ref);
    delete ref;
}

// Signals once the log has received a line that contains `text`.
class WaitingLogCapture : public lumotest::LogCapture {
public:
    explicit WaitingLogCapture(std::string text) : mText(std::move(text)) {}
    void log(int level, const char* file, int line, const char* function, const char* message) override {
        LogCapture::log(level, file, line, function, message);
        if (message && std::string(message).find(mText) != std::string::npos) {
            std::lock_guard<std::mutex> lock(mMutex);
            mSeen = true;
            mSeenChanged.notify_all();
        }
    }
    void waitUntilSeen() {
        std::unique_lock<std::mutex> lock(mMutex);
        mSeenChanged.wait(lock, [this] { return mSeen; });
    }

private:
    std::string mText;
    std::mutex mMutex;
    std::condition_variable mSeenChanged;
    bool mSeen = false;
};

TEST(EngineBufferMutex, BufferFramesOfTwoEnginesNeverOverlap) {
    constexpr int kSide = 64;
    constexpr int kFrames = 4;
    lumo::LumoEngine first;
    first.init(kSide, kSide);
    lumo::LumoEngine second;  // initialised by its first buffer, just before it asks for the mutex

    // The second engine starts only once the first one's first frame holds the mutex, and that
    // frame keeps it until the second engine has finished its automatic init, the last step
    // before it asks for the mutex itself.
    WaitingLogCapture log("LumoEngine::init finish");
    lumotest::Signal firstHolds;
    std::once_flag heldOnce;
    lumotest::ScopedFilterClass holding({3004, 1000, 0, true, false}, nullptr,
                                        [&](lumotest::DeclaredFilter&, lumo::filter::RenderParams*) {
                                            std::call_once(heldOnce, [&] {
                                                firstHolds.open();
                                                log.waitUntilSeen();
                                            });
                                        });
    lumo::IFilterRef* ref = nullptr;
    first.createFilter(3004, &ref, nullptr);
    ASSERT_NE(ref, nullptr);

    std::vector<uint8_t> pixels(kSide * kSide * 4, 100);
    auto run = [&](lumo::LumoEngine& engine) {
        std::vector<uint8_t> own = pixels;
        lumo::DirectImageBuffer buffer(kSide, kSide, own.data(), own.size(), lumo::ColorFormat_RGBA);
        for (int i = 0; i < kFrames; ++i) engine.render(&buffer);
    };
    std::thread firstThread([&] { run(first); });
    std::thread secondThread([&] {
        firstHolds.wait();
        run(second);
    });
    firstThread.join();
    secondThread.join();

    std::string sequence;
    for (const auto& record : log.records()) {
        if (record.message.find(kLockLine) != std::string::npos) sequence += 'L';
        if (record.message.find(kUnlockLine) != std::string::npos) sequence += 'U';
    }
    std::string alternating;
    for (int i = 0; i < 2 * kFrames; ++i) alternating += "LU";
    EXPECT_EQ(sequence, alternating);

    first.deleteFilter(ref);
    delete ref;
}

}  // namespace
