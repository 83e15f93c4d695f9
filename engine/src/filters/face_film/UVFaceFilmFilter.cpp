#include "filters/face_film/UVFaceFilmFilter.h"

#include <algorithm>

#include "ai/face/FaceMeshTopology.h"

namespace lumo {
namespace filter {

void UVFaceFilmFilter::initSrc() {
    int count = 0;
    const float* uvs = getFaceMeshUVs(&count);
    // Image-row UVs are texture coordinates of a frame uploaded rows top first.
    std::copy(uvs, uvs + 2 * std::min(count, kFaceMeshPointCount), &mSource->texCoords[0][0]);
    mSource->found = true;
    mSource->ready.store(true);
}

}  // namespace filter
}  // namespace lumo
