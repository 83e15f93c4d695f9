// Integer codes naming each filter class. Codes come from configuration files and the SDK layer
// as plain integers, so a type is an int and these are its named values.
#pragma once

namespace lumo {

using FilterType = int;

enum FilterTypeCode : int {
    FilterType_None = 0,
    FilterType_TextureConvert = 1010,
    FilterType_TextureTransform = 1011,
    FilterType_TextureFlip = 1012,
    FilterType_Segment = 2010,
    FilterType_FaceMesh = 2086,
    FilterType_FaceLifting = 3000,
    FilterType_FaceWhitening = 3001,
    FilterType_BeautyFace = 3002,
    FilterType_BigEye = 3003,
    FilterType_Sharpen = 3004,
    FilterType_Rosy = 3005,
    FilterType_SkinDetect = 3008,
    FilterType_FaceLiftingVSH = 3011,
    FilterType_FaceLiftingLine = 3012,
    FilterType_ColorCollectSkinDetect = 3020,
    FilterType_TeethWhitening = 3030,
    FilterType_BrightEye = 3040,
    FilterType_FacialMicroAdjust = 3050,
    FilterType_SmallMouth = 3051,
    FilterType_LongChin = 3052,
    FilterType_ThinNose = 3053,
    FilterType_BeautifulMakeup = 3100,
    FilterType_SegmentComposite = 4001,
    FilterType_ChromaKey = 4011,
    FilterType_Background = 4013,
    FilterType_BackgroundMosaic = 4014,
    FilterType_BackgroundBlur = 4015,
    FilterType_Lookup = 4100,
    FilterType_Landmark = 10001,
    FilterType_Cocos = 10011,
    FilterType_MogicLight = 10021,
    FilterType_UVFaceFilm = 10100,
    FilterType_FaceFilm = 10101,
    FilterType_Foreground = 10110,
    FilterType_Colour = 10111,
    FilterType_FaceSegment = 10112,
};

}  // namespace lumo
