#import "QuonEffectsParam.h"

@implementation QuonEffectsIntensityParam
@synthesize intensity = _intensity;
@end

@implementation QuonEffectsSmoothParam
@end
@implementation QuonEffectsWhitenParam
@end
@implementation QuonEffectsRosyParam
@end
@implementation QuonEffectsSharpenParam
@end
@implementation QuonEffectsBigEyesParam
@end
@implementation QuonEffectsSmallMouthParam
@end
@implementation QuonEffectsLongChinParam
@end
@implementation QuonEffectsNoseNarrowingParam
@end
@implementation QuonEffectsEyesBrighteningParam
@end
@implementation QuonEffectsTeethWhiteningParam
@end
@implementation QuonEffectsFaceLiftingParam
@end
@implementation QuonEffectsFilterParam
@end
@implementation QuonEffectsBlurParam
@end

@implementation QuonEffectsMosaicParam
@synthesize type = _type;
@end

@implementation QuonEffectsChromaKeyParam
@synthesize similarity = _similarity;
@synthesize smoothness = _smoothness;
@synthesize opacity = _opacity;
@synthesize keyColor = _keyColor;
@synthesize borderSize = _borderSize;
@end

@implementation QuonEffectsVideoFrameParam
@synthesize width = _width;
@synthesize height = _height;
@synthesize format = _format;
@end

@implementation QuonEffectsFaceDetectionResult
@synthesize score = _score;
@synthesize rect = _rect;
@end

@implementation QuonEffectsAdvancedConfig
@synthesize advancedConfig = _advancedConfig;
- (void)dealloc {
    [_advancedConfig release];
    [super dealloc];
}
@end
