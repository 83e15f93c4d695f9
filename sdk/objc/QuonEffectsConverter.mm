#import "QuonEffectsConverter.h"

#include <cstring>

namespace {

// The intensity structs all hold one int.
template <typename Struct>
void copyIntensity(Struct* out, QuonEffectsIntensityParam* param) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (param) out->intensity = [param intensity];
}

}  // namespace

@implementation QuonEffectsConverter

+ (const char*)UTF8String:(id)object {
    if (!object || [object isKindOfClass:[NSNull class]]) return "";
    NSString* text = [object isKindOfClass:[NSString class]] ? object : [object description];
    const char* utf8 = [text UTF8String];
    return utf8 ? utf8 : "";
}

+ (void)sQuonEffectsSmoothParam:(quon_effects_smooth_param*)out from:(QuonEffectsSmoothParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsBigEyesParam:(quon_effects_big_eyes_param*)out from:(QuonEffectsBigEyesParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsSmallMouthParam:(quon_effects_small_mouth_param*)out from:(QuonEffectsSmallMouthParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsLongChinParam:(quon_effects_long_chin_param*)out from:(QuonEffectsLongChinParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsNoseNarrowingParam:(quon_effects_nose_narrowing_param*)out
                                  from:(QuonEffectsNoseNarrowingParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsFaceLiftingParam:(quon_effects_face_lifting_param*)out from:(QuonEffectsFaceLiftingParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsWhitenParam:(quon_effects_whiten_param*)out from:(QuonEffectsWhitenParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsRosyParam:(quon_effects_rosy_param*)out from:(QuonEffectsRosyParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsSharpenParam:(quon_effects_sharpen_param*)out from:(QuonEffectsSharpenParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsEyesBrighteningParam:(quon_effects_eyes_brightening_param*)out
                                    from:(QuonEffectsEyesBrighteningParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsTeethWhiteningParam:(quon_effects_teeth_whitening_param*)out
                                   from:(QuonEffectsTeethWhiteningParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsBackgroundBlurParam:(quon_effects_blur_param*)out from:(QuonEffectsBlurParam*)param {
    copyIntensity(out, param);
}

+ (void)sQuonEffectsBackgroundMosaicParam:(quon_effects_mosaic_param*)out from:(QuonEffectsMosaicParam*)param {
    copyIntensity(out, param);
    if (out && param) out->type = static_cast<int>([param type]);
}

+ (void)sQuonEffectsChromaKeyParam:(quon_effects_chroma_key_param*)out from:(QuonEffectsChromaKeyParam*)param {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!param) return;
    out->similarity = [param similarity];
    out->smoothness = [param smoothness];
    out->opacity = [param opacity];
    out->key_color = [param keyColor];
    out->border_size = [param borderSize];
}

+ (void)sQuonEffectsColorfulStyleParam:(quon_effects_filter_param*)out from:(QuonEffectsFilterParam*)param {
    copyIntensity(out, param);
}

+ (QuonEffectsFaceDetectionResult*)oQuonEffectsFaceDetectionResult:(quon_effects_face_detection_result)result {
    QuonEffectsFaceDetectionResult* face = [[[QuonEffectsFaceDetectionResult alloc] init] autorelease];
    [face setScore:result.score];
    [face setRect:CGRectMake(result.rect.x, result.rect.y, result.rect.width, result.rect.height)];
    return face;
}

@end
