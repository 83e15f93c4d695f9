// Moves values between the Objective-C parameter classes and the C structs of quon_effects.h.
// Nothing here fails: a nil object gives a zeroed struct, a nil string the empty text.
#pragma once

#import <Foundation/Foundation.h>

#import "QuonEffectsParam.h"
#include "quon_effects.h"

@interface QuonEffectsConverter : NSObject

// "" for nil and for NSNull; otherwise the UTF-8 text of the string (or of the description of
// any other object), valid until the surrounding autorelease pool drains.
+ (const char*)UTF8String:(id)object;

// Each zeroes the struct, then copies the object's properties when there is an object.
+ (void)sQuonEffectsSmoothParam:(quon_effects_smooth_param*)out from:(QuonEffectsSmoothParam*)param;
+ (void)sQuonEffectsBigEyesParam:(quon_effects_big_eyes_param*)out from:(QuonEffectsBigEyesParam*)param;
+ (void)sQuonEffectsSmallMouthParam:(quon_effects_small_mouth_param*)out from:(QuonEffectsSmallMouthParam*)param;
+ (void)sQuonEffectsLongChinParam:(quon_effects_long_chin_param*)out from:(QuonEffectsLongChinParam*)param;
+ (void)sQuonEffectsNoseNarrowingParam:(quon_effects_nose_narrowing_param*)out
                                  from:(QuonEffectsNoseNarrowingParam*)param;
+ (void)sQuonEffectsFaceLiftingParam:(quon_effects_face_lifting_param*)out from:(QuonEffectsFaceLiftingParam*)param;
+ (void)sQuonEffectsWhitenParam:(quon_effects_whiten_param*)out from:(QuonEffectsWhitenParam*)param;
+ (void)sQuonEffectsRosyParam:(quon_effects_rosy_param*)out from:(QuonEffectsRosyParam*)param;
+ (void)sQuonEffectsSharpenParam:(quon_effects_sharpen_param*)out from:(QuonEffectsSharpenParam*)param;
+ (void)sQuonEffectsEyesBrighteningParam:(quon_effects_eyes_brightening_param*)out
                                    from:(QuonEffectsEyesBrighteningParam*)param;
+ (void)sQuonEffectsTeethWhiteningParam:(quon_effects_teeth_whitening_param*)out
                                   from:(QuonEffectsTeethWhiteningParam*)param;
+ (void)sQuonEffectsBackgroundBlurParam:(quon_effects_blur_param*)out from:(QuonEffectsBlurParam*)param;
// `type` truncated to int, then `intensity`.
+ (void)sQuonEffectsBackgroundMosaicParam:(quon_effects_mosaic_param*)out from:(QuonEffectsMosaicParam*)param;
+ (void)sQuonEffectsChromaKeyParam:(quon_effects_chroma_key_param*)out from:(QuonEffectsChromaKeyParam*)param;
+ (void)sQuonEffectsColorfulStyleParam:(quon_effects_filter_param*)out from:(QuonEffectsFilterParam*)param;

// A new (autoreleased) result with the score and the rectangle of `result`.
+ (QuonEffectsFaceDetectionResult*)oQuonEffectsFaceDetectionResult:(quon_effects_face_detection_result)result;

@end
