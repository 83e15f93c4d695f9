// The face-shape effects: each switches and tunes one part of the face-shape warp through its
// face-part filter, which brings the one warp filter (3050) and the face mesh filter into the
// chain with it; however many are on, the frame is warped once. Intensities are not clamped:
// beyond 0..100 the warp goes further (or, below 0, the other way).
#pragma once

#include "EffectsSingleFilter.h"

// Face slimming, type 3000.
class EffectsFaceLifting : public EffectsSingleFilter {
public:
    explicit EffectsFaceLifting(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_FaceLifting, nullptr, nullptr}) {}
};

// Big eyes, type 3003.
class EffectsBigEyes : public EffectsSingleFilter {
public:
    explicit EffectsBigEyes(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine),
                              {lumo::FilterType_BigEye, "[DEBUG] create lumo big eyes filter: %d", nullptr}) {}
};

// Small mouth, type 3051.
class EffectsSmallMouth : public EffectsSingleFilter {
public:
    explicit EffectsSmallMouth(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_SmallMouth, nullptr, nullptr}) {}
};

// Long chin, type 3052.
class EffectsLongChin : public EffectsSingleFilter {
public:
    explicit EffectsLongChin(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_LongChin, nullptr, nullptr}) {}
};

// Nose narrowing, type 3053.
class EffectsNoseNarrowing : public EffectsSingleFilter {
public:
    explicit EffectsNoseNarrowing(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_ThinNose, nullptr, nullptr}) {}
};
