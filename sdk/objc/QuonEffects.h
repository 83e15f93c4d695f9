// The Objective-C interface of the effects library: class methods for the library-wide settings
// and for making an effects object, instance methods for the GL environment, frames and effects,
// and the delegate through which errors and faces come back. Each method hands its arguments to
// the matching C function of quon_effects.h with the object's handle.
//
// Call order: setModels:, setResources:, setAdvancedConfig: (they reach objects made after them),
// create, setEventHandler: and effects at any time, initEnv: with the frame size, then
// processImageBuffer: per frame, uninitEnv, destroy.
#pragma once

#import <Foundation/Foundation.h>

#include "QuonEffectsConverter.h"
#include "QuonEffectsParam.h"
#include "QuonEffectsPixelBufferHelper.h"
#include "coregraphics/CoreGraphics.h"
#include "corevideo/CoreVideo.h"
#include "eagl/EAGL.h"
#include "quon_effects.h"

@class QuonEffects;

@protocol QuonEffectsEventHandler <NSObject>
@optional
// An SDK error (seven-digit code; the description may be empty), delivered on the main thread
// by its run loop, after the call that caused it may have returned.
- (void)effects:(QuonEffects*)effects errorCode:(NSInteger)code desc:(NSString*)desc;
// The faces of one frame (QuonEffectsFaceDetectionResult objects, possibly none), delivered on the
// library's render thread while it renders the frame: return quickly, and wait for nothing that
// needs the render thread.
- (void)effects:(QuonEffects*)effects faceDetectionResults:(NSArray*)results;
// Portrait segmentation and chroma key, each with a background: an image (path), a 32-bit BGRA
// pixel buffer (copied during the call; needs initEnv:), a blur or a mosaic; modes 0 fit inside,
// 1 fill, 2 stretch. The foreground position places the person, in frame pixels (each value
// truncated toward zero).
- (id)enablePortraitSegmentation:(BOOL)enable;
- (id)enablePortraitSegmentationBackground:(BOOL)enable;
- (id)enablePortraitSegmentationBackgroundBlur:(BOOL)enable;
- (id)setPortraitSegmentationBackgroundBlurParam:(QuonEffectsBlurParam*)param;
- (id)enablePortraitSegmentationBackgroundMosaic:(BOOL)enable;
- (id)setPortraitSegmentationBackgroundMosaicParam:(QuonEffectsMosaicParam*)param;
- (id)setPortraitSegmentationBackgroundPath:(NSString*)path mode:(NSUInteger)mode;
- (id)setPortraitSegmentationBackgroundBuffer:(CVPixelBufferRef)pixelBuffer mode:(NSUInteger)mode;
- (id)setPortraitSegmentationForegroundPosition:(CGRect)rect;
- (id)enableChromaKey:(BOOL)enable;
- (id)setChromaKeyParam:(QuonEffectsChromaKeyParam*)param;
- (id)enableChromaKeyBackground:(BOOL)enable;
- (id)enableChromaKeyBackgroundBlur:(BOOL)enable;
- (id)setChromaKeyBackgroundBlurParam:(QuonEffectsBlurParam*)param;
- (id)enableChromaKeyBackgroundMosaic:(BOOL)enable;
- (id)setChromaKeyBackgroundMosaicParam:(QuonEffectsMosaicParam*)param;
- (id)setChromaKeyBackgroundPath:(NSString*)path mode:(NSUInteger)mode;
- (id)setChromaKeyBackgroundBuffer:(CVPixelBufferRef)pixelBuffer mode:(NSUInteger)mode;
- (id)setChromaKeyForegroundPosition:(CGRect)rect;

@end

@interface QuonEffects : NSObject {
    void* _handle;
    id<QuonEffectsEventHandler> _effectsEventHandler;
    quon_effects_video_frame_param _textureParam;
    CVOpenGLESTextureCacheRef _textureCacheRef;
    EAGLContext* _glContext;
}

// The C handle of this object; it keeps its value after destroy.
@property(nonatomic, assign) void* handle;
// The delegate, kept without retaining it (the runtime has no zeroing weak references): clear it,
// or destroy the object, before the delegate goes away. destroy clears it.
@property(assign) id<QuonEffectsEventHandler> effectsEventHandler;
// Width, height and format handed with every processed frame: {0, 0, 2} (RGBA, which is what a
// texture of a BGRA pixel buffer holds) until the first frame sets the size.
@property(nonatomic, readonly) quon_effects_video_frame_param* textureParam;
// Made by initEnv:, released by uninitEnv and destroy.
@property(nonatomic, assign) CVOpenGLESTextureCacheRef textureCacheRef;
// The OpenGL ES 3 context made by initEnv:, in the share group of the context that was current
// then (when it can share), so the host's textures are the engine's too.
@property(nonatomic, retain) EAGLContext* glContext;

