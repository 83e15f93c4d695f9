// The makeup filter on real GL, on the sample portrait, which is also the normal face. The face
// the real models find on her is published in the face mesh filter's place, and the filter
// measures the normal face with the real models, so the tests that draw skip without them: the
// lip colour lands on her lips, the blush on her cheeks, the eyeliner along her upper lids;
// strength 0, no face, no package give the frame back; broken items leave the others drawn;
// goldens. Without the models: the groups, intensities and items the handle sets, and the
// normal face that cannot be measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ai/face/FaceMeshTopology.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "filters/makeup/BeautifulMakeupFilter.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/MemoryFileIO.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

using lumo::MakeupWrapperType;
using lumotest::Image;
using lumotest::Rgba;

constexpr int kSize = lumotest::kPortraitSize;
const std::string kCommonPath = std::string(LUMO_SOURCE_DIR) + "/examples/data/resources/common";
const std::string kRose = std::string(LUMO_SOURCE_DIR) + "/examples/data/makeup/rose/";
const char* const kRoseFiles[] = {"config.json", "lip.png", "cheek.png", "eyeliner_left.png", "eyeliner_right.png"};
// Packages that live only in the test's file reader.
const std::string kMemory = "/memory/makeup/";
// The rose lip's colour (tools/makeup/make_sample_makeup.py).
constexpr double kLipColour[3] = {0.80 * 255, 0.22 * 255, 0.34 * 255};

struct Point {
    double x, row;
};
using Polygon = std::vector<Point>;

// The outer lip contour and the mouth opening, in order around.
const int kOuterLip[] = {185, 40, 39, 37, 0, 267, 269, 270, 409, 287, 375, 321, 405, 314, 17, 84, 181, 91, 146, 61};
const int kMouthOpening[] = {78, 191, 80, 81, 82, 13, 312, 311, 310, 415, 308, 324, 318, 402, 317, 14, 87, 178, 88, 95};
// The eye openings: the upper lid from the outer to the inner corner, then the lower lid back.
const int kEyeOpenings[2][16] = {{33, 246, 161, 160, 159, 158, 157, 173, 133, 155, 154, 153, 145, 144, 163, 7},
                                 {263, 466, 388, 387, 386, 385, 384, 398, 362, 382, 381, 380, 374, 373, 390, 249}};
// The upper lids, outer corner to inner corner.
const int kUpperLids[2][9] = {{33, 246, 161, 160, 159, 158, 157, 173, 133}, {263, 466, 388, 387, 386, 385, 384, 398, 362}};
// Cheek points, between which the blush sits.
const int kCheeks[2][2] = {{50, 205}, {280, 425}};

// Point `index` of `face` in pixels of the 512 x 512 portrait, rows down.
Point pointOf(const lumotest::TestFace& face, int index) {
    const float* p = face.landmarks.faces[0].points[index];
    const double x = p[0] * kSize / face.width;
    return {x, lumotest::rowOfFaceY(p[1] * kSize / face.height, kSize)};
}

template <size_t N>
Polygon polygonOf(const lumotest::TestFace& face, const int (&indices)[N]) {
    Polygon polygon;
    for (int index : indices) polygon.push_back(pointOf(face, index));
    return polygon;
}

bool inside(const Polygon& polygon, double x, double row) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.row > row) != (b.row > row) && x < (b.x - a.x) * (row - a.row) / (b.row - a.row) + a.x) in = !in;
    }
    return in;
}

double distanceToSegment(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.row - a.row;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.row - a.row) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.row - a.row - t * dy);
}

// Distance to the polygon's edge (closed, or open as a line).
double distanceToEdge(const Polygon& polygon, const Point& p, bool closed) {
    double best = 1e9;
    for (size_t i = 0; i + 1 < polygon.size(); ++i) best = std::min(best, distanceToSegment(p, polygon[i], polygon[i + 1]));
    if (closed) best = std::min(best, distanceToSegment(p, polygon.back(), polygon.front()));
    return best;
}

