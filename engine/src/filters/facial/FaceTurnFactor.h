// How far the first face looks ahead, for the face-shape filters that slim less as the head
// turns.
#pragma once

namespace lumo {

class LumoContext;
class FaceLandmarkResult;

// 2 * min(a, b) / (a + b), with a and b the distances (x and y) from face-mesh point 195 to points
// 234 and 454 of the first face of `landmarks`: 1.0 for a frontal face, smaller as the head turns;
// 0 without a result or a face.
float faceTurnFactor(const FaceLandmarkResult* landmarks);
// The same for the landmarks published in the context (data key 10001).
float faceTurnFactor(LumoContext& context);

}  // namespace lumo
