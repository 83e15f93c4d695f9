// Background replacement on real GL, without models: frames whose alpha is 0 show the background
// alone, so the fit of each clip type can be checked pixel by pixel; frames with a person mask
// come from the generated segmentation model (p = sigmoid(20 * (mean - 0.5))). Background images
// are files served from memory, RGBA buffers or the test's own textures.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/face/model/FaceTypes.h"
#include "core/ColorFormat.h"
#include "core/FilterManager.h"
#include "core/EngineError.h"
#include "core/ImageBuffer.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/MemoryFileIO.h"
#include "support/PublishedFace.h"
#include "support/SegmentTestSupport.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// 8 vertical stripes of distinct colours, the top half of each brighter than the bottom, so
// that every crop, scale and flip shows.
constexpr int kBgWidth = 200, kBgHeight = 100, kStripe = 25;

Rgba stripeColor(int stripe, bool top) {
    const uint8_t v = top ? 255 : 128;
    const Rgba colors[8] = {{v, 0, 0, 255}, {0, v, 0, 255}, {0, 0, v, 255}, {v, v, 0, 255},
                            {v, 0, v, 255}, {0, v, v, 255}, {v, v, v, 255}, {v, 64, 0, 255}};
    return colors[stripe];
}

Image stripes() {
    Image image(kBgWidth, kBgHeight);
    for (int y = 0; y < kBgHeight; ++y)
        for (int x = 0; x < kBgWidth; ++x) image.set(x, y, stripeColor(x / kStripe, y < kBgHeight / 2));
    return image;
}

// A frame of one colour, alpha 0: only the background shows.
Image clearFrame(int width, int height) {
    Image image(width, height);
    lumotest::fillRect(&image, 0, 0, width, height, Rgba{90, 90, 90, 0});
    return image;
}

// Frames are 360 x 640, the engine's inner size for them, so nothing is resampled.
constexpr int kW = 360, kH = 640;

class BackgroundFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        previousFileIO = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
        const Image bg = stripes();
        files.files["stripes.png"] = lumotest::encodePng(bg.width, bg.height, 4, bg.pixels);
        files.files["notes.txt"] = "not an image";
    }
    void TearDown() override {
        harness.reset();
        settings.reset();
        lumo::getService()->setFileIO(previousFileIO);
    }

    // The harness with the segmentation filter when `segmentModel` names a model, then the
    // background filter.
    void start(int width, int height, const char* segmentModel = nullptr) {
        settings = std::make_unique<lumotest::ScopedServiceSettings>(
            lumotest::segmentSettings(segmentModel ? lumotest::testSegmentModel(segmentModel)
                                                   : std::vector<lumo::ModelSetting>{}));
        harness = std::make_unique<lumotest::EffectHarness>(width, height);
        ASSERT_EQ(harness->engine().getInnerWidth(), width < 360 ? 360 : width);
        if (segmentModel) {
            ASSERT_NE(harness->createFilter(lumo::FilterType_Segment), nullptr);
        }
        background = dynamic_cast<lumo::IBackgroundFilterRef*>(harness->createFilter(lumo::FilterType_Background));
        ASSERT_NE(background, nullptr);
    }

    // Two calls of the frame (the chain draws the previous call's frame), each a fresh upload.
    Image render(const Image& frame) {
        harness->render(frame, 1);
        return harness->render(frame, 1);
    }

    int reportCount(int code) { return harness->errors().count(code, lumo::FilterType_Background); }

    lumotest::HostContext host;
    lumotest::LevelLogCapture log;
    lumotest::MemoryFileIO files;
    lumo::IFileIO* previousFileIO = nullptr;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
    std::unique_ptr<lumotest::EffectHarness> harness;
    lumo::IBackgroundFilterRef* background = nullptr;
    std::vector<std::array<float, 2>> seenTexCoord;  // landmark coordinate 0 as later filters see it
};

// Where a frame pixel finds the stripes image under each clip type, in background pixels; false
// for the black bars of centre zoom. The frame is 360 x 640 (taller than the 2:1 image).
bool backgroundPoint(lumo::BackgroundClipType type, double x, double y, double* bx, double* by) {
    switch (type) {
        case lumo::BackgroundClipType_Stretch:
            *bx = x / kW * kBgWidth;
            *by = y / kH * kBgHeight;
            return true;
        case lumo::BackgroundClipType_CenterFill: {
            // r = 0.5 < t = 16 / 9: s = trunc(640 / 0.5) = 1280, m = (1280 - 360) / 1280 / 2.
            const double m = (1280.0 - 360.0) / 1280.0 * 0.5;
            *bx = (m + x / kW * (1.0 - 2.0 * m)) * kBgWidth;
            *by = y / kH * kBgHeight;
            return true;
        }
        default: {
            // dh = trunc(0.5 x 360) = 180 rows from (640 - 180) / 2 = 230.
            if (y < 230 || y >= 410) return false;
            *bx = x / kW * kBgWidth;
            *by = (y - 230) / 180.0 * kBgHeight;
            return true;
        }
    }
}