int channelDifference(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Mean colour and mean change (largest channel) over the pixels `select` accepts.
struct Region {
    double mean[3] = {0, 0, 0};
    double meanChange = 0;
    int maxChange = 0;
    int count = 0;
};
Region measure(const Image& before, const Image& after, const std::function<bool(double x, double row)>& select) {
    Region region;
    for (int row = 0; row < kSize; ++row) {
        for (int x = 0; x < kSize; ++x) {
            if (!select(x + 0.5, row + 0.5)) continue;
            const Rgba c = after.at(x, row);
            region.mean[0] += c.r;
            region.mean[1] += c.g;
            region.mean[2] += c.b;
            const int change = channelDifference(c, before.at(x, row));
            region.meanChange += change;
            region.maxChange = std::max(region.maxChange, change);
            ++region.count;
        }
    }
    for (double& channel : region.mean) channel /= std::max(region.count, 1);
    region.meanChange /= std::max(region.count, 1);
    return region;
}

double distanceToLipColour(const Region& region) {
    return std::sqrt(std::pow(region.mean[0] - kLipColour[0], 2) + std::pow(region.mean[1] - kLipColour[1], 2) +
                     std::pow(region.mean[2] - kLipColour[2], 2));
}

class MakeupFilterTest : public lumotest::PortraitEffectTest {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        const std::string normalFace = kCommonPath + "/res/normal_face.png";
        files.files[normalFace] = lumotest::readFileBytes(normalFace);
        for (const char* file : kRoseFiles) files.files[kRose + file] = lumotest::readFileBytes(kRose + file);
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
        settings.setCommonPath(kCommonPath.c_str());
    }
    void TearDown() override { lumo::getService()->setFileIO(previous); }

    // The real face models in the settings and her face as the one published; false (the test
    // skips) without the models.
    bool useRealModels() {
        const std::vector<lumo::ModelSetting> models = lumotest::realFaceModelSettings(&why);
        if (models.empty() || !lumotest::realPortraitFace(&face, &why)) return false;
        lumo::FilterModelSettings faceModels;
        faceModels.setFilterType(lumo::FilterType_FaceMesh);
        faceModels.setModelSettings(models.data(), static_cast<int>(models.size()));
        settings.setFilterModelSettings(&faceModels, 1);
        return true;
    }

    // A package in the file reader: config.json with `items` and the rose images beside it.
    std::string memoryPackage(const std::string& name, const std::string& items) {
        const std::string path = kMemory + name + "/";
        files.files[path + "config.json"] = "{\"items\": [" + items + "]}";
        for (const char* image : {"lip.png", "cheek.png", "eyeliner_left.png", "eyeliner_right.png"}) {
            files.files[path + image] = files.files[kRose + image];
        }
        return path;
    }

    // The portrait through the makeup filter on the published face, after `setup` on its handle.
    Image madeUp(const std::function<void(lumo::IBeautifulMakeupFilterRef&)>& setup) {
        lumotest::ScopedServiceSettings scopedSettings(settings);
        lumotest::ScopedPublishedFace publishedFace(face);
        lumotest::EffectHarness harness(kSize, kSize);
        auto* makeup =
            dynamic_cast<lumo::IBeautifulMakeupFilterRef*>(harness.createFilter(lumo::FilterType_BeautifulMakeup));
        EXPECT_NE(makeup, nullptr);
        if (!makeup) return Image();
        setup(*makeup);
        Image out = harness.render(portrait);
        errors = harness.errors().errors();
        return out;
    }

    // The rose package's `type` items, every part and the filter at `intensity`.
    Image rose(MakeupWrapperType type, int intensity = 100) {
        return madeUp([&](lumo::IBeautifulMakeupFilterRef& makeup) {
            makeup.setMakeup(type, kRose.c_str());
            makeup.setEffectIntensity(lumo::MakeupWrapperType_All, intensity);
            makeup.setIntensity(intensity);
        });
    }

    lumotest::MemoryFileIO files;
    lumo::IFileIO* previous = nullptr;
    lumo::LumoServiceSettings settings;
    lumotest::TestFace face = lumotest::canonicalPortraitFace();
    std::string why;
    std::vector<std::pair<int, int>> errors;
};

// ---- where the makeup lands (real models) ----------------------------------------------------

