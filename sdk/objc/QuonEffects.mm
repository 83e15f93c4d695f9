#import "QuonEffects.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#import "QuonEffectsHandleMap.h"
#include "log/SdkLog.h"

#define OC_LOG(...) SDK_LOG(quon::SdkLogLevel_Info, quon::kSdkLogTagObjC, __VA_ARGS__)

// An error on its way to the main thread.
@interface QuonEffectsErrorEvent : NSObject {
    NSInteger _code;
    NSString* _desc;
}
- (id)initWithCode:(NSInteger)code desc:(NSString*)desc;
- (NSInteger)code;
- (NSString*)desc;
@end

@implementation QuonEffectsErrorEvent
- (id)initWithCode:(NSInteger)code desc:(NSString*)desc {
    if (!(self = [super init])) return nil;
    _code = code;
    _desc = [desc copy];
    return self;
}
- (void)dealloc {
    [_desc release];
    [super dealloc];
}
- (NSInteger)code {
    return _code;
}
- (NSString*)desc {
    return _desc;
}
@end

@interface QuonEffects (Private)
- (void)createTextureCacheRef;
- (void)releaseTextureCacheRef;
- (void)deliverError:(QuonEffectsErrorEvent*)event;
// The background-buffer methods: `function` with a texture of the buffer while the call runs.
- (void)setBackgroundBuffer:(CVPixelBufferRef)pixelBuffer
                       mode:(NSUInteger)mode
                      named:(const char*)selectorName
                         to:(void (*)(quon_effects_handle, int, const quon_effects_video_frame_param*, int))function;
@end

namespace {

// Reported on the reporting thread (often the render thread): the delegate hears of it on the
// main thread.
void onError(void* handle, int code, const char* description) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    if (QuonEffects* effects = quon::retainedEffectsObject(handle)) {
        NSString* text = description ? [NSString stringWithUTF8String:description] : nil;
        QuonEffectsErrorEvent* event = [[QuonEffectsErrorEvent alloc] initWithCode:code desc:text ? text : @""];
        // Always later, from the main thread's run loop: a report made on the main thread itself
        // is queued behind the call that made it rather than delivered inside it.
        if ([NSThread isMainThread]) {
            [effects performSelector:@selector(deliverError:) withObject:event afterDelay:0];
        } else {
            [effects performSelectorOnMainThread:@selector(deliverError:) withObject:event waitUntilDone:NO];
        }
        [event release];
        [effects release];
    }
    [pool drain];
}

// Called on the render thread while it renders the frame: the delegate hears of it there and then.
void onFaces(void* handle, quon_effects_face_detection_result* results, int count) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    if (QuonEffects* effects = quon::retainedEffectsObject(handle)) {
        id<QuonEffectsEventHandler> handler = [effects effectsEventHandler];
        if ([handler respondsToSelector:@selector(effects:faceDetectionResults:)]) {
            NSMutableArray* faces = [NSMutableArray arrayWithCapacity:count > 0 ? count : 0];
            for (int i = 0; i < count; ++i)
                [faces addObject:[QuonEffectsConverter oQuonEffectsFaceDetectionResult:results[i]]];
            [handler effects:effects faceDetectionResults:faces];
        }
        [effects release];
    }
    [pool drain];
}

// The UTF-8 texts of `paths` for the C functions; null for a nil array. The texts live as long as
// the surrounding autorelease pool.
std::vector<const char*> utf8Paths(NSArray* paths) {
    std::vector<const char*> list;
    list.reserve([paths count] + 1);  // a non-null array even when empty
    for (NSUInteger i = 0; i < [paths count]; ++i)
        list.push_back([QuonEffectsConverter UTF8String:[paths objectAtIndex:i]]);
    return list;
}

}  // namespace

