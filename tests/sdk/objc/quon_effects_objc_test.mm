// A host of the Objective-C interface on real GL: it makes QuonEffects with a delegate, processes
// the portrait as a pixel buffer and as a texture of its own and gets the frames back as the C
// functions give them, hears of faces on the render thread and of errors on the main thread, and
// gets every reference back when it destroys the object.
#include <gtest/gtest.h>

#import "QuonEffects.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/PixelBufferSupport.h"

namespace lumotest {
// From support/AITestSupport.h, which Objective-C++ cannot read: engine headers beneath it name
// members `id`, a keyword here.
std::string realModelsDir();
}  // namespace lumotest

using lumotest::Image;
using lumotest::Rgba;

namespace {

bool gTrackedDeallocated = false;

struct ReceivedError {
    QuonEffects* effects;
    NSInteger code;
    std::string desc;
    bool onMainThread;
};

struct ReceivedFaces {
    QuonEffects* effects;
    std::vector<quon_effects_face_detection_result> faces;
    bool onMainThread;
};

struct Received {
    std::mutex mutex;
    std::vector<ReceivedError> errors;
    std::vector<ReceivedFaces> frames;
    NSArray* lastFaces = nil;  // retained
};

}  // namespace

// Counts its deallocation, so tests see the object go.
@interface TrackedQuonEffects : QuonEffects
@end
@implementation TrackedQuonEffects
- (void)dealloc {
    gTrackedDeallocated = true;
    [super dealloc];
}
@end

@interface FacesOnlyDelegate : NSObject <QuonEffectsEventHandler> {
    Received* _received;
}
- (Received*)received;
@end

@implementation FacesOnlyDelegate
- (id)init {
    if (!(self = [super init])) return nil;
    _received = new Received;
    return self;
}
- (void)dealloc {
    [_received->lastFaces release];
    delete _received;
    [super dealloc];
}
- (Received*)received {
    return _received;
}
- (void)effects:(QuonEffects*)effects faceDetectionResults:(NSArray*)results {
    ReceivedFaces frame{effects, {}, [NSThread isMainThread] == YES};
    for (NSUInteger i = 0; i < [results count]; ++i) {
        QuonEffectsFaceDetectionResult* face = [results objectAtIndex:i];
        const CGRect r = [face rect];
        frame.faces.push_back({[face score],
                               {static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                                static_cast<int>(r.size.width), static_cast<int>(r.size.height)}});
    }
    std::lock_guard<std::mutex> lock(_received->mutex);
    _received->frames.push_back(frame);
    [_received->lastFaces release];
    _received->lastFaces = [results retain];
}
@end

@interface RecordingDelegate : FacesOnlyDelegate
@end

@implementation RecordingDelegate
- (void)effects:(QuonEffects*)effects errorCode:(NSInteger)code desc:(NSString*)desc {
    std::lock_guard<std::mutex> lock([self received]->mutex);
    [self received]->errors.push_back({effects, code, [desc UTF8String], [NSThread isMainThread] == YES});
}
@end

namespace {

constexpr int kFrames = 3;  // the chain runs one frame behind: the last frame shows the effects on the portrait

// Delivers what was performed on the main thread and is waiting.
void drainMainLoop() {
    for (int i = 0; i < 100; ++i) {
        if (![[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate date]]) break;
    }
}

// Runs the main thread's run loop, which delivers what was performed on it, until `done` or 10 s.
template <typename Done>
bool runMainLoopUntil(Done done) {
    NSDate* deadline = [NSDate dateWithTimeIntervalSinceNow:10];
    while (!done()) {
        if ([deadline timeIntervalSinceNow] <= 0) return false;
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.02]];
    }
    return true;
}

// How many pixels differ by more than `level` in some channel.
int pixelsBeyond(const Image& a, const Image& b, int level) {
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > level) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The host: an autorelease pool and an OpenGL ES 3 context of its own, current on the main thread.
class ObjectiveCHost : public ::testing::Test {
protected:
    void SetUp() override {
        pool = [[NSAutoreleasePool alloc] init];
        host = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES3];
        ASSERT_NE(host, nil);
        ASSERT_TRUE([EAGLContext setCurrentContext:host]);
        portrait = lumotest::loadPng(lumotest::astronautImagePath());
        ASSERT_EQ(portrait.width, 512);
    }
    void TearDown() override {
        [EAGLContext setCurrentContext:nil];
        [host release];
        [pool drain];
    }

    NSAutoreleasePool* pool = nil;
    EAGLContext* host = nil;
    Image portrait;
};