TEST_F(MakeupFilterTest, LipColourLandsOnHerLips) {
    if (!useRealModels()) GTEST_SKIP() << why;
    const Image out = rose(lumo::MakeupWrapperType_Lip);
    EXPECT_TRUE(errors.empty());
    const Polygon outer = polygonOf(face, kOuterLip), opening = polygonOf(face, kMouthOpening);
    auto lips = [&](double x, double row) { return inside(outer, x, row) && !inside(opening, x, row); };
    const Region before = measure(plain, plain, lips), after = measure(plain, out, lips);
    ASSERT_GT(before.count, 100) << "her lips cover some pixels";
    EXPECT_LT(distanceToLipColour(after), distanceToLipColour(before) - 15.0)
        << "mean lip colour moves towards the lipstick";
    EXPECT_GT(after.meanChange, 15.0);
    // Skin just outside the lips, beyond the mask's soft edge and the blur.
    const Region skin = measure(plain, out, [&](double x, double row) {
        const double d = distanceToEdge(outer, {x, row}, true);
        return !inside(outer, x, row) && d >= 4.0 && d <= 10.0;
    });
    ASSERT_GT(skin.count, 100);
    EXPECT_LT(skin.meanChange, 1.0);
    EXPECT_LE(skin.maxChange, 6);
}

TEST_F(MakeupFilterTest, BlushLandsOnTheCheeksNotTheEyes) {
    if (!useRealModels()) GTEST_SKIP() << why;
    const Image out = rose(lumo::MakeupWrapperType_Cheek);
    for (const auto& cheek : kCheeks) {
        const Point a = pointOf(face, cheek[0]), b = pointOf(face, cheek[1]);
        const Point centre{(a.x + b.x) / 2, (a.row + b.row) / 2};
        auto disc = [&](double x, double row) { return std::hypot(x - centre.x, row - centre.row) <= 5.0; };
        const Region before = measure(plain, plain, disc), blush = measure(plain, out, disc);
        EXPECT_GT(blush.meanChange, 15.0) << "cheek at point " << cheek[0];
        EXPECT_GT(blush.mean[0] - blush.mean[1], before.mean[0] - before.mean[1] + 10.0) << "pinker";
    }
    // The eye openings and two pixels around them.
    for (const auto& eye : kEyeOpenings) {
        const Polygon opening = polygonOf(face, eye);
        const Region region = measure(plain, out, [&](double x, double row) {
            return inside(opening, x, row) || distanceToEdge(opening, {x, row}, true) <= 2.0;
        });
        ASSERT_GT(region.count, 50);
        EXPECT_LE(region.maxChange, 1) << "eye at point " << eye[0];
    }
}

TEST_F(MakeupFilterTest, EyelinerFollowsTheUpperLids) {
    if (!useRealModels()) GTEST_SKIP() << why;
    const Image out = rose(lumo::MakeupWrapperType_Eyeliner);
    Polygon lids[2];
    for (int eye = 0; eye < 2; ++eye) {
        for (int index : kUpperLids[eye]) lids[eye].push_back(pointOf(face, index));
    }
    int changed[2] = {0, 0}, strayed = 0;
    double darkening = 0;
    for (int row = 0; row < kSize; ++row) {
        for (int x = 0; x < kSize; ++x) {
            const Rgba was = plain.at(x, row), now = out.at(x, row);
            if (channelDifference(was, now) <= 3) continue;
            const Point p{x + 0.5, row + 0.5};
            const double d[2] = {distanceToEdge(lids[0], p, false), distanceToEdge(lids[1], p, false)};
            const int eye = d[0] < d[1] ? 0 : 1;
            // The wing reaches 4.5 pixels on from the outer corner.
            if (d[eye] > 5.0) {
                ++strayed;
                continue;
            }
            ++changed[eye];
            darkening += (was.r + was.g + was.b) - (now.r + now.g + now.b);
        }
    }
    EXPECT_EQ(strayed, 0) << "changed pixels away from the lids";
    EXPECT_GT(changed[0], 20);
    EXPECT_GT(changed[1], 20);
    EXPECT_GT(darkening / (changed[0] + changed[1]), 60.0) << "the line darkens the lid";
}

// The strength fades in while the face scores 10 to 15: at 12.5 the change is half.
TEST_F(MakeupFilterTest, FaceScoringBelow15WearsItFainter) {
    if (!useRealModels()) GTEST_SKIP() << why;
    auto change = [&](float score) {
        face.landmarks.faces[0].score = score;
        return measure(plain, rose(lumo::MakeupWrapperType_All), [](double, double) { return true; }).meanChange;
    };
    const double full = change(20.0f), half = change(12.5f);
    ASSERT_GT(full, 0.1);
    EXPECT_NEAR(half / full, 0.5, 0.08);
}

