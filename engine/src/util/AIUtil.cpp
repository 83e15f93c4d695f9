#include "util/AIUtil.h"

#include <algorithm>
#include <cmath>

namespace lumo {

void chooseRenderSize(const int candidates[5][2], int level, int width, int height, int* outWidth, int* outHeight) {
    // Out-of-range levels are clamped; a frame without area gets the level's candidate as is.
    level = std::clamp(level, 0, 4);
    if (width <= 0 || height <= 0) {
        *outWidth = candidates[level][0];
        *outHeight = candidates[level][1];
        return;
    }
    int longSide = std::max(width, height);
    int shortSide = std::min(width, height);
    int chosen = level;
    for (int i = 0; i <= level; ++i) {
        if (candidates[i][0] >= longSide && candidates[i][1] >= shortSide) {
            chosen = i;
            break;
        }
    }
    int candidateWidth = candidates[chosen][0];
    int candidateHeight = candidates[chosen][1];
    int w = candidateWidth, h = candidateHeight;
    float aspect = static_cast<float>(shortSide) / static_cast<float>(longSide);
    if (static_cast<float>(candidateHeight) / static_cast<float>(candidateWidth) > aspect) {
        h = static_cast<int>(std::lround(aspect * static_cast<float>(candidateWidth)));
    } else {
        w = static_cast<int>(std::lround(static_cast<float>(candidateHeight) / aspect));
    }
    if (height > width) std::swap(w, h);
    *outWidth = w;
    *outHeight = h;
}

}  // namespace lumo