// A flag method: its log line and its C function.
#define QUON_FLAG_METHOD(selectorName, cFunction)                                                      \
    -(id)selectorName : (BOOL)enable {                                                                \
        OC_LOG("[" #selectorName "] self.handle = %p enable = %d", _handle, static_cast<bool>(enable)); \
        cFunction(_handle, enable);                                                                   \
        return self;                                                                                  \
    }

// A parameter method: the object converted into its C struct, its log line and its C function.
#define QUON_PARAM_METHOD(selectorName, ParamClass, converter, CStruct, cFunction)               \
    -(id)selectorName : (ParamClass*)param {                                                      \
        CStruct cParam;                                                                           \
        [QuonEffectsConverter converter:&cParam from:param];                                      \
        OC_LOG("[" #selectorName "] self.handle = %p param.intensity = %d", _handle, cParam.intensity); \
        cFunction(_handle, &cParam);                                                              \
        return self;                                                                              \
    }

// The foreground-position methods: the rectangle truncated toward zero, its log line and its C
// function.
#define QUON_RECT_METHOD(selectorName, cFunction)                                                          \
    -(id)selectorName : (CGRect)rect {                                                                    \
        quon_effects_rect sRect;                                                                          \
        sRect.x = static_cast<int>(rect.origin.x);                                                        \
        sRect.y = static_cast<int>(rect.origin.y);                                                        \
        sRect.width = static_cast<int>(rect.size.width);                                                  \
        sRect.height = static_cast<int>(rect.size.height);                                                \
        OC_LOG("[" #selectorName "] self.handle = %p sRect.x = %d  sRect.y = %d sRect.width = %d sRect.height = %d", \
               _handle, sRect.x, sRect.y, sRect.width, sRect.height);                                     \
        cFunction(_handle, &sRect);                                                                       \
        return self;                                                                                      \
    }

// The background-path methods.
#define QUON_PATH_MODE_METHOD(selectorName, cFunction)                                          \
    -(id)selectorName : (NSString*)path mode : (NSUInteger)mode {                              \
        const char* cPath = [QuonEffectsConverter UTF8String:path];                            \
        OC_LOG("[" #selectorName "] self.handle = %p imagePath = %s  mode = %d", _handle, cPath, \
               static_cast<int>(mode));                                                        \
        cFunction(_handle, cPath, static_cast<int>(mode));                                     \
        return self;                                                                           \
    }

@implementation QuonEffects

@synthesize handle = _handle;
@synthesize textureCacheRef = _textureCacheRef;
@synthesize glContext = _glContext;

+ (NSString*)getVersion {
    OC_LOG("[getVersion]");
    return [NSString stringWithUTF8String:quon_effects_get_version()];
}

+ (void)setModels:(NSArray*)paths {
    std::vector<const char*> list = utf8Paths(paths);
    OC_LOG("[setModels] paths = %p, listCount = %d", static_cast<void*>(paths), static_cast<int>(list.size()));
    quon_effects_set_models(paths ? list.data() : nullptr, static_cast<int>(list.size()));
}

+ (void)setResources:(NSArray*)paths {
    std::vector<const char*> list = utf8Paths(paths);
    OC_LOG("[setResources] paths = %p, listCount = %d", static_cast<void*>(paths), static_cast<int>(list.size()));
    quon_effects_set_resources(paths ? list.data() : nullptr, static_cast<int>(list.size()));
}

+ (void)setAdvancedConfig:(QuonEffectsAdvancedConfig*)config {
    NSDictionary* pairs = [config advancedConfig];
    NSMutableString* text = [NSMutableString string];
    NSEnumerator* keys = [pairs keyEnumerator];
    for (id key = [keys nextObject]; key; key = [keys nextObject])
        [text appendFormat:@"%@=%@;", key, [pairs objectForKey:key]];
    const char* utf8 = [text UTF8String];
    const size_t size = std::strlen(utf8) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    std::memcpy(copy, utf8, size);
    quon_effects_advanced_config cConfig;
    cConfig.advanced_config = copy;
    OC_LOG("[setAdvancedConfig] sConfig.advanced_config = %p", static_cast<const void*>(copy));
    quon_effects_set_advanced_config(&cConfig);
    std::free(copy);
}

+ (id)create {
    quon_effects_handle handle = 0;
    quon_effects_create(&handle);
    OC_LOG("[create] handle = %p", handle);
    QuonEffects* effects = [[self alloc] init];
    [effects setHandle:handle];
    // Without a handle there is no instance: the object's calls reach nothing.
    if (handle) quon::storeEffectsObject(handle, effects);
    return [effects autorelease];
}

- (id)init {
    if (!(self = [super init])) return nil;
    _textureParam.width = 0;
    _textureParam.height = 0;
    _textureParam.format = 2;
    return self;
}

- (void)dealloc {
    [self releaseTextureCacheRef];
    [_glContext release];
    [super dealloc];
}

- (quon_effects_video_frame_param*)textureParam {
    return &_textureParam;
}

- (id<QuonEffectsEventHandler>)effectsEventHandler {
    id<QuonEffectsEventHandler> handler = nil;
    @synchronized(self) {
        handler = _effectsEventHandler;
    }
    return handler;
}

- (void)setEffectsEventHandler:(id<QuonEffectsEventHandler>)handler {
    @synchronized(self) {
        _effectsEventHandler = handler;
    }
}

- (void)destroy {
    OC_LOG("[destroy] handle = %p", _handle);
    // The map's reference may be the last one.
    [self retain];
    quon_effects_handle handle = _handle;
    void* value = handle;
    quon_effects_destroy(&handle);
    [self setEffectsEventHandler:nil];
    quon::removeEffectsObject(value);
    [self releaseTextureCacheRef];
    [self release];
}

- (void)initEnv:(CGSize)size {
    OC_LOG("[initEnv] handle = %p", _handle);
    if (quon_effects_is_env_inited(_handle)) return;
    EAGLContext* previous = [[EAGLContext currentContext] retain];
    // Sharing with the host's context lets the engine see the host's textures, and makes the
    // texture names the pixel-buffer helper binds on the host's context name our textures there.
    EAGLContext* context =
        previous ? [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES3 sharegroup:[previous sharegroup]] : nil;
    if (!context) context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES3];
    [self setGlContext:context];
    [context release];
    [EAGLContext setCurrentContext:_glContext];
    [self createTextureCacheRef];
    quon_effects_init_env(_handle, static_cast<int>(size.width), static_cast<int>(size.height));
    if (previous) [EAGLContext setCurrentContext:previous];
    [previous release];
}

- (void)uninitEnv {
    OC_LOG("[uninitEnv] handle = %p", _handle);
    [self releaseTextureCacheRef];
    quon_effects_uninit_env(_handle);
}

- (id)setEventHandler:(id<QuonEffectsEventHandler>)handler {
    [self setEffectsEventHandler:handler];
    quon_register_error_callback(_handle, onError);
    quon_register_face_detection_callback(_handle, onFaces);
    return self;
}

- (void)processImageBuffer:(CVPixelBufferRef)pixelBuffer {
    if (!pixelBuffer || !_textureCacheRef) return;
    CVOpenGLESTextureRef texture = nullptr;
    [QuonEffectsPixelBufferHelper createTexture:&texture fromPixelBuffer:pixelBuffer cache:_textureCacheRef];
    if (!texture) return;
    _textureParam.width = static_cast<int>(CVPixelBufferGetWidth(pixelBuffer));
    _textureParam.height = static_cast<int>(CVPixelBufferGetHeight(pixelBuffer));
    // The result is rendered into the same texture, which gives it back to the buffer on release.
    quon_effects_process_texture(_handle, static_cast<int>(CVOpenGLESTextureGetName(texture)), _textureParam);
    CFRelease(texture);
}

- (id)setFilter:(NSString*)path {
    const char* cPath = [QuonEffectsConverter UTF8String:path];
    OC_LOG("[setFilter] self.handle = %p path = %s", _handle, cPath);
    quon_effects_set_filter(_handle, cPath);
    return self;
}

- (id)setPendant:(NSString*)path {
    const char* cPath = [QuonEffectsConverter UTF8String:path];
    OC_LOG("[setPendant] handle = %p path = %s", _handle, cPath);
    quon_effects_set_pendant(_handle, cPath);
    return self;
}

QUON_FLAG_METHOD(enableFaceDetection, quon_effects_enable_face_detection)
QUON_FLAG_METHOD(enableFaceLifting, quon_effects_enable_face_lifting)
QUON_PARAM_METHOD(setFaceLiftingParam, QuonEffectsFaceLiftingParam, sQuonEffectsFaceLiftingParam,
                  quon_effects_face_lifting_param, quon_effects_set_face_lifting_param)
QUON_FLAG_METHOD(enableSmooth, quon_effects_enable_smooth)
QUON_PARAM_METHOD(setSmoothParam, QuonEffectsSmoothParam, sQuonEffectsSmoothParam, quon_effects_smooth_param,
                  quon_effects_set_smooth_param)
QUON_FLAG_METHOD(enableWhiten, quon_effects_enable_whiten)
QUON_PARAM_METHOD(setWhitenParam, QuonEffectsWhitenParam, sQuonEffectsWhitenParam, quon_effects_whiten_param,
                  quon_effects_set_whiten_param)
QUON_FLAG_METHOD(enableRosy, quon_effects_enable_rosy)
QUON_PARAM_METHOD(setRosyParam, QuonEffectsRosyParam, sQuonEffectsRosyParam, quon_effects_rosy_param,
                  quon_effects_set_rosy_param)
QUON_PARAM_METHOD(setFilterParam, QuonEffectsFilterParam, sQuonEffectsColorfulStyleParam, quon_effects_filter_param,
                  quon_effects_set_filter_param)
QUON_FLAG_METHOD(enableSharpen, quon_effects_enable_sharpen)
QUON_PARAM_METHOD(setSharpenParam, QuonEffectsSharpenParam, sQuonEffectsSharpenParam, quon_effects_sharpen_param,
                  quon_effects_set_sharpen_param)
QUON_FLAG_METHOD(enableEyesBrightening, quon_effects_enable_eyes_brightening)
QUON_PARAM_METHOD(setEyesBrighteningParam, QuonEffectsEyesBrighteningParam, sQuonEffectsEyesBrighteningParam,
                  quon_effects_eyes_brightening_param, quon_effects_set_eyes_brightening_param)
QUON_FLAG_METHOD(enableTeethWhitening, quon_effects_enable_teeth_whitening)
QUON_PARAM_METHOD(setTeethWhiteningParam, QuonEffectsTeethWhiteningParam, sQuonEffectsTeethWhiteningParam,
                  quon_effects_teeth_whitening_param, quon_effects_set_teeth_whitening_param)
QUON_FLAG_METHOD(enableBigEyes, quon_effects_enable_big_eyes)
QUON_PARAM_METHOD(setBigEyesParam, QuonEffectsBigEyesParam, sQuonEffectsBigEyesParam, quon_effects_big_eyes_param,
                  quon_effects_set_big_eyes_param)
QUON_FLAG_METHOD(enableSmallMouth, quon_effects_enable_small_mouth)
QUON_PARAM_METHOD(setSmallMouthParam, QuonEffectsSmallMouthParam, sQuonEffectsSmallMouthParam,
                  quon_effects_small_mouth_param, quon_effects_set_small_mouth_param)
QUON_FLAG_METHOD(enableLongChin, quon_effects_enable_long_chin)
QUON_PARAM_METHOD(setLongChinParam, QuonEffectsLongChinParam, sQuonEffectsLongChinParam,
                  quon_effects_long_chin_param, quon_effects_set_long_chin_param)
QUON_FLAG_METHOD(enableNoseNarrowing, quon_effects_enable_nose_narrowing)
QUON_PARAM_METHOD(setNoseNarrowingParam, QuonEffectsNoseNarrowingParam, sQuonEffectsNoseNarrowingParam,
                  quon_effects_nose_narrowing_param, quon_effects_set_nose_narrowing_param)
QUON_FLAG_METHOD(enablePortraitSegmentation, quon_effects_enable_portrait_segmentation)
QUON_FLAG_METHOD(enablePortraitSegmentationBackground, quon_effects_enable_portrait_segmentation_background)
QUON_FLAG_METHOD(enablePortraitSegmentationBackgroundBlur, quon_effects_enable_portrait_segmentation_background_blur)
QUON_PARAM_METHOD(setPortraitSegmentationBackgroundBlurParam, QuonEffectsBlurParam, sQuonEffectsBackgroundBlurParam,
                  quon_effects_blur_param, quon_effects_set_portrait_segmentation_background_blur_param)
QUON_FLAG_METHOD(enablePortraitSegmentationBackgroundMosaic,
                 quon_effects_enable_portrait_segmentation_background_mosaic)
QUON_PARAM_METHOD(setPortraitSegmentationBackgroundMosaicParam, QuonEffectsMosaicParam,
                  sQuonEffectsBackgroundMosaicParam, quon_effects_mosaic_param,
                  quon_effects_set_portrait_segmentation_background_mosaic_param)
QUON_PATH_MODE_METHOD(setPortraitSegmentationBackgroundPath, quon_effects_set_portrait_segmentation_background_path)
QUON_RECT_METHOD(setPortraitSegmentationForegroundPosition, quon_effects_set_portrait_segmentation_foreground_position)

- (id)setPortraitSegmentationBackgroundBuffer:(CVPixelBufferRef)pixelBuffer mode:(NSUInteger)mode {
    [self setBackgroundBuffer:pixelBuffer
                         mode:mode
                        named:nullptr
                           to:quon_effects_set_portrait_segmentation_background_texture];
    return self;
}

QUON_FLAG_METHOD(enableChromaKey, quon_effects_enable_chroma_key)
QUON_FLAG_METHOD(enableChromaKeyBackground, quon_effects_enable_chroma_key_background)
QUON_FLAG_METHOD(enableChromaKeyBackgroundBlur, quon_effects_enable_chroma_key_background_blur)
QUON_PARAM_METHOD(setChromaKeyBackgroundBlurParam, QuonEffectsBlurParam, sQuonEffectsBackgroundBlurParam,
                  quon_effects_blur_param, quon_effects_set_chroma_key_background_blur_param)
QUON_FLAG_METHOD(enableChromaKeyBackgroundMosaic, quon_effects_enable_chroma_key_background_mosaic)
QUON_PATH_MODE_METHOD(setChromaKeyBackgroundPath, quon_effects_set_chroma_key_background_path)
QUON_RECT_METHOD(setChromaKeyForegroundPosition, quon_effects_set_chroma_key_foreground_position)

- (id)setChromaKeyParam:(QuonEffectsChromaKeyParam*)param {
    quon_effects_chroma_key_param cParam;
    [QuonEffectsConverter sQuonEffectsChromaKeyParam:&cParam from:param];
    OC_LOG("[setChromaKeyParam] self.handle = %p param.similarity = %d param.smoothness = %d  param.opacity = %d "
           "param.key_color = %d param.border_size = %d",
           _handle, cParam.similarity, cParam.smoothness, cParam.opacity, cParam.key_color, cParam.border_size);
    quon_effects_set_chroma_key_param(_handle, &cParam);
    return self;
}

// Writes no log line.
- (id)setChromaKeyBackgroundMosaicParam:(QuonEffectsMosaicParam*)param {
    quon_effects_mosaic_param cParam;
    [QuonEffectsConverter sQuonEffectsBackgroundMosaicParam:&cParam from:param];
    quon_effects_set_chroma_key_background_mosaic_param(_handle, &cParam);
    return self;
}

- (id)setChromaKeyBackgroundBuffer:(CVPixelBufferRef)pixelBuffer mode:(NSUInteger)mode {
    [self setBackgroundBuffer:pixelBuffer
                         mode:mode
                        named:"setChromaKeyBackgroundBuffer"
                           to:quon_effects_set_chroma_key_background_texture];
    return self;
}

@end

@implementation QuonEffects (Private)

- (void)setBackgroundBuffer:(CVPixelBufferRef)pixelBuffer
                       mode:(NSUInteger)mode
                      named:(const char*)selectorName
                         to:(void (*)(quon_effects_handle, int, const quon_effects_video_frame_param*, int))function {
    if (!pixelBuffer || !_textureCacheRef) return;
    CVOpenGLESTextureRef texture = nullptr;
    [QuonEffectsPixelBufferHelper createTexture:&texture fromPixelBuffer:pixelBuffer cache:_textureCacheRef];
    if (!texture) return;
    quon_effects_video_frame_param param;
    param.width = static_cast<int>(CVPixelBufferGetWidth(pixelBuffer));
    param.height = static_cast<int>(CVPixelBufferGetHeight(pixelBuffer));
    param.format = 2;
    const int name = static_cast<int>(CVOpenGLESTextureGetName(texture));
    if (selectorName) {
        OC_LOG((std::string("[") + selectorName +
                "] self.handle = %p textureID = %d param.width = %d param.height = %d param.format = %d mode = %d")
                   .c_str(),
               _handle, name, param.width, param.height, param.format, static_cast<int>(mode));
    }
    // The background filter copies what it needs while the call runs.
    function(_handle, name, &param, static_cast<int>(mode));
    CFRelease(texture);
}

- (void)createTextureCacheRef {
    [self releaseTextureCacheRef];
    if (_glContext)
        CVOpenGLESTextureCacheCreate(kCFAllocatorDefault, nullptr, [_glContext eaglContext], nullptr, &_textureCacheRef);
}

- (void)releaseTextureCacheRef {
    if (!_textureCacheRef) return;
    CVOpenGLESTextureCacheFlush(_textureCacheRef, 0);
    CFRelease(_textureCacheRef);
    _textureCacheRef = nullptr;
}

- (void)deliverError:(QuonEffectsErrorEvent*)event {
    id<QuonEffectsEventHandler> handler = [self effectsEventHandler];
    if ([handler respondsToSelector:@selector(effects:errorCode:desc:)])
        [handler effects:self errorCode:[event code] desc:[event desc]];
}

@end