// ---- the frame back ---------------------------------------------------------------------------

struct PassCase {
    const char* name;
    float score;       // of the published face; 0: no face
    int intensity;     // the filter's
    int partIntensity; // every part's
    bool package;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class MakeupPassTest : public MakeupFilterTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(MakeupPassTest, FramePassesUnchanged) {
    if (!useRealModels()) GTEST_SKIP() << why;
    const PassCase& c = GetParam();
    if (c.score > 0) {
        face.landmarks.faces[0].score = c.score;
    } else {
        face.landmarks.faceCount = 0;
    }
    const Image out = madeUp([&](lumo::IBeautifulMakeupFilterRef& makeup) {
        if (c.package) makeup.setMakeup(lumo::MakeupWrapperType_All, kRose.c_str());
        makeup.setEffectIntensity(lumo::MakeupWrapperType_All, c.partIntensity);
        makeup.setIntensity(c.intensity);
    });
    // White layers blend to the frame itself, give or take a rounding.
    EXPECT_LE(lumotest::maxChannelDifference(out, plain), c.partIntensity == 0 ? 1 : 0);
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeupPassTest,
    ::testing::Values(PassCase{"IntensityZero", 20, 0, 100, true}, PassCase{"PartIntensitiesZero", 20, 100, 0, true},
                      PassCase{"NoPackage", 20, 100, 100, false}, PassCase{"NoFace", 0, 100, 100, true},
                      PassCase{"FaceScoringTen", 10, 100, 100, true}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// The frame's alpha (a person mask, say) comes through where the makeup is drawn.
TEST_F(MakeupFilterTest, FrameKeepsItsAlpha) {
    if (!useRealModels()) GTEST_SKIP() << why;
    for (int row = 0; row < kSize; ++row) {
        for (int x = 0; x < kSize; ++x) {
            Rgba c = portrait.at(x, row);
            c.a = static_cast<uint8_t>(x < kSize / 2 ? 96 : 255);
            portrait.set(x, row, c);
        }
    }
    const Image plainWithAlpha = lumotest::EffectHarness(kSize, kSize).render(portrait);
    const Image out = rose(lumo::MakeupWrapperType_All, 50);
    int alphaChanged = 0, colourChanged = 0;
    for (int row = 0; row < kSize; ++row) {
        for (int x = 0; x < kSize; ++x) {
            alphaChanged += out.at(x, row).a != plainWithAlpha.at(x, row).a;
            colourChanged += channelDifference(out.at(x, row), plainWithAlpha.at(x, row)) > 2;
        }
    }
    EXPECT_EQ(alphaChanged, 0);
    EXPECT_GT(colourChanged, 500);
}

// ---- broken packages --------------------------------------------------------------------------

// One item without its image file, one whose file is no image, one of no part: the eyeliner
// is still drawn; the lips and cheeks stay as they were.
TEST_F(MakeupFilterTest, PackageWithBrokenItemsStillAppliesTheOthers) {
    if (!useRealModels()) GTEST_SKIP() << why;
    const std::string broken = memoryPackage("broken", R"(
        {"name": "lip", "mode": 3, "blend": 2, "res": "gone.png", "x": 193, "y": 131, "w": 64, "h": 32},
        {"name": "cheek", "mode": 2, "blend": 2, "res": "notes.png"},
        {"name": "blush", "mode": 2, "blend": 2, "res": "cheek.png"},
        {"name": "eyeliner_left", "mode": 1, "blend": 2, "res": "eyeliner_left.png", "x": 233, "y": 90, "w": 32, "h": 20})");
    files.files[broken + "notes.png"] = "not an image";
    lumotest::LogCapture log;
    const Image out = madeUp([&](lumo::IBeautifulMakeupFilterRef& makeup) {
        makeup.setMakeup(lumo::MakeupWrapperType_All, broken.c_str());
        makeup.setEffectIntensity(lumo::MakeupWrapperType_All, 100);
        makeup.setIntensity(100);
    });
    EXPECT_EQ(log.levelOf("createTexture path[" + broken + "gone.png] not exist!"), lumo::LogLevel_Warn);
    EXPECT_EQ(log.levelOf("createTexture path[" + broken + "notes.png] is not an image!"), lumo::LogLevel_Warn);
    EXPECT_EQ(log.levelOf("item name[blush] is not a makeup part, skipped"), lumo::LogLevel_Warn);
    const Polygon outer = polygonOf(face, kOuterLip);
    EXPECT_EQ(measure(plain, out, [&](double x, double row) { return inside(outer, x, row); }).maxChange, 0);
    const Point cheek = pointOf(face, kCheeks[0][0]);
    EXPECT_EQ(measure(plain, out, [&](double x, double row) {
                  return std::hypot(x - cheek.x, row - cheek.row) <= 8.0;
              }).maxChange,
              0);
    const Point lid = pointOf(face, kUpperLids[1][4]);
    EXPECT_GT(measure(plain, out, [&](double x, double row) {
                  return std::hypot(x - lid.x, row - lid.row) <= 3.0;
              }).maxChange,
              30)
        << "the eyeliner is drawn";
}

// ---- through a sticker ----------------------------------------------------------------------

// A sticker's entry of type 3100 makes the makeup filter and sets its strength; no key of an
// entry names a package, so a package comes through the filter's handle, which the engine hands
// out for the sticker's filter.
TEST_F(MakeupFilterTest, StickerEntryMakesTheFilterAPackageThenDresses) {
    const bool models = useRealModels();
    files.files[kMemory + "sticker/filter.config"] = R"({"filters": [{"type": 3100, "intensity": 80}]})";
    lumotest::ScopedServiceSettings scopedSettings(settings);
    lumotest::ScopedPublishedFace publishedFace(face);
    lumotest::EffectHarness harness(kSize, kSize);
    harness.engine().setPendant((kMemory + "sticker").c_str());
    std::shared_ptr<lumo::filter::Filter> filter =
        harness.engine().getFilterManager()->findByType(lumo::FilterType_BeautifulMakeup);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->getIntensity(), 80);
    auto* makeup =
        dynamic_cast<lumo::IBeautifulMakeupFilterRef*>(harness.createFilter(lumo::FilterType_BeautifulMakeup));
    ASSERT_NE(makeup, nullptr);
    EXPECT_EQ(makeup->id, filter->getId()) << "the sticker's filter";
    makeup->setMakeup(lumo::MakeupWrapperType_Lip, kRose.c_str());
    makeup->setEffectIntensity(lumo::MakeupWrapperType_All, 100);
    if (!models) GTEST_SKIP() << why;
    const Image out = harness.render(portrait);
    const Polygon outer = polygonOf(face, kOuterLip);
    EXPECT_GT(measure(plain, out, [&](double x, double row) { return inside(outer, x, row); }).meanChange, 8.0);
}

// ---- goldens ----------------------------------------------------------------------------------

// The makeup covers a few thousand pixels: the share of differing pixels stays small.
TEST_F(MakeupFilterTest, RoseMatchesItsGoldens) {
    if (!useRealModels()) GTEST_SKIP() << why;
    for (int intensity : {50, 100}) {
        EXPECT_TRUE(lumotest::matchesGolden("makeup_rose_" + std::to_string(intensity),
                                            rose(lumo::MakeupWrapperType_All, intensity),
                                            lumotest::Tolerance{2, 0.0002}));
        EXPECT_TRUE(errors.empty());
    }
}

// ---- items, groups and intensities (no models needed) ----------------------------------------

class MakeupItemsTest : public MakeupFilterTest {
protected:
    void SetUp() override {
        MakeupFilterTest::SetUp();
        scopedSettings = std::make_unique<lumotest::ScopedServiceSettings>(settings);
        harness = std::make_unique<lumotest::EffectHarness>(kSize, kSize);
        handle = dynamic_cast<lumo::IBeautifulMakeupFilterRef*>(harness->createFilter(lumo::FilterType_BeautifulMakeup));
        ASSERT_NE(handle, nullptr);
        filter = std::dynamic_pointer_cast<lumo::filter::BeautifulMakeupFilter>(
            harness->engine().getFilterManager()->findByType(lumo::FilterType_BeautifulMakeup));
        ASSERT_NE(filter, nullptr);
    }
    void TearDown() override {
        harness.reset();
        scopedSettings.reset();
        MakeupFilterTest::TearDown();
    }

    // The parts that hold an item, read on the render thread.
    std::vector<int> held() {
        std::vector<int> parts;
        harness->engine().getContext()->runOnThread([&] {
            for (int part = 0; part < lumo::kMakeupPartCount; ++part) {
                if (filter->heldItem(part)) parts.push_back(part);
            }
        });
        return parts;
    }

    std::unique_ptr<lumotest::ScopedServiceSettings> scopedSettings;
    std::unique_ptr<lumotest::EffectHarness> harness;
    lumo::IBeautifulMakeupFilterRef* handle = nullptr;
    std::shared_ptr<lumo::filter::BeautifulMakeupFilter> filter;
};

TEST_F(MakeupItemsTest, GroupsSetAndRemoveTheirOwnParts) {
    const std::string lipOnly = memoryPackage("lip_only", R"({"name": "lip", "mode": 3, "blend": 2,
        "res": "lip.png", "x": 0, "y": 0, "w": 8, "h": 8})");
    handle->setMakeup(lumo::MakeupWrapperType_All, kRose.c_str());
    EXPECT_EQ(held(), (std::vector<int>{0, 1, 2, 3}));
    handle->removeMakeup(lumo::MakeupWrapperType_Eyeliner);
    EXPECT_EQ(held(), (std::vector<int>{0, 1}));
    handle->setMakeup(lumo::MakeupWrapperType_Eyeliner, kRose.c_str());
    EXPECT_EQ(held(), (std::vector<int>{0, 1, 2, 3}));
    // A group replaces only its own parts, a part the package lacks keeps its item.
    handle->setMakeup(lumo::MakeupWrapperType_Cheek, lipOnly.c_str());
    EXPECT_EQ(held(), (std::vector<int>{0, 1, 2, 3}));
    handle->setMakeup(lumo::MakeupWrapperType_Lip, lipOnly.c_str());
    harness->engine().getContext()->runOnThread([&] { EXPECT_EQ(filter->heldItem(1)->w, 8); });
    EXPECT_EQ(held(), (std::vector<int>{0, 1, 2, 3}));
    // All empties first.
    handle->setMakeup(lumo::MakeupWrapperType_All, lipOnly.c_str());
    EXPECT_EQ(held(), (std::vector<int>{1}));
    for (int type : {-1, 7}) {
        handle->setMakeup(static_cast<MakeupWrapperType>(type), kRose.c_str());
        handle->removeMakeup(static_cast<MakeupWrapperType>(type));
    }
    EXPECT_EQ(held(), (std::vector<int>{1})) << "types outside 0-6 address nothing";
    handle->removeMakeup(lumo::MakeupWrapperType_All);
    EXPECT_TRUE(held().empty());
}

TEST_F(MakeupItemsTest, LaterItemOfAPartReplacesTheEarlier) {
    const std::string twice = memoryPackage("twice", R"(
        {"name": "lip", "mode": 3, "blend": 2, "res": "lip.png", "x": 0, "y": 0, "w": 8, "h": 8},
        {"name": "lip", "mode": 3, "blend": 9, "res": "lip.png", "x": 4, "y": 4, "w": 16, "h": 8})");
    handle->setMakeup(lumo::MakeupWrapperType_All, twice.c_str());
    harness->engine().getContext()->runOnThread([&] {
        const lumo::MakeupItem* lip = filter->heldItem(lumo::MakeupPart_Lip);
        ASSERT_NE(lip, nullptr);
        EXPECT_EQ(lip->blend, 9);
        EXPECT_EQ(lip->w, 16);
        ASSERT_NE(lip->texture, nullptr);
        EXPECT_EQ(lip->texture->width, 64);
    });
}

// A broken image leaves the part as it was, as a part the package lacks does.
TEST_F(MakeupItemsTest, BrokenImageKeepsThePartsEarlierItem) {
    const std::string gone = memoryPackage("gone", R"({"name": "lip", "mode": 3, "blend": 9,
        "res": "gone.png", "x": 0, "y": 0, "w": 8, "h": 8})");
    handle->setMakeup(lumo::MakeupWrapperType_Lip, kRose.c_str());
    handle->setMakeup(lumo::MakeupWrapperType_Lip, gone.c_str());
    harness->engine().getContext()->runOnThread([&] {
        const lumo::MakeupItem* lip = filter->heldItem(lumo::MakeupPart_Lip);
        ASSERT_NE(lip, nullptr);
        EXPECT_EQ(lip->blend, 2) << "the rose lip";
    });
}

