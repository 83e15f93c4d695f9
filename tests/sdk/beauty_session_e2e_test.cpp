// A whole session through the C functions on the sample portrait with the real models, as a host
// runs one: whitening on, makeup on (the rose package; no C function sets a package, so the
// makeup filter comes through the handle's engine, as the sample host makes it), the scripted
// sample sticker party on for ten frames, the sticker removed, the environment and the handle
// destroyed. Each stage is checked against what it must change and what it must leave alone.
// Skipped when the real face models are absent. CI runs it under AddressSanitizer and
// ThreadSanitizer as well (label e2e).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/BeautyChain.h"
#include "support/FaceTestSupport.h"
#include "support/GameEngineTestSupport.h"
#include "support/GLTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

const std::string kData = LUMO_SOURCE_DIR "/examples/data";

struct Box {
    int x0, y0, x1, y1;  // frame pixels, rows from the top; x1 and y1 past the end
    bool contains(int x, int y, int margin) const {
        return x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
    }
};

// What the host's callbacks were told, for the checks: errors, and the first face of the last
// frame in render-size pixels.
struct Reports {
    std::mutex mutex;
    std::vector<std::string> errors;
    quon_effects_rect face{0, 0, 0, 0};
    int faces = 0;
};
Reports gReports;

void onError(void*, int code, const char* description) {
    std::lock_guard<std::mutex> lock(gReports.mutex);
    gReports.errors.push_back(std::to_string(code) + " " + (description ? description : ""));
}

void onFaces(void*, quon_effects_face_detection_result* faces, int count) {
    std::lock_guard<std::mutex> lock(gReports.mutex);
    gReports.faces = count;
    if (count > 0) gReports.face = faces[0].rect;
}

int lumaOf(const Rgba& c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

int distance(const Rgba& a, const Rgba& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// The largest difference of a and b at the pixels `where` selects.
template <typename Where>
int largestDifference(const Image& a, const Image& b, Where where) {
    int largest = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (where(x, y)) largest = std::max(largest, distance(a.at(x, y), b.at(x, y)));
    return largest;
}

// The mean difference of a and b over a box.
double meanDifference(const Image& a, const Image& b, const Box& box) {
    double sum = 0;
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x, ++n) sum += distance(a.at(x, y), b.at(x, y));
    return n ? sum / n : 0;
}

// The share of the box's pixels where a and b differ by more than `levels`.
double shareDiffering(const Image& a, const Image& b, const Box& box, int levels) {
    int differing = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) differing += distance(a.at(x, y), b.at(x, y)) > levels;
    return static_cast<double>(differing) / ((box.x1 - box.x0) * (box.y1 - box.y0));
}

class BeautySession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glHost.ok());
        std::string why;
        if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << "real face models absent: " << why;
        const std::string models = lumotest::realModelsDir() + "/FaceDetection";
        const char* modelPaths[] = {models.c_str()};
        quon_effects_set_models(modelPaths, 1);
        const std::string whitening = kData + "/resources/whitening", common = kData + "/resources/common";
        const char* resources[] = {whitening.c_str(), common.c_str()};
        quon_effects_set_resources(resources, 2);
        portrait = lumotest::loadPng(lumotest::astronautImagePath());
        ASSERT_EQ(portrait.width, 512);
        texture = lumotest::uploadTexture(portrait);
        {
            std::lock_guard<std::mutex> lock(gReports.mutex);
            gReports.errors.clear();
            gReports.faces = 0;
        }
        quon_effects_create(&handle);
        ASSERT_NE(handle, nullptr);
        quon_register_error_callback(handle, onError);
        quon_register_face_detection_callback(handle, onFaces);
        quon_effects_enable_face_detection(handle, true);
        quon_effects_init_env(handle, portrait.width, portrait.height);
    }
    void TearDown() override {
        if (handle) quon_effects_destroy(&handle);
        if (texture) lumotest::deleteTexture(texture);
    }

    // One frame from a fresh copy of the portrait, as a camera hands them over; the result.
    Image frame(quon_effects_handle target) {
        lumotest::writeTexture(texture, portrait);
        const quon_effects_video_frame_param param{portrait.width, portrait.height, 2};
        EXPECT_EQ(quon_effects_process_texture(target, static_cast<int>(texture), param), static_cast<int>(texture));
        return lumotest::readTexture(texture, portrait.width, portrait.height);
    }
    // `count` frames; the last result.
    Image frames(int count) {
        Image last;
        for (int i = 0; i < count; ++i) last = frame(handle);
        return last;
    }

    // The face box the callback reported for the last frame, in frame pixels.
    Box face() {
        std::lock_guard<std::mutex> lock(gReports.mutex);
        EXPECT_GE(gReports.faces, 1) << "the models find her face";
        lumo::LumoSize inner{0, 0};
        auto instance = EffectsManager::getInstance()->findInstance(handle);
        auto engine = instance ? std::dynamic_pointer_cast<lumo::LumoEngine>(instance->getEngine()) : nullptr;
        if (engine) engine->getContext()->getInnerSize(&inner);
        const double s = inner.width > 0 ? static_cast<double>(portrait.width) / inner.width : 1.0;
        const quon_effects_rect& r = gReports.face;
        return {static_cast<int>(r.x * s), static_cast<int>(r.y * s), static_cast<int>(std::ceil((r.x + r.width) * s)),
                static_cast<int>(std::ceil((r.y + r.height) * s))};
    }

    // Every error reported so far, one a line.
    std::string errors() {
        std::lock_guard<std::mutex> lock(gReports.mutex);
        std::string all;
        for (const std::string& error : gReports.errors) all += error + "\n";
        return all;
    }

    lumotest::HostContext glHost;
    Image portrait;
    GLuint texture = 0;
    quon_effects_handle handle = nullptr;
};

