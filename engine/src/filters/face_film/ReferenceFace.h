// The reference face of the face film and makeup filters, "res/normal_face.png" of the common
// resources: the face mesh points the face models find on it fix where a film frame or a makeup
// layer lies on a live face.
#pragma once

#include <memory>
#include <string>

#include "ai/face/model/FaceTypes.h"

namespace lumo {

class LumoContext;
class LumoTexture;

// The common path of the service settings + "/res/normal_face.png".
std::string normalFacePath(LumoContext& context);

// On the render thread: runs the face mesh models of the settings once on `image` and fills
// `points` with its first face's points, in the image's pixels (y up from its last row). The
// messages name `who` and go under `tag`. False when the settings hold no face mesh models
// (logged as an error, engine error 15 reported for the face mesh filter), or the models cannot
// run or find no face (their own reports, and a warning).
bool measureReferenceFace(const std::shared_ptr<LumoContext>& context, const LumoTexture& image, const char* who,
                          int tag, float (*points)[2]);

}  // namespace lumo