+ (NSString*)getVersion;
// Model directories (NSString paths).
+ (void)setModels:(NSArray*)paths;
// Resource directories (NSString paths).
+ (void)setResources:(NSArray*)paths;
+ (void)setAdvancedConfig:(QuonEffectsAdvancedConfig*)config;
// A new effects object (autoreleased); the process keeps it registered under its handle until
// destroy.
+ (id)create;

- (void)destroy;
// Makes the GL context and the texture cache and initialises the environment for frames of
// `size`; the calling thread's current context is current again afterwards. Once per environment.
- (void)initEnv:(CGSize)size;
- (void)uninitEnv;
- (id)setEventHandler:(id<QuonEffectsEventHandler>)handler;
// Renders the enabled effects into the 32-bit BGRA buffer's pixels. Nothing before initEnv:.
- (void)processImageBuffer:(CVPixelBufferRef)pixelBuffer;
// A sticker directory; nil or "" takes the sticker off.
- (id)setPendant:(NSString*)path;

// Effects. Each returns the object itself; a nil parameter object counts as intensity 0.
- (id)enableFaceDetection:(BOOL)enable;
- (id)enableFaceLifting:(BOOL)enable;
- (id)setFaceLiftingParam:(QuonEffectsFaceLiftingParam*)param;
- (id)enableSmooth:(BOOL)enable;
- (id)setSmoothParam:(QuonEffectsSmoothParam*)param;
- (id)enableWhiten:(BOOL)enable;
- (id)setWhitenParam:(QuonEffectsWhitenParam*)param;
- (id)enableRosy:(BOOL)enable;
- (id)setRosyParam:(QuonEffectsRosyParam*)param;
// A colour filter from a lookup table (an image or a directory with "config.json"); nil, "" or
// " " switches it off.
- (id)setFilter:(NSString*)path;
- (id)setFilterParam:(QuonEffectsFilterParam*)param;
- (id)enableSharpen:(BOOL)enable;
- (id)setSharpenParam:(QuonEffectsSharpenParam*)param;
- (id)enableEyesBrightening:(BOOL)enable;
- (id)setEyesBrighteningParam:(QuonEffectsEyesBrighteningParam*)param;
- (id)enableTeethWhitening:(BOOL)enable;
- (id)setTeethWhiteningParam:(QuonEffectsTeethWhiteningParam*)param;
- (id)enableBigEyes:(BOOL)enable;
- (id)setBigEyesParam:(QuonEffectsBigEyesParam*)param;
- (id)enableSmallMouth:(BOOL)enable;
- (id)setSmallMouthParam:(QuonEffectsSmallMouthParam*)param;
- (id)enableLongChin:(BOOL)enable;
- (id)setLongChinParam:(QuonEffectsLongChinParam*)param;
- (id)enableNoseNarrowing:(BOOL)enable;
- (id)setNoseNarrowingParam:(QuonEffectsNoseNarrowingParam*)param;

// Portrait segmentation and chroma key, each with a background: an image (path), a 32-bit BGRA
// pixel buffer (copied during the call; needs initEnv:), a blur or a mosaic; modes 0 fit inside,
// 1 fill, 2 stretch. The foreground position places the person, in frame pixels (each value
// truncated toward zero).
- (id)enablePortraitSegmentation:(BOOL)enable;
- (id)enablePortraitSegmentationBackground:(BOOL)enable;
- (id)enablePortraitSegmentationBackgroundBlur:(BOOL)enable;
- (id)setPortraitSegmentationBackgroundBlurParam:(QuonEffectsBlurParam*)param;
- (id)enablePortraitSegmentationBackgroundMosaic:(BOOL)enable;
- (id)setPortraitSegmentationBackgroundMosaicParam:(QuonEffectsMosaicParam*)param;
- (id)setPortraitSegmentationBackgroundPath:(NSString*)path mode:(NSUInteger)mode;
- (id)setPortraitSegmentationBackgroundBuffer:(CVPixelBufferRef)pixelBuffer mode:(NSUInteger)mode;
- (id)setPortraitSegmentationForegroundPosition:(CGRect)rect;
- (id)enableChromaKey:(BOOL)enable;
- (id)setChromaKeyParam:(QuonEffectsChromaKeyParam*)param;
- (id)enableChromaKeyBackground:(BOOL)enable;
- (id)enableChromaKeyBackgroundBlur:(BOOL)enable;
- (id)setChromaKeyBackgroundBlurParam:(QuonEffectsBlurParam*)param;
- (id)enableChromaKeyBackgroundMosaic:(BOOL)enable;
- (id)setChromaKeyBackgroundMosaicParam:(QuonEffectsMosaicParam*)param;
- (id)setChromaKeyBackgroundPath:(NSString*)path mode:(NSUInteger)mode;
- (id)setChromaKeyBackgroundBuffer:(CVPixelBufferRef)pixelBuffer mode:(NSUInteger)mode;
- (id)setChromaKeyForegroundPosition:(CGRect)rect;

@end
