// Helpers between the service settings and the users of models.
#pragma once

namespace lumo {

// Picks the engine's inner render size: the first candidate up to `level` that holds the frame
// (else candidate `level`), shrunk to the frame's aspect and turned to its orientation.
void chooseRenderSize(const int candidates[5][2], int level, int width, int height, int* outWidth, int* outHeight);

}  // namespace lumo
