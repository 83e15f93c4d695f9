/*
 * Stateless switch tables in which each function gives unlisted input its own fallback.
 */
#include "SdkMappings.h"

namespace quon {

// Several engine codes share one SDK code (1, 2, 4 and 5 all give 5000109), so the result cannot
// be mapped back.
int toSdkErrorCode(int engineCode) {
    switch (engineCode) {
        case 0: return 0;
        case 1: case 2: case 4: case 5: return 5000109;
        case 3: return 5000006;
        case 9: case 12: return 5000101;
        case 10: case 11: case 13: case 14: return 5000102;
        case 15: return 5000100;
        case 16: return 5000103;
        case 17: return 5000203;
        case 18: case 19: return 5000302;
        case 20: return 5000701;
        case 21: return 5000106;
        case 22: return 5000107;
        case 23: return 5000104;
        case 24: return 5000105;
        default: return engineCode;  // 6, 7, 8, negative and above 24
    }
}

// Not a plain shift: 1 and 2 become 1 and 0, while 3 to 6 drop by one.
int toEngineColorFormat(int sdkFormat) {
    switch (sdkFormat) {
        case 1: return 1;  // BGRA
        case 2: return 0;  // RGBA
        case 3: return 2;  // I420
        case 4: return 3;  // YV12
        case 5: return 4;  // NV21
        case 6: return 5;  // NV12
        default: return 0;
    }
}

int toBackgroundClipType(int mode) {
    // The cast turns a negative mode into a large value, which takes the default.
    switch (static_cast<unsigned>(mode)) {
        case 0: return 2;  // centre zoom
        case 1: return 1;  // centre fill
        case 2: return 0;  // stretch
        default: return 1;
    }
}

}  // namespace quon
