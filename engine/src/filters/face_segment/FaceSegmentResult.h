// The face cut-outs of the face cut-out filter, published under data key 10007: one descriptor
// per face texture (RGBA squares, the face upright on a transparent background). The filter
// publishes the same item once and redraws its textures every frame; a descriptor turns
// unavailable when the filter goes and deletes its texture.
#pragma once

#include "core/EngineError.h"
#include "core/LumoDataItem.h"

namespace lumo {

struct FaceSegmentTexture {
    int texID = 0;
    int width = 0;
    int height = 0;
    bool available = false;
};

class FaceSegmentResult : public LumoDataItem {
public:
    static constexpr int kTextureCount = 2;

    FaceSegmentResult() : LumoDataItem(OutputDataKey_FaceSegment) {}
    // A clone describes the same textures (and, as every clone, belongs to no frame).
    LumoDataItem* clone() const override { return new FaceSegmentResult(*this); }

    FaceSegmentTexture textures[kTextureCount];

private:
    FaceSegmentResult(const FaceSegmentResult& other) : LumoDataItem(other.kind) {
        for (int i = 0; i < kTextureCount; ++i) textures[i] = other.textures[i];
    }
};

}  // namespace lumo
