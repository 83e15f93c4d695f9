// Chroma key, type 4011: the person is what is not the key colour, put before a new, blurred or
// pixelated background like portrait segmentation's.
#pragma once

#include "EffectsBackgroundFeature.h"

class EffectsChromaKey : public EffectsBackgroundFeature {
public:
    explicit EffectsChromaKey(std::weak_ptr<lumo::ILumoEngine> engine);

    // Similarity and smoothness 0..100, opacity 0..100, the key colour as 0xBBGGRR, the border
    // size 0..100 (in tenths of texels).
    void setChromaKeyParam(const quon_effects_chroma_key_param* param) { setKeyParam(param); }
};