// A parameter object of `paramClass` with its intensity.
id intensity(Class paramClass, int value) {
    QuonEffectsIntensityParam* param = [[[paramClass alloc] init] autorelease];
    [param setIntensity:value];
    return param;
}

// Effects switched on the same way through either interface.
struct EffectSetup {
    const char* name;
    // The real models' directory the effects need (skipped without it), or none: then with
    // "performance=true".
    const char* models;
    void (*objc)(QuonEffects* effects);
    void (*c)(quon_effects_handle handle);
    // Called once the environment is there (backgrounds from a buffer need it), when not null.
    void (*objcAfterEnv)(QuonEffects* effects);
    void (*cAfterEnv)(quon_effects_handle handle);
};

void PrintTo(const EffectSetup& setup, std::ostream* out) { *out << setup.name; }

void smoothAndWhitenObjC(QuonEffects* effects) {
    [[[[effects enableSmooth:YES] setSmoothParam:intensity([QuonEffectsSmoothParam class], 80)] enableWhiten:YES]
        setWhitenParam:intensity([QuonEffectsWhitenParam class], 60)];
}
void smoothAndWhitenC(quon_effects_handle handle) {
    quon_effects_smooth_param smooth{80};
    quon_effects_whiten_param whiten{60};
    quon_effects_enable_smooth(handle, true);
    quon_effects_set_smooth_param(handle, &smooth);
    quon_effects_enable_whiten(handle, true);
    quon_effects_set_whiten_param(handle, &whiten);
}

// The background of the buffer cases: the four-colour pattern, as a pixel buffer and as a texture.
const Image& backgroundPattern() {
    static const Image pattern = lumotest::quadrantPattern(320, 240);
    return pattern;
}

template <void (*function)(quon_effects_handle, int, const quon_effects_video_frame_param*, int)>
void backgroundTextureC(quon_effects_handle handle, int mode) {
    GLuint texture = lumotest::uploadTexture(backgroundPattern());
    const quon_effects_video_frame_param param{backgroundPattern().width, backgroundPattern().height, 2};
    function(handle, static_cast<int>(texture), &param, mode);
    lumotest::deleteTexture(texture);  // copied during the call
}

CVPixelBufferRef backgroundBuffer() { return lumotest::makePixelBuffer(backgroundPattern()); }

QuonEffectsChromaKeyParam* backdropKey() {
    // The portrait's pale backdrop.
    QuonEffectsChromaKeyParam* key = [[[QuonEffectsChromaKeyParam alloc] init] autorelease];
    [key setSimilarity:30];
    [key setSmoothness:40];
    [key setOpacity:100];
    [key setKeyColor:0xC8C8C8];
    [key setBorderSize:10];
    return key;
}
const quon_effects_chroma_key_param kBackdropKey{30, 40, 100, 0xC8C8C8, 10};

