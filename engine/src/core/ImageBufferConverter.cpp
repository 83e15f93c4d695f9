#include "core/ImageBufferConverter.h"

namespace lumo {

// In-memory frames are not converted in this build: every format is refused.
int ImageBufferConverter::upload(ImageBuffer* /*buffer*/, LumoTexture* /*texture*/) { return 1; }

int ImageBufferConverter::download(LumoTexture* /*texture*/, ImageBuffer* /*buffer*/) { return 1; }

}  // namespace lumo
