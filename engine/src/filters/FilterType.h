// Integer codes naming each filter class.
#pragma once

namespace lumo {

using FilterType = int;

enum FilterTypeCode : int {
    FilterType_None = 0,
    FilterType_TextureConvert = 1010,
    FilterType_TextureTransform = 1011,
    FilterType_TextureFlip = 1012,
    FilterType_Pendant = 1015,
    FilterType_Segment = 2010,
    FilterType_FaceMesh = 2086,
};

}  // namespace lumo