const EffectSetup kEffectSetups[] = {
    {"smooth_whiten_performance", nullptr, smoothAndWhitenObjC, smoothAndWhitenC},
    {"smooth_whiten", "FaceDetection", smoothAndWhitenObjC, smoothAndWhitenC},
    {"segmentation_mosaic", "Segmentation",
     [](QuonEffects* effects) {
         QuonEffectsMosaicParam* mosaic = [[[QuonEffectsMosaicParam alloc] init] autorelease];
         [mosaic setIntensity:60];
         [mosaic setType:2];
         [[[effects enablePortraitSegmentation:YES] enablePortraitSegmentationBackgroundMosaic:YES]
             setPortraitSegmentationBackgroundMosaicParam:mosaic];
     },
     [](quon_effects_handle handle) {
         quon_effects_mosaic_param mosaic{60, 2};
         quon_effects_enable_portrait_segmentation(handle, true);
         quon_effects_enable_portrait_segmentation_background_mosaic(handle, true);
         quon_effects_set_portrait_segmentation_background_mosaic_param(handle, &mosaic);
     }},
    {"segmentation_background_buffer_foreground", "Segmentation",
     [](QuonEffects* effects) {
         [[[effects enablePortraitSegmentation:YES] enablePortraitSegmentationBackground:YES]
             setPortraitSegmentationForegroundPosition:CGRectMake(60.9, 40.2, 380.5, 400.99)];
     },
     [](quon_effects_handle handle) {
         const quon_effects_rect rect{60, 40, 380, 400};
         quon_effects_enable_portrait_segmentation(handle, true);
         quon_effects_enable_portrait_segmentation_background(handle, true);
         quon_effects_set_portrait_segmentation_foreground_position(handle, &rect);
     },
     [](QuonEffects* effects) {
         CVPixelBufferRef buffer = backgroundBuffer();
         [effects setPortraitSegmentationBackgroundBuffer:buffer mode:1];
         CVPixelBufferRelease(buffer);
     },
     [](quon_effects_handle handle) {
         backgroundTextureC<quon_effects_set_portrait_segmentation_background_texture>(handle, 1);
     }},
    {"chroma_key_blur", nullptr,
     [](QuonEffects* effects) {
         [[[[effects enableChromaKey:YES] setChromaKeyParam:backdropKey()] enableChromaKeyBackgroundBlur:YES]
             setChromaKeyBackgroundBlurParam:intensity([QuonEffectsBlurParam class], 80)];
     },
     [](quon_effects_handle handle) {
         quon_effects_blur_param blur{80};
         quon_effects_enable_chroma_key(handle, true);
         quon_effects_set_chroma_key_param(handle, &kBackdropKey);
         quon_effects_enable_chroma_key_background_blur(handle, true);
         quon_effects_set_chroma_key_background_blur_param(handle, &blur);
     }},
    {"chroma_key_background_path_foreground", nullptr,
     [](QuonEffects* effects) {
         [[[[effects enableChromaKey:YES] setChromaKeyParam:backdropKey()] enableChromaKeyBackground:YES]
             setChromaKeyBackgroundPath:@LUMO_SOURCE_DIR "/examples/data/filters/warm/warm_lut.png" mode:2];
         [effects setChromaKeyForegroundPosition:CGRectMake(20.5, 10.7, 300.2, 420.9)];
     },
     [](quon_effects_handle handle) {
         const quon_effects_rect rect{20, 10, 300, 420};
         quon_effects_enable_chroma_key(handle, true);
         quon_effects_set_chroma_key_param(handle, &kBackdropKey);
         quon_effects_enable_chroma_key_background(handle, true);
         quon_effects_set_chroma_key_background_path(handle, LUMO_SOURCE_DIR "/examples/data/filters/warm/warm_lut.png", 2);
         quon_effects_set_chroma_key_foreground_position(handle, &rect);
     }},
    {"chroma_key_background_buffer_mosaic_off", nullptr,
     [](QuonEffects* effects) {
         QuonEffectsMosaicParam* mosaic = [[[QuonEffectsMosaicParam alloc] init] autorelease];
         [mosaic setIntensity:40];
         [[[[effects enableChromaKey:YES] setChromaKeyParam:backdropKey()] enableChromaKeyBackgroundMosaic:YES]
             setChromaKeyBackgroundMosaicParam:mosaic];
     },
     [](quon_effects_handle handle) {
         quon_effects_mosaic_param mosaic{40, 0};
         quon_effects_enable_chroma_key(handle, true);
         quon_effects_set_chroma_key_param(handle, &kBackdropKey);
         quon_effects_enable_chroma_key_background_mosaic(handle, true);
         quon_effects_set_chroma_key_background_mosaic_param(handle, &mosaic);
     },
     // The image background switches the mosaic off.
     [](QuonEffects* effects) {
         CVPixelBufferRef buffer = backgroundBuffer();
         [[effects enableChromaKeyBackground:YES] setChromaKeyBackgroundBuffer:buffer mode:0];
         CVPixelBufferRelease(buffer);
     },
     [](quon_effects_handle handle) {
         quon_effects_enable_chroma_key_background(handle, true);
         backgroundTextureC<quon_effects_set_chroma_key_background_texture>(handle, 0);
     }},
    {"rosy_sharpen_colour_filter", "FaceDetection",
     [](QuonEffects* effects) {
         [[[effects enableRosy:YES] setRosyParam:intensity([QuonEffectsRosyParam class], 70)] enableSharpen:YES];
         [[effects setSharpenParam:intensity([QuonEffectsSharpenParam class], 90)]
             setFilter:@LUMO_SOURCE_DIR "/examples/data/filters/warm"];
         [effects setFilterParam:intensity([QuonEffectsFilterParam class], 80)];
     },
     [](quon_effects_handle handle) {
         quon_effects_rosy_param rosy{70};
         quon_effects_sharpen_param sharpen{90};
         quon_effects_filter_param filter{80};
         quon_effects_enable_rosy(handle, true);
         quon_effects_set_rosy_param(handle, &rosy);
         quon_effects_enable_sharpen(handle, true);
         quon_effects_set_sharpen_param(handle, &sharpen);
         quon_effects_set_filter(handle, LUMO_SOURCE_DIR "/examples/data/filters/warm");
         quon_effects_set_filter_param(handle, &filter);
     }},
    {"face_shape_eyes_teeth", "FaceDetection",
     [](QuonEffects* effects) {
         [[effects enableFaceLifting:YES] setFaceLiftingParam:intensity([QuonEffectsFaceLiftingParam class], 80)];
         [[effects enableBigEyes:YES] setBigEyesParam:intensity([QuonEffectsBigEyesParam class], 60)];
         [[effects enableSmallMouth:YES] setSmallMouthParam:intensity([QuonEffectsSmallMouthParam class], 50)];
         [[effects enableLongChin:YES] setLongChinParam:intensity([QuonEffectsLongChinParam class], 40)];
         [[effects enableNoseNarrowing:YES] setNoseNarrowingParam:intensity([QuonEffectsNoseNarrowingParam class], 70)];
         [[effects enableEyesBrightening:YES]
             setEyesBrighteningParam:intensity([QuonEffectsEyesBrighteningParam class], 90)];
         [[effects enableTeethWhitening:YES]
             setTeethWhiteningParam:intensity([QuonEffectsTeethWhiteningParam class], 100)];
     },
     [](quon_effects_handle handle) {
         quon_effects_face_lifting_param lift{80};
         quon_effects_big_eyes_param eyes{60};
         quon_effects_small_mouth_param mouth{50};
         quon_effects_long_chin_param chin{40};
         quon_effects_nose_narrowing_param nose{70};
         quon_effects_eyes_brightening_param bright{90};
         quon_effects_enable_face_lifting(handle, true);
         quon_effects_set_face_lifting_param(handle, &lift);
         quon_effects_enable_big_eyes(handle, true);
         quon_effects_set_big_eyes_param(handle, &eyes);
         quon_effects_enable_small_mouth(handle, true);
         quon_effects_set_small_mouth_param(handle, &mouth);
         quon_effects_enable_long_chin(handle, true);
         quon_effects_set_long_chin_param(handle, &chin);
         quon_effects_enable_nose_narrowing(handle, true);
         quon_effects_set_nose_narrowing_param(handle, &nose);
         quon_effects_enable_eyes_brightening(handle, true);
         quon_effects_set_eyes_brightening_param(handle, &bright);
         quon_effects_teeth_whitening_param teeth{100};
         quon_effects_enable_teeth_whitening(handle, true);
         quon_effects_set_teeth_whitening_param(handle, &teeth);
     }},
};