TEST_F(BeautySession, WhiteningMakeupAndStickerOnThenTheStickerOffThenDestroyed) {
    const Image plain = frames(2);
    const Box box = face();
    ASSERT_GT(box.x1 - box.x0, 60) << "her face spans a good part of the portrait";

    // Whitening: the whole frame lighter, nothing darker, every pixel opaque.
    quon_effects_whiten_param whiten{80};
    quon_effects_set_whiten_param(handle, &whiten);
    quon_effects_enable_whiten(handle, true);
    const Image white = frames(2);
    double lighter = 0;
    int darker = 0, opaque = 0;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            const Rgba before = plain.at(x, y), after = white.at(x, y);
            lighter += lumaOf(after) - lumaOf(before);
            darker += lumaOf(after) < lumaOf(before) - 1;
            opaque += after.a == 255;
        }
    }
    EXPECT_GT(lighter / (plain.width * plain.height), 4.0) << "on average lighter";
    EXPECT_EQ(darker, 0) << "whitening darkens nothing";
    EXPECT_EQ(opaque, plain.width * plain.height);

    // Makeup over it: her lips change; nothing outside her face does.
    std::unique_ptr<lumo::IFilterRef> makeupHandle = lumotest::putOnRoseMakeup(handle);
    ASSERT_NE(makeupHandle, nullptr);
    const Image madeUp = frames(3);
    EXPECT_EQ(lumotest::maxChannelDifference(madeUp, frame(handle)), 0) << "a still picture gives still frames";
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    // Her lower lip, below the sticker's star and whiskers.
    const Box lip{box.x0 + w * 36 / 100, box.y0 + h * 76 / 100, box.x0 + w * 64 / 100, box.y0 + h * 82 / 100};
    EXPECT_GT(meanDifference(madeUp, white, lip), 8.0) << "lipstick";
    EXPECT_EQ(largestDifference(madeUp, white, [&](int x, int y) { return !box.contains(x, y, 8); }), 0)
        << "outside her face the whitened frame stays";

    // The sticker, ten frames: the first two are the chain's own picture away from her face (its
    // face film may paint her cheeks at once); from the third the game engine's picture: a white
    // card in the top right corner and a warm glow over the edges, with the whitening and the
    // makeup kept. The game engine shows the frame as a sprite: in the middle (inside the glow,
    // below her face) it is the frame as it was, but for a few levels at sharp edges.
    quon_effects_set_pendant(handle, (kData + "/stickers/party").c_str());
    std::vector<Image> sticker;
    for (int i = 0; i < 10; ++i) sticker.push_back(frame(handle));
    EXPECT_EQ(lumotest::stickerRendererThreads(), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(largestDifference(sticker[i], madeUp, [&](int x, int y) { return !box.contains(x, y, 8); }), 0)
            << "frame " << i + 1;
    }
    const Rgba white255{255, 255, 255, 255};
    const Box middle{96, box.y1 + 40, 424, 424};
    for (int i = 2; i < 10; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const Image& shown = sticker[i];
        EXPECT_LE(distance(shown.at(500, 10), white255), 2) << "the card's rim";
        EXPECT_GT(distance(shown.at(2, 256), madeUp.at(2, 256)), 16) << "the glow on the left edge";
        EXPECT_GT(distance(shown.at(256, 509), madeUp.at(256, 509)), 16) << "the glow on the bottom edge";
        EXPECT_LE(meanDifference(shown, madeUp, middle), 1.0) << "the frame itself in the middle";
        EXPECT_LE(shareDiffering(shown, madeUp, middle, 8), 0.005) << "the frame itself in the middle";
        EXPECT_GT(meanDifference(shown, plain, middle), 4.0) << "still whitened";
        EXPECT_LE(meanDifference(shown, madeUp, lip), 3.0) << "the lipstick stays";
    }

    // The sticker removed: the next frame is the whitened, made-up frame again, and its thread
    // has gone.
    quon_effects_set_pendant(handle, "");
    const Image removed = frame(handle);
    EXPECT_EQ(lumotest::maxChannelDifference(removed, madeUp), 0);
    EXPECT_EQ(lumotest::stickerRendererThreads(), 0);
    EXPECT_EQ(errors(), "");

    // Destroyed: the old handle's calls are ignored and leave the host's texture as it is.
    makeupHandle.reset();
    quon_effects_uninit_env(handle);
    EXPECT_FALSE(quon_effects_is_env_inited(handle));
    quon_effects_handle old = handle;
    quon_effects_destroy(&handle);
    EXPECT_EQ(lumotest::maxChannelDifference(frame(old), portrait), 0) << "the old handle draws nothing";
    EXPECT_FALSE(quon_effects_is_env_inited(old));
    EXPECT_EQ(lumotest::stickerRendererThreads(), 0);
    EXPECT_EQ(errors(), "");
}

}  // namespace