struct ClipCase {
    const char* name;
    lumo::BackgroundClipType type;
};
void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }

class BackgroundClipTest : public BackgroundFilterTest, public ::testing::WithParamInterface<ClipCase> {};

// Each clip type places the image as its rule says: sampled at every 7th pixel away from the
// stripe edges, the frame shows the stripe (and half) the rule maps it to, and centre zoom's bars
// are opaque black.
TEST_P(BackgroundClipTest, FitsTheImageByTheClipType) {
    start(kW, kH);
    background->setBackgroundClipType(GetParam().type);
    background->setBackgroundPath("stripes.png");
    const Image out = render(clearFrame(kW, kH));
    int checked = 0;
    for (int y = 3; y < kH; y += 7) {
        for (int x = 3; x < kW; x += 7) {
            double bx = 0, by = 0;
            const double cx = x + 0.5, cy = y + 0.5;
            if (!backgroundPoint(GetParam().type, cx, cy, &bx, &by)) {
                ASSERT_EQ(out.at(x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;
                continue;
            }
            const double inStripe = bx - kStripe * static_cast<int>(bx / kStripe);
            if (inStripe < 2 || inStripe > kStripe - 2 || std::abs(by - kBgHeight / 2) < 2) continue;
            ASSERT_EQ(out.at(x, y), stripeColor(static_cast<int>(bx / kStripe), by < kBgHeight / 2)) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_TRUE(harness->errors().errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Types, BackgroundClipTest,
                         ::testing::Values(ClipCase{"Stretch", lumo::BackgroundClipType_Stretch},
                                           ClipCase{"CenterFill", lumo::BackgroundClipType_CenterFill},
                                           ClipCase{"CenterZoom", lumo::BackgroundClipType_CenterZoom}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

// The clip type fits the backgrounds set after it; the current one keeps its fit. The three
// sources (file, RGBA buffer, texture) give the same background.
TEST_F(BackgroundFilterTest, ClipTypeFitsLaterBackgroundsAndEverySourceGivesTheSame) {
    start(kW, kH);
    background->setBackgroundPath("stripes.png");  // centre fill, the default
    const Image fill = render(clearFrame(kW, kH));
    background->setBackgroundClipType(lumo::BackgroundClipType_CenterZoom);
    EXPECT_EQ(lumotest::maxChannelDifference(render(clearFrame(kW, kH)), fill), 0);

    const Image bg = stripes();
    background->setBackgroundClipType(lumo::BackgroundClipType_CenterFill);
    lumo::ImageBuffer buffer(bg.width, bg.height, bg.pixels.data(), static_cast<uint32_t>(bg.pixels.size()),
                             lumo::ColorFormat_RGBA);
    background->setBackgroundImage(&buffer);
    EXPECT_EQ(lumotest::maxChannelDifference(render(clearFrame(kW, kH)), fill), 0);

    const GLuint mine = lumotest::uploadTexture(bg);
    lumo::LumoTexture texture(static_cast<int>(mine), bg.width, bg.height, 0);
    background->setBackgroundTexture(&texture);
    EXPECT_EQ(lumotest::maxChannelDifference(render(clearFrame(kW, kH)), fill), 0);
    lumotest::deleteTexture(mine);
    EXPECT_TRUE(harness->errors().errors().empty());
}

// A texture handed in stays the caller's: the filter copies it, and neither replacing the
// background, nor stretching it, nor destroying the filter touches the caller's texture.
TEST_F(BackgroundFilterTest, HandedInTextureStaysTheCallers) {
    start(kW, kH);
    const Image bg = stripes();
    const GLuint mine = lumotest::uploadTexture(bg);
    lumo::LumoTexture texture(static_cast<int>(mine), bg.width, bg.height, 0);
    for (lumo::BackgroundClipType type : {lumo::BackgroundClipType_Stretch, lumo::BackgroundClipType_CenterFill,
                                          lumo::BackgroundClipType_CenterZoom}) {
        background->setBackgroundClipType(type);
        background->setBackgroundTexture(&texture);
        render(clearFrame(kW, kH));
    }
    background->setBackgroundPath("stripes.png");  // replaces the stretched copy
    harness.reset();                               // destroys the filter and its background
    EXPECT_TRUE(glIsTexture(mine));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(mine, bg.width, bg.height), bg), 0);
    lumotest::deleteTexture(mine);
}

struct RefusalCase {
    const char* name;
    const char* path;  // null: an image buffer instead
    int format;        // of the buffer
    int error;
    const char* logged;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class BackgroundRefusalTest : public BackgroundFilterTest, public ::testing::WithParamInterface<RefusalCase> {};

// A background that cannot be had reports its error and leaves the frame as it was: unchanged
// while there is no background, the earlier background otherwise.
TEST_P(BackgroundRefusalTest, ReportsAndLeavesTheFrameAsItWas) {
    const RefusalCase& c = GetParam();
    start(kW, kH);
    // Half the frame transparent, as where a mask or a key leaves no person.
    Image frame = lumotest::quadrantPattern(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x) frame.pixels[(static_cast<size_t>(y) * kW + x) * 4 + 3] = 0;
    const Image bg = stripes();
    std::vector<uint8_t> pixels = bg.pixels;
    lumo::ImageBuffer buffer(bg.width, bg.height, pixels.data(), static_cast<uint32_t>(pixels.size()), c.format);
    auto setBadBackground = [&] {
        if (c.path) {
            background->setBackgroundPath(c.path);
        } else {
            background->setBackgroundImage(&buffer);
        }
    };
    setBadBackground();
    EXPECT_EQ(reportCount(c.error), 1);
    EXPECT_TRUE(log.contains(c.logged, lumo::LogLevel_Error)) << log.dump();
    EXPECT_EQ(lumotest::maxChannelDifference(render(frame), frame), 0);

    background->setBackgroundPath("stripes.png");
    const Image before = render(clearFrame(kW, kH));
    setBadBackground();
    EXPECT_EQ(reportCount(c.error), 2);
    EXPECT_EQ(lumotest::maxChannelDifference(render(clearFrame(kW, kH)), before), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, BackgroundRefusalTest,
    ::testing::Values(
        RefusalCase{"EmptyPath", "", 0, lumo::EngineError_BackgroundPathEmpty,
                    "BackgroundFilter::setBackgroundPath imagePath is empty."},
        RefusalCase{"MissingFile", "no_such.png", 0, lumo::EngineError_BackgroundPathEmpty,
                    "BackgroundFilter::setBackgroundPath imagePath is empty."},
        RefusalCase{"NotAnImage", "notes.txt", 0, lumo::EngineError_BackgroundTextureFailed,
                    "BackgroundFilter::setBackgroundPath create texture from imagePath fail."},
        RefusalCase{"BgraBuffer", nullptr, lumo::ColorFormat_BGRA, lumo::EngineError_BackgroundTextureFailed,
                    "BackgroundFilter::setBackgroundImage refused: format=1"},
        RefusalCase{"I420Buffer", nullptr, lumo::ColorFormat_I420, lumo::EngineError_BackgroundTextureFailed,
                    "BackgroundFilter::setBackgroundImage refused: format=2"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// With the segmentation filter, the person (here the white left half) stays and the rest shows
// the background, fully opaque.
TEST_F(BackgroundFilterTest, PersonStaysOverTheNewBackground) {
    start(kW, kH, "segmentation_256x256.onnx");
    background->setBackgroundClipType(lumo::BackgroundClipType_Stretch);
    background->setBackgroundPath("stripes.png");
    Image frame(kW, kH);
    lumotest::fillRect(&frame, 0, 0, kW / 2, kH, lumotest::kWhite);
    lumotest::fillRect(&frame, kW / 2, 0, kW, kH, Rgba{40, 40, 40, 255});
    const Image out = render(frame);
    EXPECT_EQ(out.at(60, 100), lumotest::kWhite);
    EXPECT_EQ(out.at(60, 600), lumotest::kWhite);
    // x 300 is stripe 300 / 360 x 200 / 25 = 6 (white, 255 on top, 128 below).
    EXPECT_EQ(out.at(300, 100), stripeColor(6, true));
    EXPECT_EQ(out.at(300, 600), stripeColor(6, false));
    for (int x = 0; x < kW; ++x) ASSERT_EQ(out.at(x, kH / 2).a, 255) << x;
}

// With face mesh and segmentation both on and no face, the person stays for eight frames and is
// hidden from the ninth; a frame with a face starts the count again. Every faceless frame says so.
TEST_F(BackgroundFilterTest, HidesThePersonFromTheNinthFacelessFrame) {
    lumotest::ScopedPublishedFace face(lumotest::TestFace{});
    start(kW, kH, "segmentation_256x256.onnx");
    ASSERT_NE(harness->createFilter(lumo::FilterType_FaceMesh), nullptr);
    background->setBackgroundClipType(lumo::BackgroundClipType_Stretch);
    background->setBackgroundPath("stripes.png");
    const Image frame = [] {
        Image image(kW, kH);
        lumotest::fillRect(&image, 0, 0, kW, kH, lumotest::kWhite);
        return image;
    }();
    // (100, 100) lies on the blue stripe of the background.
    std::vector<bool> shown;
    for (int call = 1; call <= 10; ++call) shown.push_back(harness->render(frame, 1).at(100, 100) == lumotest::kWhite);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, true, true, true, false, false}));
    EXPECT_EQ(log.count("BackgroundFilter: cannot find face! only show bg", lumo::LogLevel_Info), 10);

    face.setFace(lumotest::canonicalFace(kW, kH, 100, 100, 260, 300));
    EXPECT_EQ(harness->render(frame, 1).at(100, 100), lumotest::kWhite);
    face.setFace(lumotest::TestFace{});
    EXPECT_EQ(harness->render(frame, 1).at(100, 100), lumotest::kWhite);

    // Without segmentation (the chroma-key use) the person is always drawn.
    harness->engine().getFilterManager()->findByType(lumo::FilterType_Segment)->setEnable(false);
    for (int call = 1; call <= 10; ++call) ASSERT_EQ(harness->render(frame, 1).at(100, 100), lumotest::kWhite) << call;
}

}  // namespace

namespace {

// The foreground rectangle is given in render-size pixels and kept in inner-size pixels: a
// 180 x 320 frame is analysed at 360 x 640, so (45, 80, 90, 160) becomes (90, 160, 180, 320).
// The person is drawn into it, it is published as 10006 while the filter is enabled, and the
// landmark coordinates move with her, once per frame.
TEST_F(BackgroundFilterTest, ForegroundRectanglePlacesThePersonAndMovesHerLandmarks) {
    lumotest::ScopedPublishedFace face(lumotest::canonicalFace(180, 320, 50, 80, 130, 200));
    lumotest::ScopedFilterClass probe(
        lumotest::Declaration{19993, 1500, 0, false, false}, nullptr,
        [this](lumotest::DeclaredFilter& filter, lumo::filter::RenderParams*) {
            auto coordinates = std::dynamic_pointer_cast<lumo::LandmarkCoordinates>(
                filter.context()->getOutputData(lumo::OutputDataKey_LandmarkCoordinates));
            if (coordinates) seenTexCoord.push_back({coordinates->texCoords[0][0], coordinates->texCoords[0][1]});
        });
    start(180, 320);
    ASSERT_EQ(harness->engine().getInnerWidth(), 360);
    ASSERT_EQ(harness->engine().getInnerHeight(), 640);
    ASSERT_NE(harness->createFilter(lumo::FilterType_FaceMesh), nullptr);
    ASSERT_NE(harness->createFilter(19993), nullptr);
    background->setBackgroundClipType(lumo::BackgroundClipType_Stretch);
    background->setBackgroundPath("stripes.png");
    Image frame(180, 320);
    lumotest::fillRect(&frame, 0, 0, 180, 320, lumotest::kWhite);

    render(frame);
    ASSERT_FALSE(seenTexCoord.empty());
    const std::array<float, 2> before = seenTexCoord.back();
    auto context = harness->engine().getContext();
    EXPECT_EQ(context->getOutputData(lumo::OutputDataKey_ForegroundRect), nullptr);

    lumo::LumoRectangle rect(45, 80, 90, 160);
    background->setForegroundPosition(&rect);
    const Image out = render(frame);
    auto stored = std::dynamic_pointer_cast<lumo::LumoRectangle>(context->getOutputData(lumo::OutputDataKey_ForegroundRect));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->x, 90);
    EXPECT_EQ(stored->y, 160);
    EXPECT_EQ(stored->width, 180);
    EXPECT_EQ(stored->height, 320);
    EXPECT_TRUE(log.contains("BackgroundFilter::setForegroundPosition real rect x=90,y=160,w=180,h=320"));
    // Frame pixels: the person (opaque white) inside (45, 80) .. (135, 240), the stripes outside.
    EXPECT_EQ(out.at(90, 160), lumotest::kWhite);
    EXPECT_EQ(out.at(10, 250), stripeColor(0, false));
    EXPECT_EQ(out.at(100, 20), stripeColor(4, true));
    const std::array<float, 2> moved = seenTexCoord.back();
    EXPECT_FLOAT_EQ(moved[0], (before[0] * 180 + 90) / 360);
    EXPECT_FLOAT_EQ(moved[1], (before[1] * 320 + 160) / 640);

    background->setEnable(false);
    EXPECT_EQ(context->getOutputData(lumo::OutputDataKey_ForegroundRect), nullptr);
}

}  // namespace