class ObjectiveCFrames : public ObjectiveCHost, public ::testing::WithParamInterface<EffectSetup> {
protected:
    void SetUp() override {
        ObjectiveCHost::SetUp();
        const char* models = GetParam().models;
        const std::string directory = lumotest::realModelsDir() + "/" + (models ? models : "");
        if (models && !std::ifstream(directory + "/config.json").good())
            GTEST_SKIP() << "real models absent: no " << directory << "/config.json";
        [QuonEffects setModels:models ? [NSArray arrayWithObject:[NSString stringWithUTF8String:directory.c_str()]]
                                      : [NSArray array]];
        QuonEffectsAdvancedConfig* config = [[[QuonEffectsAdvancedConfig alloc] init] autorelease];
        [config setAdvancedConfig:[NSDictionary dictionaryWithObject:models ? @"false" : @"true"
                                                              forKey:@"performance"]];
        [QuonEffects setAdvancedConfig:config];
        // The whitening, rosy and teeth tables.
        [QuonEffects setResources:[NSArray arrayWithObjects:@LUMO_SOURCE_DIR "/examples/data/resources/whitening",
                                                            @LUMO_SOURCE_DIR "/examples/data/resources/rosy",
                                                            @LUMO_SOURCE_DIR "/examples/data/resources/teeth_whitening",
                                                            nil]];
    }

