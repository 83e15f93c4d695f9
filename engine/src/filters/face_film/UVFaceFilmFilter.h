// A face film whose frames are drawn in the face mesh's canonical texture layout (the UV layout
// of the 468-point mesh), so no reference face is analysed: the layout is ready at once.
// Reads:     face landmarks (data key 10001), as FaceFilmFilter.
// Publishes: nothing.
// Order 1000; declares no dependency; several may run at once.
#pragma once

#include "filters/face_film/FaceFilmFilter.h"

namespace lumo {
namespace filter {

class UVFaceFilmFilter : public FaceFilmFilter {
public:
    using FaceFilmFilter::FaceFilmFilter;

protected:
    void initSrc() override;
};

}  // namespace filter
}  // namespace lumo
