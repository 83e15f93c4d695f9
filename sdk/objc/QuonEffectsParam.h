// Parameter and result classes of the Objective-C interface: small value objects that the
// converter (QuonEffectsConverter.h) turns into the C structs of quon_effects.h.
#pragma once

#import <Foundation/Foundation.h>

#include "coregraphics/CoreGraphics.h"

// An effect's intensity, nominally 0..100.
@interface QuonEffectsIntensityParam : NSObject {
    int _intensity;
}
@property(nonatomic, assign) int intensity;
@end

@interface QuonEffectsSmoothParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsWhitenParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsRosyParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsSharpenParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsBigEyesParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsSmallMouthParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsLongChinParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsNoseNarrowingParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsEyesBrighteningParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsTeethWhiteningParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsFaceLiftingParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsFilterParam : QuonEffectsIntensityParam
@end
@interface QuonEffectsBlurParam : QuonEffectsIntensityParam
@end

@interface QuonEffectsMosaicParam : QuonEffectsIntensityParam {
    NSUInteger _type;
}
// 1 triangle, 2 hexagon, anything else square.
@property(nonatomic, assign) NSUInteger type;
@end

@interface QuonEffectsChromaKeyParam : NSObject {
    float _similarity;
    float _smoothness;
    int _opacity;
    int _keyColor;
    int _borderSize;
}
@property(nonatomic, assign) float similarity;
@property(nonatomic, assign) float smoothness;
@property(nonatomic, assign) int opacity;
@property(nonatomic, assign) int keyColor;
@property(nonatomic, assign) int borderSize;
@end

// Mirrors quon_effects_video_frame_param; format is the SDK colour format (1 BGRA, 2 RGBA, ...).
@interface QuonEffectsVideoFrameParam : NSObject {
    int _width;
    int _height;
    NSUInteger _format;
}
@property(nonatomic, assign) int width;
@property(nonatomic, assign) int height;
@property(nonatomic, assign) NSUInteger format;
@end

// One face of a frame: its score and its box in render-size pixels, y counted from the top.
@interface QuonEffectsFaceDetectionResult : NSObject {
    float _score;
    CGRect _rect;
}
@property(nonatomic, assign) float score;
@property(nonatomic, assign) CGRect rect;
@end

// Keys and values whose descriptions form the "key=value;" pairs of the advanced configuration,
// for example @{@"resolution": @"720p"}.
@interface QuonEffectsAdvancedConfig : NSObject {
    NSDictionary* _advancedConfig;
}
@property(nonatomic, copy) NSDictionary* advancedConfig;
@end
