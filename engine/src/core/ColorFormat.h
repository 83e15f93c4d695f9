// The engine's pixel layouts. Textures carry only RGBA or BGRA; the YUV 4:2:0 layouts exist only
// in memory, in lumo::YUVImageBuffer.
#pragma once

#include <cstdint>

namespace lumo {

enum ColorFormat : int {
    ColorFormat_RGBA = 0,  // one plane, 4 bytes per pixel: R, G, B, A
    ColorFormat_BGRA = 1,  // one plane, 4 bytes per pixel: B, G, R, A
    ColorFormat_I420 = 2,  // Y plane, U plane, V plane; chroma at half width and half height
    ColorFormat_YV12 = 3,  // Y plane, V plane, U plane
    ColorFormat_NV21 = 4,  // Y plane, one plane of interleaved V, U pairs
    ColorFormat_NV12 = 5,  // Y plane, one plane of interleaved U, V pairs
};

inline bool isFourByteFormat(int format) { return format == ColorFormat_RGBA || format == ColorFormat_BGRA; }
inline bool isYUVFormat(int format) { return format >= ColorFormat_I420 && format <= ColorFormat_NV12; }

// Byte counts of the planes of a tightly packed 4:2:0 frame, in the order of the format. Chroma
// is one sample per whole 2 x 2 block (width / 2 by height / 2, truncated), so an odd last
// column or row has none. Returns the number of planes (3 planar, 2 interleaved), or 0 for a
// format that is not YUV.
inline int yuvPlaneSizes(int format, int width, int height, int64_t sizes[3]) {
    if (!isYUVFormat(format)) return 0;
    int64_t chroma = static_cast<int64_t>(width / 2) * (height / 2);
    sizes[0] = static_cast<int64_t>(width) * height;
    if (format == ColorFormat_NV21 || format == ColorFormat_NV12) {
        sizes[1] = chroma * 2;
        sizes[2] = 0;
        return 2;
    }
    sizes[1] = chroma;
    sizes[2] = chroma;
    return 3;
}

}  // namespace lumo
