// The plain quad of the guided-filter programs: drawn without a matrix it does not mirror
// (texture coordinate t = 0 at clip y = -1).
#pragma once

inline constexpr float kPlainQuadPositions[8] = {-1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f, 1.f};
inline constexpr float kPlainQuadTexCoords[8] = {0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 1.f, 1.f};