TEST_F(MakeupItemsTest, IntensitiesByGroup) {
    EXPECT_EQ(handle->getEffectIntensity(lumo::MakeupWrapperType_Lip), 50);
    handle->setEffectIntensity(lumo::MakeupWrapperType_Eyeliner, 150);
    EXPECT_EQ(handle->getEffectIntensity(lumo::MakeupWrapperType_Eyeliner), 100);
    handle->setEffectIntensity(lumo::MakeupWrapperType_Cheek, -5);
    EXPECT_EQ(handle->getEffectIntensity(lumo::MakeupWrapperType_Cheek), 0);
    EXPECT_EQ(handle->getEffectIntensity(lumo::MakeupWrapperType_All), 0) << "All answers for the cheek";
    EXPECT_EQ(handle->getEffectIntensity(lumo::MakeupWrapperType_Lip), 50);
    handle->setEffectIntensity(lumo::MakeupWrapperType_All, 70);
    for (int type = 0; type <= 6; ++type) {
        EXPECT_EQ(handle->getEffectIntensity(static_cast<MakeupWrapperType>(type)), 70) << type;
    }
    handle->setEffectIntensity(static_cast<MakeupWrapperType>(7), 10);
    EXPECT_EQ(filter->getEffectIntensity(static_cast<MakeupWrapperType>(7)), -1);
    EXPECT_EQ(filter->getEffectIntensity(static_cast<MakeupWrapperType>(-1)), -1);
    // Once the engine is gone a handle answers the default (this one outlives the harness).
    lumo::IFilterRef* ref = nullptr;
    harness->engine().createFilter(lumo::FilterType_BeautifulMakeup, &ref, nullptr);
    std::unique_ptr<lumo::IBeautifulMakeupFilterRef> own(dynamic_cast<lumo::IBeautifulMakeupFilterRef*>(ref));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getEffectIntensity(lumo::MakeupWrapperType_Lip), 70);
    harness.reset();
    filter.reset();
    EXPECT_EQ(own->getEffectIntensity(lumo::MakeupWrapperType_Lip), 50);
}