    // The portrait after kFrames calls through the C functions, each from a fresh copy.
    Image throughTheCFunctions() {
        quon_effects_handle handle = nullptr;
        quon_effects_create(&handle);
        GetParam().c(handle);
        quon_effects_init_env(handle, portrait.width, portrait.height);
        if (GetParam().cAfterEnv) GetParam().cAfterEnv(handle);
        GLuint texture = lumotest::uploadTexture(portrait);
        const quon_effects_video_frame_param param{portrait.width, portrait.height, 2};
        for (int i = 0; i < kFrames; ++i) {
            lumotest::writeTexture(texture, portrait);
            quon_effects_process_texture(handle, static_cast<int>(texture), param);
        }
        Image result = lumotest::readTexture(texture, portrait.width, portrait.height);
        lumotest::deleteTexture(texture);
        quon_effects_uninit_env(handle);
        quon_effects_destroy(&handle);
        return result;
    }
};

TEST_P(ObjectiveCFrames, PixelBufferAndTextureComeBackAsTheCFunctionsGiveThem) {
    const Image expected = throughTheCFunctions();
    ASSERT_GT(pixelsBeyond(expected, portrait, 2), 500) << "the effects change the portrait";

    for (bool asBuffer : {true, false}) {
        SCOPED_TRACE(asBuffer ? "pixel buffer" : "the host's texture");
        QuonEffects* effects = [QuonEffects create];
        RecordingDelegate* delegate = [[[RecordingDelegate alloc] init] autorelease];
        [effects setEventHandler:delegate];
        GetParam().objc(effects);
        [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
        EXPECT_EQ([EAGLContext currentContext], host) << "the host's context is current again";
        if (GetParam().objcAfterEnv) GetParam().objcAfterEnv(effects);

        Image result;
        if (asBuffer) {
            CVPixelBufferRef buffer = lumotest::makePixelBuffer(portrait);
            ASSERT_NE(buffer, nullptr);
            for (int i = 0; i < kFrames; ++i) {
                lumotest::writePixelBuffer(buffer, portrait);
                [effects processImageBuffer:buffer];
            }
            result = lumotest::readPixelBuffer(buffer);
            CVPixelBufferRelease(buffer);
            EXPECT_EQ([effects textureParam]->width, portrait.width);
            EXPECT_EQ([effects textureParam]->height, portrait.height);
            EXPECT_EQ([effects textureParam]->format, 2);
        } else {
            // The engine shares the host's context through the object's own context.
            GLuint texture = lumotest::uploadTexture(portrait);
            const quon_effects_video_frame_param param{portrait.width, portrait.height, 2};
            for (int i = 0; i < kFrames; ++i) {
                lumotest::writeTexture(texture, portrait);
                EXPECT_EQ(quon_effects_process_texture([effects handle], static_cast<int>(texture), param),
                          static_cast<int>(texture));
            }
            result = lumotest::readTexture(texture, portrait.width, portrait.height);
            lumotest::deleteTexture(texture);
        }
        EXPECT_LE(lumotest::maxChannelDifference(result, expected), 1);

        [effects uninitEnv];
        [effects destroy];
        drainMainLoop();
        std::lock_guard<std::mutex> lock([delegate received]->mutex);
        for (const ReceivedError& error : [delegate received]->errors) ADD_FAILURE() << "error " << error.code;
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, ObjectiveCFrames, ::testing::ValuesIn(kEffectSetups),
                         [](const ::testing::TestParamInfo<EffectSetup>& info) { return std::string(info.param.name); });

// Face detection with the real models: the delegate gets every frame's faces on the render thread,
// equal to what the C callback gets for the same frames.
std::vector<std::vector<quon_effects_face_detection_result>> gCFaces;
std::mutex gCFacesMutex;

void onCFaces(void*, quon_effects_face_detection_result* faces, int count) {
    std::lock_guard<std::mutex> lock(gCFacesMutex);
    gCFaces.emplace_back(faces, faces + (count > 0 ? count : 0));
}

TEST_F(ObjectiveCHost, FacesReachTheDelegateOnTheRenderThreadAsTheCCallbackGetsThem) {
    std::string why;
    if (lumotest::realFaceModelSettings(&why).empty()) GTEST_SKIP() << "real face models absent: " << why;
    [QuonEffects setModels:[NSArray arrayWithObject:[NSString stringWithUTF8String:(lumotest::realModelsDir() +
                                                                                     "/FaceDetection").c_str()]]];
    {
        std::lock_guard<std::mutex> lock(gCFacesMutex);
        gCFaces.clear();
    }
    GLuint texture = lumotest::uploadTexture(portrait);
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_register_face_detection_callback(handle, onCFaces);
    quon_effects_enable_face_detection(handle, true);
    quon_effects_init_env(handle, portrait.width, portrait.height);
    const quon_effects_video_frame_param param{portrait.width, portrait.height, 2};
    for (int i = 0; i < kFrames; ++i) {
        lumotest::writeTexture(texture, portrait);
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
    }
    quon_effects_uninit_env(handle);
    quon_effects_destroy(&handle);
    lumotest::deleteTexture(texture);

    QuonEffects* effects = [QuonEffects create];
    RecordingDelegate* withErrors = [[[RecordingDelegate alloc] init] autorelease];
    FacesOnlyDelegate* delegate = [[[FacesOnlyDelegate alloc] init] autorelease];
    [effects setEventHandler:withErrors];
    [effects setEventHandler:delegate];  // the last one counts
    [effects enableFaceDetection:YES];
    [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
    CVPixelBufferRef buffer = lumotest::makePixelBuffer(portrait);
    for (int i = 0; i < kFrames; ++i) {
        lumotest::writePixelBuffer(buffer, portrait);
        [effects processImageBuffer:buffer];
    }
    [effects enableFaceDetection:NO];
    [effects processImageBuffer:buffer];
    CVPixelBufferRelease(buffer);

    Received* received = [delegate received];
    std::lock_guard<std::mutex> lock(received->mutex);
    std::lock_guard<std::mutex> cLock(gCFacesMutex);
    ASSERT_EQ(received->frames.size(), static_cast<size_t>(kFrames)) << "one call per frame while detection is on";
    ASSERT_EQ(gCFaces.size(), static_cast<size_t>(kFrames));
    EXPECT_TRUE([withErrors received]->frames.empty());
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        const ReceivedFaces& frame = received->frames[i];
        EXPECT_EQ(frame.effects, effects);
        EXPECT_FALSE(frame.onMainThread) << "synchronously on the render thread";
        ASSERT_EQ(frame.faces.size(), 1u) << "the astronaut";
        ASSERT_EQ(gCFaces[i].size(), 1u);
        const quon_effects_face_detection_result& seen = frame.faces[0];
        const quon_effects_face_detection_result& c = gCFaces[i][0];
        EXPECT_FLOAT_EQ(seen.score, c.score);
        EXPECT_EQ(seen.rect.x, c.rect.x);
        EXPECT_EQ(seen.rect.y, c.rect.y);
        EXPECT_EQ(seen.rect.width, c.rect.width);
        EXPECT_EQ(seen.rect.height, c.rect.height);
        EXPECT_GT(seen.rect.width, 100) << "a face, not an empty box";
    }
    // The array and its results belong to the delegate alone once the call is over.
    ASSERT_NE(received->lastFaces, nil);
    EXPECT_EQ([received->lastFaces retainCount], 1u);
    EXPECT_EQ([[received->lastFaces objectAtIndex:0] retainCount], 1u);
    [effects destroy];
}

// Errors come on the main thread, from its run loop, after the call that caused them; a delegate
// without the error method hears nothing of them, and neither does one after destroy.
TEST_F(ObjectiveCHost, ErrorsReachTheDelegateOnTheMainThreadAfterTheCall) {
    QuonEffects* effects = [QuonEffects create];
    QuonEffects* facesOnly = [QuonEffects create];
    RecordingDelegate* delegate = [[[RecordingDelegate alloc] init] autorelease];
    FacesOnlyDelegate* other = [[[FacesOnlyDelegate alloc] init] autorelease];
    [effects setEventHandler:delegate];
    [facesOnly setEventHandler:other];
    Received* received = [delegate received];

    // A model directory without "config.json" whose name says no model kind.
    [QuonEffects setModels:[NSArray arrayWithObject:@"/nonexistent/models"]];
    {
        std::lock_guard<std::mutex> lock(received->mutex);
        EXPECT_TRUE(received->errors.empty()) << "not during the call";
    }
    ASSERT_TRUE(runMainLoopUntil([&] {
        std::lock_guard<std::mutex> lock(received->mutex);
        return !received->errors.empty();
    }));
    drainMainLoop();
    {
        std::lock_guard<std::mutex> lock(received->mutex);
        ASSERT_EQ(received->errors.size(), 1u);
        EXPECT_EQ(received->errors[0].effects, effects);
        EXPECT_EQ(received->errors[0].code, 5000100);
        EXPECT_EQ(received->errors[0].desc, "FileIO: File not found: /nonexistent/models");
        EXPECT_TRUE(received->errors[0].onMainThread);
        received->errors.clear();
    }

    [effects destroy];
    [facesOnly destroy];
    EXPECT_EQ([effects effectsEventHandler], nil) << "destroy clears the delegate";
    [QuonEffects setModels:[NSArray arrayWithObject:@"/nonexistent/models"]];
    drainMainLoop();
    std::lock_guard<std::mutex> lock(received->mutex);
    EXPECT_TRUE(received->errors.empty()) << "the destroyed object's handle finds nothing";
}

// Everything the object takes it gives back: the delegate is never retained, the map lets go of
// the object at destroy, and the host's last release frees it.
TEST_F(ObjectiveCHost, DestroyGivesEveryReferenceBack) {
    gTrackedDeallocated = false;
    RecordingDelegate* delegate = [[RecordingDelegate alloc] init];
    const NSUInteger delegateReferences = [delegate retainCount];
    TrackedQuonEffects* effects = nil;
    NSUInteger registered = 0;
    {
        NSAutoreleasePool* inner = [[NSAutoreleasePool alloc] init];
        effects = [[TrackedQuonEffects create] retain];
        [inner drain];
        registered = [effects retainCount];
    }
    EXPECT_EQ(registered, 2u) << "the host's reference and the map's";

    CVPixelBufferRef buffer = lumotest::makePixelBuffer(portrait);
    {
        NSAutoreleasePool* inner = [[NSAutoreleasePool alloc] init];
        [effects setEventHandler:delegate];
        [[effects enableSmooth:YES] setSmoothParam:nil];
        [effects enableFaceDetection:YES];
        [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
        for (int i = 0; i < kFrames; ++i) [effects processImageBuffer:buffer];
        [QuonEffects setModels:[NSArray arrayWithObject:@"/nonexistent/models"]];  // an error on its way
        [effects uninitEnv];
        [effects destroy];
        [inner drain];
    }
    EXPECT_EQ([effects textureCacheRef], nullptr);
    EXPECT_EQ(CFGetRetainCount(buffer), 1) << "no texture of it is left";
    CVPixelBufferRelease(buffer);
    EXPECT_TRUE(runMainLoopUntil([&] { return [effects retainCount] == 1; }))
        << "the map and the error on its way give their references back; " << [effects retainCount] << " left";
    EXPECT_EQ([delegate retainCount], delegateReferences);
    EXPECT_FALSE(gTrackedDeallocated);
    [effects release];
    EXPECT_TRUE(gTrackedDeallocated);
    [delegate release];
}

// One context and cache per environment; the host's context stays current; frames before the
// environment, nil frames and frames after destroy change nothing.
TEST_F(ObjectiveCHost, OneContextAndCachePerEnvironment) {
    QuonEffectsSmoothParam* smooth = [[[QuonEffectsSmoothParam alloc] init] autorelease];
    [smooth setIntensity:100];
    QuonEffectsAdvancedConfig* config = [[[QuonEffectsAdvancedConfig alloc] init] autorelease];
    [config setAdvancedConfig:[NSDictionary dictionaryWithObject:@"true" forKey:@"performance"]];
    [QuonEffects setAdvancedConfig:config];
    [QuonEffects setModels:[NSArray array]];
    QuonEffects* effects = [QuonEffects create];  // made with the configuration above
    [[effects enableSmooth:YES] setSmoothParam:smooth];

    CVPixelBufferRef buffer = lumotest::makePixelBuffer(portrait);
    [effects processImageBuffer:buffer];
    [effects processImageBuffer:nullptr];
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readPixelBuffer(buffer), portrait), 0) << "no environment yet";
    EXPECT_EQ([effects glContext], nil);

    [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
    EAGLContext* context = [effects glContext];
    CVOpenGLESTextureCacheRef cache = [effects textureCacheRef];
    ASSERT_NE(context, nil);
    ASSERT_NE(cache, nullptr);
    EXPECT_NE(context, host);
    EXPECT_EQ([context API], kEAGLRenderingAPIOpenGLES3);
    EXPECT_EQ([context sharegroup], [host sharegroup]) << "in the host's share group";
    EXPECT_EQ([EAGLContext currentContext], host);
    [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
    EXPECT_EQ([effects glContext], context) << "the second call makes nothing";
    EXPECT_EQ([effects textureCacheRef], cache);

    [effects uninitEnv];
    EXPECT_EQ([effects textureCacheRef], nullptr);
    EXPECT_EQ([effects glContext], context) << "kept until a new environment";
    [effects processImageBuffer:buffer];
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readPixelBuffer(buffer), portrait), 0) << "no environment";

    [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
    EXPECT_NE([effects glContext], context);
    EXPECT_NE([effects textureCacheRef], nullptr);
    for (int i = 0; i < kFrames; ++i) {
        lumotest::writePixelBuffer(buffer, portrait);
        [effects processImageBuffer:buffer];
    }
    EXPECT_GT(pixelsBeyond(lumotest::readPixelBuffer(buffer), portrait, 2), 1000) << "smoothed in the new environment";

    [effects destroy];
    EXPECT_EQ([effects textureCacheRef], nullptr);
    lumotest::writePixelBuffer(buffer, portrait);
    [effects processImageBuffer:buffer];
    [[effects enableSmooth:NO] setPendant:nil];
    [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
    [effects processImageBuffer:buffer];
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readPixelBuffer(buffer), portrait), 0) << "a destroyed object does nothing";
    CVPixelBufferRelease(buffer);
    drainMainLoop();
}

// Without a current context the object's own context stays current after initEnv:, and frames work.
TEST_F(ObjectiveCHost, WithoutAHostContextTheObjectsOwnStaysCurrent) {
    [EAGLContext setCurrentContext:nil];
    QuonEffectsAdvancedConfig* config = [[[QuonEffectsAdvancedConfig alloc] init] autorelease];
    [config setAdvancedConfig:[NSDictionary dictionaryWithObject:@"true" forKey:@"performance"]];
    [QuonEffects setAdvancedConfig:config];
    QuonEffects* effects = [QuonEffects create];
    [effects enableSmooth:YES];
    [effects initEnv:CGSizeMake(portrait.width, portrait.height)];
    EXPECT_EQ([EAGLContext currentContext], [effects glContext]);
    CVPixelBufferRef buffer = lumotest::makePixelBuffer(portrait);
    for (int i = 0; i < kFrames; ++i) {
        lumotest::writePixelBuffer(buffer, portrait);
        [effects processImageBuffer:buffer];
    }
    EXPECT_GT(pixelsBeyond(lumotest::readPixelBuffer(buffer), portrait, 2), 1000);
    CVPixelBufferRelease(buffer);
    [effects destroy];
    [EAGLContext setCurrentContext:nil];
}

}  // namespace
