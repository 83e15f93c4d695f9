// The Objective-C layer's conversions: texts for the C functions, parameter objects into C structs,
// C face results into objects, the advanced configuration into its key=value text, and the log
// line every call writes.
#include <gtest/gtest.h>

#import "QuonEffects.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "EffectsManager.h"
#include "log/LogScramble.h"

@interface NSNullSubclass : NSNull
@end
@implementation NSNullSubclass
@end

namespace {

class ObjectiveCConversion : public ::testing::Test {
protected:
    void SetUp() override { pool = [[NSAutoreleasePool alloc] init]; }
    void TearDown() override { [pool drain]; }
    NSAutoreleasePool* pool = nil;
};

TEST_F(ObjectiveCConversion, TextsForTheCFunctions) {
    EXPECT_STREQ([QuonEffectsConverter UTF8String:nil], "");
    EXPECT_STREQ([QuonEffectsConverter UTF8String:[NSNull null]], "");
    EXPECT_STREQ([QuonEffectsConverter UTF8String:[[[NSNullSubclass alloc] init] autorelease]], "");
    EXPECT_STREQ([QuonEffectsConverter UTF8String:@"/stickers/light"], "/stickers/light");
    EXPECT_STREQ([QuonEffectsConverter UTF8String:[NSString stringWithUTF8String:"/caf\xc3\xa9"]], "/caf\xc3\xa9");
    EXPECT_STREQ([QuonEffectsConverter UTF8String:[NSNumber numberWithInt:720]], "720") << "its description";
}

// One case per intensity converter: the struct is zeroed for nil and takes the intensity otherwise.
struct IntensityCase {
    const char* name;
    Class paramClass;
    int (*convert)(QuonEffectsIntensityParam* param);  // the struct's intensity after conversion
};

// The intensity the converter writes into a struct that was filled with garbage.
#define CONVERTER(Struct, selectorName, ParamClass)                              \
    [](QuonEffectsIntensityParam* param) {                                       \
        Struct out;                                                              \
        std::memset(&out, 0x7f, sizeof out);                                     \
        [QuonEffectsConverter selectorName:&out from:(ParamClass*)param];        \
        return out.intensity;                                                    \
    }

class IntensityConverters : public ObjectiveCConversion, public ::testing::WithParamInterface<IntensityCase> {};

TEST_P(IntensityConverters, ZeroForNilAndTheIntensityOtherwise) {
    EXPECT_EQ(GetParam().convert(nil), 0);
    QuonEffectsIntensityParam* param = [[[GetParam().paramClass alloc] init] autorelease];
    EXPECT_EQ([param intensity], 0) << "a new parameter object";
    [param setIntensity:73];
    EXPECT_EQ(GetParam().convert(param), 73);
    [param setIntensity:-5];
    EXPECT_EQ(GetParam().convert(param), -5) << "passed on as it is";
}

void PrintTo(const IntensityCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Params, IntensityConverters,
    ::testing::Values(
        IntensityCase{"smooth", [QuonEffectsSmoothParam class],
                      CONVERTER(quon_effects_smooth_param, sQuonEffectsSmoothParam, QuonEffectsSmoothParam)},
        IntensityCase{"big_eyes", [QuonEffectsBigEyesParam class],
                      CONVERTER(quon_effects_big_eyes_param, sQuonEffectsBigEyesParam, QuonEffectsBigEyesParam)},
        IntensityCase{"small_mouth", [QuonEffectsSmallMouthParam class],
                      CONVERTER(quon_effects_small_mouth_param, sQuonEffectsSmallMouthParam,
                                QuonEffectsSmallMouthParam)},
        IntensityCase{"long_chin", [QuonEffectsLongChinParam class],
                      CONVERTER(quon_effects_long_chin_param, sQuonEffectsLongChinParam, QuonEffectsLongChinParam)},
        IntensityCase{"nose_narrowing", [QuonEffectsNoseNarrowingParam class],
                      CONVERTER(quon_effects_nose_narrowing_param, sQuonEffectsNoseNarrowingParam,
                                QuonEffectsNoseNarrowingParam)},
        IntensityCase{"face_lifting", [QuonEffectsFaceLiftingParam class],
                      CONVERTER(quon_effects_face_lifting_param, sQuonEffectsFaceLiftingParam,
                                QuonEffectsFaceLiftingParam)},
        IntensityCase{"whiten", [QuonEffectsWhitenParam class],
                      CONVERTER(quon_effects_whiten_param, sQuonEffectsWhitenParam, QuonEffectsWhitenParam)},
        IntensityCase{"rosy", [QuonEffectsRosyParam class],
                      CONVERTER(quon_effects_rosy_param, sQuonEffectsRosyParam, QuonEffectsRosyParam)},
        IntensityCase{"sharpen", [QuonEffectsSharpenParam class],
                      CONVERTER(quon_effects_sharpen_param, sQuonEffectsSharpenParam, QuonEffectsSharpenParam)},
        IntensityCase{"eyes_brightening", [QuonEffectsEyesBrighteningParam class],
                      CONVERTER(quon_effects_eyes_brightening_param, sQuonEffectsEyesBrighteningParam,
                                QuonEffectsEyesBrighteningParam)},
        IntensityCase{"teeth_whitening", [QuonEffectsTeethWhiteningParam class],
                      CONVERTER(quon_effects_teeth_whitening_param, sQuonEffectsTeethWhiteningParam,
                                QuonEffectsTeethWhiteningParam)},
        IntensityCase{"background_blur", [QuonEffectsBlurParam class],
                      CONVERTER(quon_effects_blur_param, sQuonEffectsBackgroundBlurParam, QuonEffectsBlurParam)},
        IntensityCase{"background_mosaic", [QuonEffectsMosaicParam class],
                      CONVERTER(quon_effects_mosaic_param, sQuonEffectsBackgroundMosaicParam, QuonEffectsMosaicParam)},
        IntensityCase{"colorful_style", [QuonEffectsFilterParam class],
                      CONVERTER(quon_effects_filter_param, sQuonEffectsColorfulStyleParam, QuonEffectsFilterParam)}),
    [](const ::testing::TestParamInfo<IntensityCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectiveCConversion, MosaicAndChromaKeyParametersTakeEveryField) {
    quon_effects_mosaic_param mosaic;
    std::memset(&mosaic, 0x7f, sizeof mosaic);
    [QuonEffectsConverter sQuonEffectsBackgroundMosaicParam:&mosaic from:nil];
    EXPECT_EQ(mosaic.intensity, 0);
    EXPECT_EQ(mosaic.type, 0);
    QuonEffectsMosaicParam* mosaicParam = [[[QuonEffectsMosaicParam alloc] init] autorelease];
    [mosaicParam setType:2];
    [mosaicParam setIntensity:80];
    [QuonEffectsConverter sQuonEffectsBackgroundMosaicParam:&mosaic from:mosaicParam];
    EXPECT_EQ(mosaic.intensity, 80);
    EXPECT_EQ(mosaic.type, 2);

    quon_effects_chroma_key_param key;
    std::memset(&key, 0x7f, sizeof key);
    [QuonEffectsConverter sQuonEffectsChromaKeyParam:&key from:nil];
    EXPECT_EQ(key.similarity, 0.f);
    EXPECT_EQ(key.smoothness, 0.f);
    EXPECT_EQ(key.opacity, 0);
    EXPECT_EQ(key.key_color, 0);
    EXPECT_EQ(key.border_size, 0);
    QuonEffectsChromaKeyParam* keyParam = [[[QuonEffectsChromaKeyParam alloc] init] autorelease];
    [keyParam setSimilarity:67.5f];
    [keyParam setSmoothness:80.25f];
    [keyParam setOpacity:90];
    [keyParam setKeyColor:0x00FF00];
    [keyParam setBorderSize:12];
    [QuonEffectsConverter sQuonEffectsChromaKeyParam:&key from:keyParam];
    EXPECT_EQ(key.similarity, 67.5f);
    EXPECT_EQ(key.smoothness, 80.25f);
    EXPECT_EQ(key.opacity, 90);
    EXPECT_EQ(key.key_color, 0x00FF00);
    EXPECT_EQ(key.border_size, 12);
}

TEST_F(ObjectiveCConversion, FaceResultsBecomeObjects) {
    const quon_effects_face_detection_result result{0.9f, {10, 20, 30, 40}};
    QuonEffectsFaceDetectionResult* face = [QuonEffectsConverter oQuonEffectsFaceDetectionResult:result];
    EXPECT_FLOAT_EQ([face score], 0.9f);
    EXPECT_EQ([face rect].origin.x, 10.0);
    EXPECT_EQ([face rect].origin.y, 20.0);
    EXPECT_EQ([face rect].size.width, 30.0);
    EXPECT_EQ([face rect].size.height, 40.0);
    EXPECT_EQ([face retainCount], 1u) << "autoreleased: the pool's reference only";
}

TEST_F(ObjectiveCConversion, AdvancedConfigurationReachesTheSettingsAsItsText) {
    quon_effects_advanced_config reset{"resolution=1080p;performance=false;"};
    quon_effects_set_advanced_config(&reset);
    quon_effects_advanced_config text{"resolution=720p;"};
    quon_effects_set_advanced_config(&text);
    const int level720 = EffectsManager::getInstance()->getSettings().getResolutionLevel();
    quon_effects_set_advanced_config(&reset);
    ASSERT_NE(EffectsManager::getInstance()->getSettings().getResolutionLevel(), level720);

    QuonEffectsAdvancedConfig* config = [[[QuonEffectsAdvancedConfig alloc] init] autorelease];
    NSMutableDictionary* pairs = [NSMutableDictionary dictionaryWithObject:@"720p" forKey:@"resolution"];
    [config setAdvancedConfig:pairs];
    [pairs setObject:@"true" forKey:@"performance"];
    EXPECT_EQ([[config advancedConfig] count], 1u) << "the dictionary is copied";
    [QuonEffects setAdvancedConfig:config];
    EXPECT_EQ(EffectsManager::getInstance()->getSettings().getResolutionLevel(), level720);
    EXPECT_FALSE(EffectsManager::getInstance()->getSettings().getPerformance());

    [config setAdvancedConfig:pairs];
    [QuonEffects setAdvancedConfig:config];
    EXPECT_TRUE(EffectsManager::getInstance()->getSettings().getPerformance()) << "both pairs";
    [QuonEffects setAdvancedConfig:nil];  // the empty text changes nothing
    EXPECT_TRUE(EffectsManager::getInstance()->getSettings().getPerformance());
    quon_effects_set_advanced_config(&reset);
}

// The calls of one object, made in a process of its own so that its log file starts with them and
// is complete when the process ends.
TEST(ObjectiveCLog, EveryCallWritesItsLine) {
    if (std::getenv("QUON_OBJC_LOG_CALLS")) {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        QuonEffects* effects = [QuonEffects create];
        QuonEffectsSmoothParam* smooth = [[[QuonEffectsSmoothParam alloc] init] autorelease];
        [smooth setIntensity:42];
        [[[effects enableSmooth:YES] setSmoothParam:smooth] setBigEyesParam:nil];
        [effects setPendant:nil];
        [effects setFilter:nil];
        [effects setPortraitSegmentationForegroundPosition:CGRectMake(10.9, 2, -3.7, 8)];
        [effects setChromaKeyBackgroundMosaicParam:nil];
        [effects uninitEnv];
        [effects destroy];
        [pool drain];
        return;
    }
    namespace fs = std::filesystem;
    fs::path cache = fs::temp_directory_path() / ("quon-objc-log-" + std::to_string(::getpid()));
    fs::remove_all(cache);
    fs::create_directories(cache);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "QUON_OBJC_LOG_CALLS=1 XDG_CACHE_HOME='" + cache.string() + "' '" + self +
                                "' --gtest_filter=ObjectiveCLog.EveryCallWritesItsLine > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(cache / "VuxLogs" / "VuxLog.txt", std::ios::binary);
    ASSERT_TRUE(file.good()) << "no log file under " << cache;
    std::stringstream raw;
    raw << file.rdbuf();
    const std::string text = quon::decodeSdkLog(raw.str(), quon::sdkLogScrambleKey());
    fs::remove_all(cache);

    // Each line of the layer, in order; the handle is printed as a pointer. (The log
    // starts with the first create: nothing before it is written.)
    const char* expected[] = {
        "[create] handle = 0x",          "[enableSmooth] self.handle = 0x",
        "enable = 1",                    "[setSmoothParam] self.handle = 0x",
        "param.intensity = 42",          "[setBigEyesParam] self.handle = 0x",
        "param.intensity = 0",           "[setPendant] handle = 0x",
        "[setFilter] self.handle = 0x",
        "[setPortraitSegmentationForegroundPosition] self.handle = 0x",
        "sRect.x = 10  sRect.y = 2 sRect.width = -3 sRect.height = 8",
        "[quon_effects_set_portrait_segmentation_foreground_position] handle = 0x",
        "param->x = 10 param->y = 2 param->width = -3 param->height = 8",
        "[uninitEnv] handle = 0x",       "[destroy] handle = 0x",
    };
    size_t at = 0;
    for (const char* piece : expected) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "\"" << piece << "\" after offset " << at << " in:\n" << text;
        at = found;
    }
    EXPECT_NE(text.find("path = \n"), std::string::npos) << "nil is the empty path";
    EXPECT_EQ(text.find("setChromaKeyBackgroundMosaicParam"), std::string::npos) << "the one method without a line";
}

}  // namespace