// ---- the normal face that cannot be measured --------------------------------------------------

struct UnmeasuredCase {
    const char* name;
    bool models;
    const char* commonPath;  // null: the bundled common resources
    const char* message;
};
void PrintTo(const UnmeasuredCase& c, std::ostream* os) { *os << c.name; }

class MakeupUnmeasuredTest : public MakeupFilterTest, public ::testing::WithParamInterface<UnmeasuredCase> {};

TEST_P(MakeupUnmeasuredTest, FramePassesUnchanged) {
    const UnmeasuredCase& c = GetParam();
    if (c.models && !useRealModels()) GTEST_SKIP() << why;
    if (c.commonPath) settings.setCommonPath(c.commonPath);
    lumotest::LogCapture log;
    const Image out = madeUp([&](lumo::IBeautifulMakeupFilterRef& makeup) {
        makeup.setMakeup(lumo::MakeupWrapperType_All, kRose.c_str());
        makeup.setIntensity(100);
    });
    EXPECT_EQ(lumotest::maxChannelDifference(out, plain), 0);
    EXPECT_TRUE(log.contains(c.message)) << c.message;
    const bool reported = std::count(errors.begin(), errors.end(),
                                     std::make_pair(int(lumo::EngineError_ModelPathMissing), int(lumo::FilterType_FaceMesh))) > 0;
    EXPECT_EQ(reported, !c.models) << "error 15 for the face mesh filter";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeupUnmeasuredTest,
    ::testing::Values(UnmeasuredCase{"NoModels", false, nullptr,
                                     "BeautifulMakeupFilter: modelPath is null, did you set the modelSetting? This "
                                     "filter need two modelSettings"},
                      UnmeasuredCase{"NoNormalFace", true, "/nonexistent",
                                     "BeautifulMakeupFilter normalFacePath[/nonexistent/res/normal_face.png] not exist!"}),
    [](const ::testing::TestParamInfo<UnmeasuredCase>& info) { return std::string(info.param.name); });

}  // namespace
